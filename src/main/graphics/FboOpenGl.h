// The OpenGL framebuffer: colour and depth textures, a depth renderbuffer that the
// depth texture replaces as attachment, and the process-wide bind stack.
#pragma once

#include "graphics/Fbo.h"
#include "io/MemoryManager.h"

#include <epoxy/gl.h>

#include <cstddef>

class TextureOpenGl;

class FboOpenGl : public Fbo {
public:
    static FboOpenGl *newInstance(const std::string &name);
    static void reset();
    static size_t getBindStackSize();
    // The GL name of the newest framebuffer on the bind stack: where drawing goes now
    // (0, the window, when the stack is empty).
    static GLuint getCurrentFramebufferId();

    ~FboOpenGl() override;

    bool generate() override;
    void free() override;
    void bind() override;
    void unbind() override;
    void start() override;
    void end() override;
    void endWithStaleMipLevels() override;
    void setDimensions(uint32_t newWidth, uint32_t newHeight) override;
    uint32_t getWidth() const override { return width; }
    uint32_t getHeight() const override { return height; }
    void textureBind() override;
    void textureUnbind() override;
    Texture *getColorTexture() const override;
    Texture *getDepthTexture() const override;
    void readColorPixels(uint8_t *rgba) override;

    // The framebuffer's completeness; anything but complete is logged with its name.
    GLenum checkFramebufferStatus();
    GLuint getFramebufferId() const { return framebufferId; }
    GLuint getRenderbufferId() const { return renderbufferId; }

private:
    explicit FboOpenGl(const std::string &name) : Fbo(name) {}
    // Binds this framebuffer for drawing and reading, with its renderbuffer.
    void bindTargets() const;
    // Leaves the bind stack's newest entry and binds what is under it, or the window.
    void popBinding();
    void unbindTarget(bool buildMipLevels);
    void endPass(bool buildMipLevels);
    TextureOpenGl *createTexture(bool depth, const char *failure);

    GLuint framebufferId = 0;
    TextureOpenGl *colorTexture = nullptr;
    GLuint renderbufferId = 0;
    TextureOpenGl *depthTexture = nullptr;
    uint32_t width = 0;
    uint32_t height = 0;
    const uint32_t depthTextureUnit = 1;
    const uint32_t colorTextureUnit = 0;
};

// The framebuffer manager creates OpenGL framebuffers (not generated: callers generate).
template <> struct MemoryManagerTraits<Fbo> {
    static constexpr const char *name = "Fbo";
    static Fbo *newInstance(const std::string &name) { return FboOpenGl::newInstance(name); }
};
