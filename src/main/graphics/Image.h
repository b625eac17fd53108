// A picture file decoded and uploaded into a texture that the image owns and keeps
// across reloads. A resource file cached by its image manager; base of videos.
#pragma once

#include "io/File.h"

#include <cstdint>
#include <string>

class Texture;

class Image : public File {
public:
    explicit Image(const std::string &name);
    ~Image() override;
    // The texture is owned: an image is never copied.
    Image(const Image &) = delete;
    Image &operator=(const Image &) = delete;

    int32_t getWidth() const { return width; }
    void setWidth(int32_t newWidth) { width = newWidth; }
    int32_t getHeight() const { return height; }
    void setHeight(int32_t newHeight) { height = newHeight; }
    Texture *getTexture() const { return texture; }
    // Starts decoding the file's current content on a worker thread, for images whose
    // decoding needs no GL context; the next load() then only uploads, unless the file
    // changed in between. Lets start-up decode while the window and context open.
    virtual void startDecoding() {}

protected:
    int32_t width = 0;
    int32_t height = 0;
    Texture *texture = nullptr;
};
