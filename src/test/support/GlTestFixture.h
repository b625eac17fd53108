// A hidden offscreen OpenGL 3.3 core window for tests and benchmarks that render. It
// is opened through the engine's own window and renderer and registered as the
// player's main window, so the window settings and the canvas follow its size.
#pragma once

#include "ui/WindowSdl.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>

struct Rgba {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    uint8_t a = 0;

    bool operator==(const Rgba &other) const {
        return r == other.r && g == other.g && b == other.b && a == other.a;
    }
};

std::ostream &operator<<(std::ostream &out, const Rgba &color);

// Owns the window for the lifetime of the object. A window size of 0 means the canvas
// size. Check isOpen() before drawing.
class GlTestWindow {
public:
    explicit GlTestWindow(uint32_t canvasWidth = 64, uint32_t canvasHeight = 64, uint32_t windowWidth = 0,
                          uint32_t windowHeight = 0);
    ~GlTestWindow();
    GlTestWindow(const GlTestWindow &) = delete;
    GlTestWindow &operator=(const GlTestWindow &) = delete;

    bool isOpen() const { return open; }
    WindowSdl &window() { return *sdlWindow; }

    // One pixel of the current read framebuffer, (0, 0) being the lower-left corner.
    static Rgba readPixel(int x, int y);

private:
    WindowSdl *sdlWindow = nullptr;
    bool open = false;
};

// GoogleTest fixture around GlTestWindow; subclasses pass their sizes:
//   class MyTest : public GlTestFixture { protected: MyTest() : GlTestFixture(96, 48) {} };
class GlTestFixture : public ::testing::Test {
protected:
    explicit GlTestFixture(uint32_t canvasWidth = 64, uint32_t canvasHeight = 64, uint32_t windowWidth = 0,
                           uint32_t windowHeight = 0);

    void SetUp() override;
    void TearDown() override;

    Rgba readPixel(int x, int y) const { return GlTestWindow::readPixel(x, y); }
    WindowSdl &window() { return gl->window(); }

    std::unique_ptr<GlTestWindow> gl;

private:
    uint32_t canvasWidth;
    uint32_t canvasHeight;
    uint32_t windowWidth;
    uint32_t windowHeight;
};
