// The OpenGL 3.3 core renderer: GL start-up through libepoxy with the version check,
// driver debug output into the logger, the default state, the letterboxed canvas
// viewport, error checks, the screenshot read-back and the saved-state stack.
#pragma once

#include "graphics/Graphics.h"
#include "graphics/OpenGlState.h"

#include <epoxy/gl.h>

#include <cstdint>
#include <vector>

// Results of loading the GL entry points.
enum GlLoaderResult : int {
    GL_LOADER_OK = 0,
    GL_LOADER_NO_CONTEXT = -1,       // no current context, nothing to load from
    GL_LOADER_VERSION_UNUSABLE = -3,  // a context that is not desktop OpenGL
};

class GraphicsOpenGl : public Graphics {
public:
    static GraphicsOpenGl &getInstance();

    bool init() override;
    bool exit() override;
    void resetViewport() override;
    void setViewport(uint32_t x, uint32_t y, uint32_t width, uint32_t height) override;
    void setClearColor(const Color &color) override;
    void setColor(const Color &color) override;
    Color getColor() const override;
    void clear() override;
    bool handleErrors() override;
    bool takeScreenshot(const Window *window) override;
    void setDepthTest(bool enable) override;
    void pushState() override;
    void popState() override;

    void setDefaults();
    bool checkError();

    // Reads width x height RGB pixels of the current read framebuffer, bottom row
    // first, rows tightly packed (width * 3 bytes). Returns false on a GL error.
    bool readPixelsRgb(uint32_t width, uint32_t height, std::vector<uint8_t> &pixels);

    bool isInitialized() const { return initialized; }
    bool isRunning() const { return running; }
    size_t getStateStackSize() const { return stateStack.size(); }

private:
    GraphicsOpenGl() = default;
    ~GraphicsOpenGl() override;
    GraphicsOpenGl(const GraphicsOpenGl &) = delete;
    GraphicsOpenGl &operator=(const GraphicsOpenGl &) = delete;

    Color color{1.0, 1.0, 1.0, 1.0};
    bool initialized = false;
    bool running = false;
    std::vector<OpenGlState> stateStack;
    bool firstError = true;
};

// The driver's debug-message callback: one DEBUG entry per message.
void GLAPIENTRY openGlDebugLogProcess(GLenum source, GLenum type, GLuint id, GLenum severity, GLsizei length,
                                      const GLchar *message, const void *userParam);
