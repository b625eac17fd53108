// PNG images through stb_image (decoding, flipped so the first row is the bottom one
// as GL expects) and stb_image_write (PNG files from GL read-backs).
#pragma once

#include "graphics/Image.h"
#include "io/MemoryManager.h"

#include <future>
#include <memory>

class ImageStb : public Image {
public:
    // A new, unloaded image; none for a name that is not a PNG file.
    static ImageStb *newInstance(const std::string &name);
    ~ImageStb() override;

    bool isSupported() const override;
    // Decodes the file's current content into the texture. A failure leaves the last
    // good picture, size and texture in place.
    bool load(bool rollback) override;
    void startDecoding() override;
    // load() in two steps, so that a caller can set the texture up from the picture:
    // prepareLoad reads and decodes (and makes the texture object once a picture has
    // decoded), finishLoad makes the texture from it.
    bool prepareLoad();
    // Whether the prepared picture has one colour in every pixel.
    bool isPreparedOneColour() const;
    bool finishLoad();
    // Writes pixels given bottom row first (channels 8-bit components per pixel) as a
    // PNG file at the image's path, top row first.
    bool write(int32_t newWidth, int32_t newHeight, int32_t channels, const uint8_t *data);

    // Pixels decoded from one version of the file's bytes.
    struct Decoded;

private:
    explicit ImageStb(const std::string &name);

    std::future<std::unique_ptr<Decoded>> pendingDecode;
    // Between prepareLoad and finishLoad.
    std::unique_ptr<Decoded> prepared;
};

// The image manager creates PNG images.
template <> struct MemoryManagerTraits<Image> {
    static constexpr const char *name = "Image";
    static Image *newInstance(const std::string &name) { return ImageStb::newInstance(name); }
};
