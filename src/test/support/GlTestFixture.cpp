/*
 * Opens the engine's own SDL window as an offscreen OpenGL window for a test, and GlTestFixture
 * makes one in SetUp and drops it in TearDown. The constructor first points the engine's settings
 * at the requested sizes, then starts the GUI, creates and opens the window and registers it as
 * the player's main window. The destructor exits the renderer, closes, unregisters and deletes the
 * window, and exits the GUI last. readPixel reads from whatever framebuffer is bound for reading.
 */
#include "GlTestFixture.h"

#include "EnginePlayer.h"
#include "Settings.h"
#include "graphics/GraphicsOpenGl.h"
#include "ui/GuiSdl.h"

#include <cstdlib>

std::ostream &operator<<(std::ostream &out, const Rgba &color) {
    return out << "rgba(" << int(color.r) << ", " << int(color.g) << ", " << int(color.b) << ", " << int(color.a)
               << ")";
}

GlTestWindow::GlTestWindow(uint32_t canvasWidth, uint32_t canvasHeight, uint32_t windowWidth,
                           uint32_t windowHeight) {
    // A test must never wait on a message box; outside CTest default to the headless driver.
    LoggerSettings::getInstance().showMessageBox = false;
    // The last argument 0 keeps any driver already set in the environment and fills one in only
    // when none is set.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);

    // A size of 0 falls back to the canvas, so a 96x48 canvas with window 0x0 opens a 96x48
    // window.
    uint32_t width = windowWidth ? windowWidth : canvasWidth;
    uint32_t height = windowHeight ? windowHeight : canvasHeight;
    DemoSettings::getInstance().graphics.setCanvasDimensions(static_cast<float>(canvasWidth),
                                                             static_cast<float>(canvasHeight));
    WindowSettings &settings = WindowSettings::getInstance();
    settings.fullscreen = false;
    settings.setDimensions(width, height);

    // If the GUI does not start, no window exists and open stays false, which SetUp's assertion
    // then reports.
    if (!GuiSdl::getInstance().init()) {
        return;
    }
    sdlWindow = WindowSdl::newInstance();
    sdlWindow->init();
    sdlWindow->setDimensions(width, height);
    sdlWindow->setTitle("test", "");
    sdlWindow->setFullscreen(false);
    EnginePlayer::getInstance().setMainWindow(sdlWindow);
    open = sdlWindow->open();
}

GlTestWindow::~GlTestWindow() {
    GraphicsOpenGl::getInstance().exit();
    if (sdlWindow) {
        sdlWindow->close();
        sdlWindow->exit();
        EnginePlayer::getInstance().setMainWindow(nullptr);
        delete sdlWindow;
    }
    GuiSdl::getInstance().exit();
}

Rgba GlTestWindow::readPixel(int x, int y) {
    GLint packAlignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
    // The caller's pack alignment is saved, set to 1 for the read and then restored, so the read
    // leaves that state as it found it.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    Rgba pixel;
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &pixel);
    glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);
    return pixel;
}

GlTestFixture::GlTestFixture(uint32_t canvasWidth, uint32_t canvasHeight, uint32_t windowWidth,
                             uint32_t windowHeight)
    : canvasWidth(canvasWidth), canvasHeight(canvasHeight), windowWidth(windowWidth), windowHeight(windowHeight) {}

void GlTestFixture::SetUp() {
    gl = std::make_unique<GlTestWindow>(canvasWidth, canvasHeight, windowWidth, windowHeight);
    // A failed fatal assertion in SetUp skips the test body, but gl is already set and TearDown
    // still frees it.
    ASSERT_TRUE(gl->isOpen()) << "no OpenGL 3.3 core window could be opened";
}

void GlTestFixture::TearDown() {
    gl.reset();
}
