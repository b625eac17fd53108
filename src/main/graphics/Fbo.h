// A named offscreen render target with a colour and a depth texture of the window
// canvas's size, cached by name in its resource manager. Binding goes through one
// process-wide stack, so unbinding returns to the previous target or the window.
#pragma once

#include "io/ManagedMemoryObject.h"
#include "script/ScriptObjectRegistry.h"

#include <cstdint>
#include <string>

class Texture;

class Fbo : public ManagedMemoryObject {
public:
    explicit Fbo(const std::string &name) : name(name) {}

    const std::string &getName() const override { return name; }

    virtual bool generate() = 0;
    virtual void free() = 0;
    virtual void bind() = 0;
    virtual void unbind() = 0;
    // A full render pass: bind, viewport of the framebuffer's size, clear; end
    // returns to the previous target with the window canvas viewport and clears it.
    virtual void start() = 0;
    virtual void end() = 0;
    // `end` for a target whose picture its owner alone samples: the colour texture's
    // mip levels are left stale, and the next engine bind that samples them builds
    // them first (a picture only ever shown 1:1 never pays for them).
    virtual void endWithStaleMipLevels() = 0;
    virtual void setDimensions(uint32_t width, uint32_t height) = 0;
    virtual uint32_t getWidth() const = 0;
    virtual uint32_t getHeight() const = 0;
    // The depth texture on unit 1 and the colour texture on unit 0, for sampling.
    virtual void textureBind() = 0;
    virtual void textureUnbind() = 0;
    virtual Texture *getColorTexture() const = 0;
    virtual Texture *getDepthTexture() const = 0;
    // Copies the colour picture, width x height RGBA bytes with the bottom row first,
    // into `rgba`. Reading leaves every binding and the picture's mip levels as they
    // were: nothing was drawn.
    virtual void readColorPixels(uint8_t *rgba) = 0;

    // Unbinds every framebuffer still bound, newest first (after a failed draw).
    static void reset();

private:
    std::string name;
    // Scripts hold framebuffers as raw pointers; a stale one is refused, not followed.
    ScriptObjectRegistration registration{this, ScriptObjectKind::Fbo};
};
