// The OpenGL texture: one GL name, its properties, the process-wide bind stack and
// the default texture on every unit the engine uses.
#pragma once

#include "graphics/Texture.h"

#include <epoxy/gl.h>

#include <array>
#include <cstddef>
#include <cstdint>

class TextureOpenGl : public Texture {
public:
    // A texture without a GL name, with the graphics settings' texture defaults.
    static TextureOpenGl *newInstance();
    // Binds the default texture on units 0 to "maxTextureUnits" - 1 while nothing
    // is on the bind stack.
    static void setDefault();
    static size_t getBindStackSize();
    // Whether `pixels` pixels of `pixelBytes` bytes each are all alike.
    static bool isOneColour(const void *data, size_t pixels, size_t pixelBytes);

    // While one lives, binds sample level 0 only: for a draw that samples its textures
    // at most 1:1, where the picture is the same.
    class MipmapRebuildSuspended {
    public:
        MipmapRebuildSuspended();
        ~MipmapRebuildSuspended();
        MipmapRebuildSuspended(const MipmapRebuildSuspended &) = delete;
        MipmapRebuildSuspended &operator=(const MipmapRebuildSuspended &) = delete;
    };

    ~TextureOpenGl() override;

    bool generate() override;
    void free() override;
    void bind(uint32_t unit) override;
    void unbind(uint32_t unit) override;
    void setType(int32_t newType) override { type = newType; }
    void setFormat(int32_t newFormat) override { format = newFormat; }
    void applyWrapProperties() override;
    void applyFilterProperties() override;
    void generateMipmaps() override;
    // Rebuilds the mip levels from level 0 (mipmap filter only) and leaves every texture
    // binding and the active unit as they were, whoever set them: the engine's bind
    // stack or a script's own `gl` calls.
    void rebuildMipmaps();
    // Level 0 changed and the levels below it wait for whoever samples them: the next
    // bind (outside a MipmapRebuildSuspended) or `buildStaleMipLevels` builds them.
    void markMipLevelsStale();
    void buildStaleMipLevels();
    bool hasStaleMipLevels() const { return mipLevelsStale; }
    bool create(int32_t newWidth, int32_t newHeight, const void *data = nullptr) override;
    // `create` for a picture of one colour, in an 8-bit colour format: every level is
    // filled from a few rows of that colour, so no picture of the full size is made in
    // memory.
    bool createOneColour(int32_t newWidth, int32_t newHeight, const std::array<uint8_t, 4> &rgba);
    bool update(const void *data) override;
    void setWrap(int32_t newWrap) override { wrap = newWrap; }
    void setFilter(int32_t newFilter) override { filter = newFilter; }
    void setTargetType(int32_t newTargetType) override { targetType = newTargetType; }
    void setDataType(int32_t newDataType) override { dataType = newDataType; }

    GLuint getId() const { return id; }
    int32_t getWidth() const { return width; }
    int32_t getHeight() const { return height; }
    int32_t getType() const { return type; }
    int32_t getFormat() const { return format; }
    int32_t getWrap() const { return wrap; }
    // The GL values of the wrap and of the magnification filter (the filter of level
    // zero alone), GL_REPEAT and GL_LINEAR for unknown ones.
    GLint getGlWrap() const;
    GLint getGlMagnification() const;
    int32_t getFilter() const { return filter; }
    int32_t getTargetType() const { return targetType; }
    int32_t getDataType() const { return dataType; }

    // GL values of the properties; unknown values log an ERROR and fall back.
    GLenum getGlFormat() const;
    GLenum getGlTarget() const;
    GLenum getGlDataType() const;
    GLint getGlInternalFormat() const;

private:
    TextureOpenGl();
    // Makes the levels below level 0 of a mipmapped texture without pixels or with one
    // colour without rendering them; false (nothing done) when GL must build them.
    bool makeMipLevelsDirectly(const void *data);
    bool createWith(int32_t newWidth, int32_t newHeight, const void *data, const uint8_t *rgba);
    // Properties and every level, into the texture bound on the active unit: from the
    // pixels, or filled with one RGBA colour when `rgba` is given. False when the colour
    // does not fit the format.
    bool uploadLevels(const void *data, const uint8_t *rgba = nullptr);
    bool fillLevels(const uint8_t *rgba, bool everyLevel);
    void logCreated();

    GLuint id = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t dataType = 0;
    int32_t type = 0;
    int32_t format = 0;
    int32_t wrap = 0;
    int32_t filter = 0;
    int32_t targetType = 0;
    // The minification filter GL has now; a 1:1 draw samples level 0 only.
    GLint appliedMinification = 0;
    bool mipLevelsStale = false;
};
