// The renderer interface: start-up, viewport and canvas, colours, clearing, error
// checks, screenshots, the depth-test switch and the saved-state stack. One
// implementation (GraphicsOpenGl); callers go through this interface.
#pragma once

#include "graphics/Color.h"

#include <cstdint>

class Window;

class Graphics {
public:
    virtual ~Graphics() = default;

    virtual bool init() = 0;
    virtual bool exit() = 0;
    // The viewport and scissor box of the window settings' canvas rectangle.
    virtual void resetViewport() = 0;
    virtual void setViewport(uint32_t x, uint32_t y, uint32_t width, uint32_t height) = 0;
    virtual void setClearColor(const Color &color) = 0;
    virtual void setColor(const Color &color) = 0;
    virtual Color getColor() const = 0;
    virtual void clear() = 0;
    // True when a GL error was found (and logged).
    virtual bool handleErrors() = 0;
    virtual bool takeScreenshot(const Window *window) = 0;
    virtual void setDepthTest(bool enable) = 0;
    virtual void pushState() = 0;
    virtual void popState() = 0;
};
