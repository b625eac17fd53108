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
    // load() in steps, so that the decode and the upload of a large picture can run on a
    // worker thread whose context shares objects with the main one: prepareLoad on the
    // main thread reads the file, and for an upload on a worker makes the texture object
    // (a texture enters the table of live objects that scripts' pointers are checked
    // against, which belongs to the main thread); decodePrepared, on any one thread,
    // decodes; uploadPrepared, on the worker, makes a texture that has no GL name yet;
    // finishLoad on the main thread, once the worker's GL work has finished, completes
    // the load (uploaded: whether uploadPrepared ran; if not, the texture is made here).
    bool prepareLoad(bool uploadOnWorker);
    bool decodePrepared();
    // Whether the prepared picture has one colour in every pixel.
    bool isPreparedOneColour() const;
    void uploadPrepared();
    bool finishLoad(bool uploaded);
    // Writes pixels given bottom row first (channels 8-bit components per pixel) as a
    // PNG file at the image's path, top row first.
    bool write(int32_t newWidth, int32_t newHeight, int32_t channels, const uint8_t *data);

    // Pixels decoded from one version of the file's bytes.
    struct Decoded;

private:
    explicit ImageStb(const std::string &name);

    std::future<std::unique_ptr<Decoded>> pendingDecode;
    // Between prepareLoad and finishLoad: the file's bytes read, then decoded.
    bool readForDecode = false;
    std::unique_ptr<Decoded> prepared;
    bool uploadedDetached = false;
};

// The image manager creates PNG images.
template <> struct MemoryManagerTraits<Image> {
    static constexpr const char *name = "Image";
    static Image *newInstance(const std::string &name) { return ImageStb::newInstance(name); }
};
