// PNG decoding and writing on stb (the libraries come compiled in libstb). Every
// picture is decoded to 8-bit RGBA whatever its colour type.
#include "graphics/ImageStb.h"

#include "Logger.h"
#include "graphics/TextureOpenGl.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

namespace {

struct PixelsDeleter {
    void operator()(stbi_uc *pixels) const { stbi_image_free(pixels); }
};

}  // namespace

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
    std::string extension = getExtension();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == "png";
}

bool ImageStb::load(bool /*rollback*/) {
    const char *path = getFilePath().c_str();
    setLastLoaded(getLastModified());
    if (!isFile()) {
        LOG_ERROR("Not a file. file:'%s'", path);
        return false;
    }
    if (!isSupported()) {
        LOG_ERROR("File type not supported. file:'%s'", path);
        return false;
    }
    if (!loadRaw(0)) {
        LOG_ERROR("Could not load file. file:'%s'", path);
        return false;
    }

    uint64_t size = getDataSize();
    if (size > static_cast<uint64_t>(std::numeric_limits<int>::max())) {
        LOG_ERROR("Could not decode image, file too large. file:'%s', size:%llu", path,
                  static_cast<unsigned long long>(size));
        return false;
    }
    int decodedWidth = 0;
    int decodedHeight = 0;
    int channelsInFile = 0;
    stbi_set_flip_vertically_on_load(1);
    std::unique_ptr<stbi_uc, PixelsDeleter> pixels(
        stbi_load_from_memory(reinterpret_cast<const stbi_uc *>(getData()), static_cast<int>(size), &decodedWidth,
                              &decodedHeight, &channelsInFile, 4));
    // A damaged or half-written file (hot reload while it is being saved) must not
    // replace the picture on screen.
    if (!pixels) {
        LOG_ERROR("Could not decode image. file:'%s', reason:%s", path, stbi_failure_reason());
        return false;
    }

    if (!texture) {
        texture = TextureOpenGl::newInstance();
    }
    if (!texture->create(decodedWidth, decodedHeight, pixels.get())) {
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
