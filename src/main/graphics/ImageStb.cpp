// PNG decoding and writing on stb (the libraries come compiled in libstb). Every
// picture is decoded to 8-bit RGBA whatever its colour type, but for a picture of one
// colour, which is only scanned (or known by its bytes, when it is compiled in) and
// becomes a texture filled with that colour.
#include "graphics/ImageStb.h"

#include "Logger.h"
#include "graphics/PngOneColour.h"
#include "graphics/TextureOpenGl.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <optional>

namespace {

struct PixelsDeleter {
    void operator()(stbi_uc *pixels) const { stbi_image_free(pixels); }
};

}  // namespace

struct ImageStb::Decoded {
    // The bytes decoded, to tell whether they are still the file's content.
    FileBuffer source;
    std::unique_ptr<stbi_uc, PixelsDeleter> pixels;
    int width = 0;
    int height = 0;
    // A picture of one colour has no pixels, only its colour.
    std::optional<std::array<uint8_t, 4>> colour;
    const char *failure = nullptr;

    bool isDecoded() const { return pixels || colour; }
};

namespace {

// Safe on any thread: the flip flag and the failure reason are the calling thread's own.
std::unique_ptr<ImageStb::Decoded> decodePng(const char *data, uint64_t size) {
    auto decoded = std::make_unique<ImageStb::Decoded>();
    const auto *bytes = reinterpret_cast<const uint8_t *>(data);
    std::optional<PngOneColour> one = findKnownOneColourPng(bytes, size);
    if (!one) {
        one = scanOneColourPng(bytes, size);
    }
    // Flipped or not, one colour is the same picture.
    if (one) {
        decoded->width = one->width;
        decoded->height = one->height;
        decoded->colour = one->rgba;
        return decoded;
    }
    stbi_set_flip_vertically_on_load_thread(1);
    int channelsInFile = 0;
    decoded->pixels.reset(stbi_load_from_memory(reinterpret_cast<const stbi_uc *>(data), static_cast<int>(size),
                                                &decoded->width, &decoded->height, &channelsInFile, 4));
    if (!decoded->pixels) {
        decoded->failure = stbi_failure_reason();
    }
    return decoded;
}

bool sameBytes(const FileBuffer &buffer, const char *data, uint64_t size) {
    return buffer.size() == size + 1 && std::memcmp(buffer.data(), data, static_cast<size_t>(size)) == 0;
}

}  // namespace

ImageStb::ImageStb(const std::string &name) : Image(name) {}

// A decode still running finishes before its image goes.
ImageStb::~ImageStb() = default;

void ImageStb::startDecoding() {
    if (pendingDecode.valid() || !isFile() || !isSupported()) {
        return;
    }
    // A copy of the file reads the bytes, so the image's own versions stay as they are.
    File source(*this);
    if (!source.loadRaw(0) || source.getDataSize() > static_cast<uint64_t>(std::numeric_limits<int>::max())) {
        return;
    }
    // A picture known by its bytes takes no decoding: the load finds it at once.
    if (findKnownOneColourPng(reinterpret_cast<const uint8_t *>(source.getData()), source.getDataSize())) {
        return;
    }
    auto bytes = std::make_shared<FileBuffer>(source.getData(), source.getData() + source.getDataSize() + 1);
    pendingDecode = std::async(std::launch::async, [bytes] {
        std::unique_ptr<Decoded> decoded = decodePng(bytes->data(), bytes->size() - 1);
        decoded->source = std::move(*bytes);
        return decoded;
    });
}

ImageStb *ImageStb::newInstance(const std::string &name) {
    ImageStb *image = new (std::nothrow) ImageStb(name);
    if (!image) {
        LOG_FATAL("Could not allocate memory for image file:'%s'", name.c_str());
        return nullptr;
    }
    if (!image->isSupported()) {
        delete image;
        return nullptr;
    }
    return image;
}

bool ImageStb::isSupported() const {
    const std::string extension = getLowerCaseExtension();
    return extension == "png";
}

bool ImageStb::load(bool /*rollback*/) {
    return prepareLoad() && finishLoad();
}

bool ImageStb::prepareLoad() {
    prepared.reset();
    const char *path = getFilePath().c_str();
    if (!beginLoadWithData()) {
        return false;
    }

    uint64_t size = getDataSize();
    if (size > static_cast<uint64_t>(std::numeric_limits<int>::max())) {
        LOG_ERROR("Could not decode image, file too large. file:'%s', size:%llu", path,
                  static_cast<unsigned long long>(size));
        return false;
    }
    std::unique_ptr<Decoded> decoded;
    if (pendingDecode.valid()) {
        decoded = pendingDecode.get();
        if (!sameBytes(decoded->source, getData(), size)) {
            decoded.reset();
        }
    }
    if (!decoded) {
        decoded = decodePng(getData(), size);
    }
    // A damaged or half-written file (hot reload while it is being saved) must not
    // replace the picture on screen.
    if (!decoded->isDecoded()) {
        LOG_ERROR("Could not decode image. file:'%s', reason:%s", path, decoded->failure);
        return false;
    }
    if (!texture) {
        texture = TextureOpenGl::newInstance();
        if (!texture) {
            return false;
        }
    }
    prepared = std::move(decoded);
    return true;
}

bool ImageStb::isPreparedOneColour() const {
    if (!prepared || !prepared->isDecoded() || prepared->width <= 0 || prepared->height <= 0) {
        return false;
    }
    if (prepared->colour) {
        return true;
    }
    // Decoded as 8-bit RGBA whatever the file's colour type.
    return TextureOpenGl::isOneColour(prepared->pixels.get(),
                                      static_cast<size_t>(prepared->width) * static_cast<size_t>(prepared->height), 4);
}

bool ImageStb::finishLoad() {
    if (!prepared) {
        return false;
    }
    std::unique_ptr<Decoded> decoded = std::move(prepared);
    const char *path = getFilePath().c_str();
    const int decodedWidth = decoded->width;
    const int decodedHeight = decoded->height;
    auto *gl = dynamic_cast<TextureOpenGl *>(texture);
    const bool created = decoded->colour && gl ? gl->createOneColour(decodedWidth, decodedHeight, *decoded->colour)
                                               : texture->create(decodedWidth, decodedHeight, decoded->pixels.get());
    if (!created) {
        LOG_ERROR("Could not load image, error creating texture. file:'%s' width:%d, height:%d, texture:%p", path,
                  decodedWidth, decodedHeight, static_cast<void *>(texture));
        return false;
    }
    width = decodedWidth;
    height = decodedHeight;
    if (isRefreshable()) {
        LOG_INFO("Loaded image. file:'%s' width:%d, height:%d, texture:%p", path, width, height,
                 static_cast<void *>(texture));
    } else {
        LOG_DEBUG("Loaded image. file:'%s' width:%d, height:%d, texture:%p", path, width, height,
                  static_cast<void *>(texture));
    }
    return true;
}

bool ImageStb::write(int32_t newWidth, int32_t newHeight, int32_t channels, const uint8_t *data) {
    const char *path = getFilePath().c_str();
    if (exists() && !isFile()) {
        LOG_ERROR("Could not write image. Not a file. file:'%s'", path);
        return false;
    }
    if (!isSupported()) {
        LOG_ERROR("Could not write image. File type not supported. file:'%s'", path);
        return false;
    }
    auto writeFailed = [&]() {
        LOG_ERROR("Could not write image. file:'%s', width:%d, height:%d, channels:%d, rawData:%p", path, newWidth,
                  newHeight, channels, static_cast<const void *>(data));
        return false;
    };
    if (newWidth <= 0 || newHeight <= 0 || channels < 1 || channels > 4 || !data) {
        return writeFailed();
    }

    const size_t rowBytes = static_cast<size_t>(newWidth) * static_cast<size_t>(channels);
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[rowBytes * static_cast<size_t>(newHeight)]);
    if (!buffer) {
        LOG_FATAL("Could not allocate memory for image writing");
        return false;
    }
    for (int32_t row = 0; row < newHeight; row++) {
        std::memcpy(buffer.get() + static_cast<size_t>(row) * rowBytes,
                    data + static_cast<size_t>(newHeight - 1 - row) * rowBytes, rowBytes);
    }
    if (!stbi_write_png(path, newWidth, newHeight, channels, buffer.get(), static_cast<int>(rowBytes))) {
        return writeFailed();
    }
    buffer.reset();
    width = newWidth;
    height = newHeight;
    if (!exists()) {
        return writeFailed();
    }
    return true;
}
