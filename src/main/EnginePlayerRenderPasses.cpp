// Drawing one frame: the demo's pass, the main window and the editor window. The
// engine's clears and its output quad draw in a GL state of their own, whatever state
// the demo left.
#include "EnginePlayer.h"

#include "Logger.h"
#include "ProgressBar.h"
#include "Settings.h"
#include "audio/RecordingTimeline.h"
#include "audio/Spectrum.h"
#include "graphics/EngineDrawState.h"
#include "graphics/FboOpenGl.h"
#include "graphics/Graphics.h"
#include "graphics/ImageStb.h"
#include "graphics/LevelZeroSampler.h"
#include "graphics/ShaderOpenGl.h"
#include "graphics/ShaderProgramOpenGl.h"
#include "graphics/Shadow.h"
#include "graphics/TextureOpenGl.h"
#include "graphics/TexturedQuad.h"
#include "graphics/model/ModelAssimp.h"
#include "profiler/Profiler.h"
#include "script/ScriptDuktape.h"
#include "script/ScriptEngineDuktape.h"
#include "sync/Sync.h"
#include "ui/Gui.h"
#include "ui/WindowSdl.h"

#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include <optional>

namespace {

// GLSL version of the GUI library's OpenGL 3 renderer.
const char *const GUI_GLSL_VERSION = "#version 130";

}  // namespace

void EnginePlayer::prepareWindow(Window *window) {
    window->bindGraphicsContext();
    // Outside the canvas nothing is ever drawn, and a back buffer's content is
    // undefined after a swap or a resize: the bars are cleared to black first.
    const WindowSettings &settings = WindowSettings::getInstance();
    if (settings.canvasX > 0 || settings.canvasY > 0 || settings.canvasWidth < window->getWidth() ||
        settings.canvasHeight < window->getHeight()) {
        graphics->setViewport(0, 0, window->getWidth(), window->getHeight());
        graphics->setClearColor(Color(0.0, 0.0, 0.0, 1.0));
        graphics->clear();
    }
    graphics->setClearColor(DemoSettings::getInstance().graphics.clearColor);
    graphics->resetViewport();
    graphics->clear();
}

// The quad fills the window's canvas rectangle. While that is at least the
// framebuffer's size, sampling is 1:1 or magnified and the picture is level 0's, so
// the quad samples level 0 alone, which software GL does faster, and the mip levels
// the pass left stale are not built at all; a window made smaller than the framebuffer
// minifies it, and the quad's bind builds its mip levels first.
void EnginePlayer::drawMainOutput() {
    const WindowSettings &window = WindowSettings::getInstance();
    bool minified = window.canvasWidth < mainOutputFbo->getWidth() || window.canvasHeight < mainOutputFbo->getHeight();
    std::optional<TextureOpenGl::MipmapRebuildSuspended> levelZeroOnly;
    if (!minified) {
        levelZeroOnly.emplace();
    }
    // Shown pixel for pixel, the picture is its first level.
    auto *colour = dynamic_cast<TextureOpenGl *>(mainOutputFbo->getColorTexture());
    const bool levelZeroSampler = !minified && colour;
    if (levelZeroSampler) {
        if (!mainOutputSampler) {
            mainOutputSampler = std::make_unique<LevelZeroSampler>();
        }
        mainOutputSampler->bind(*colour, 0);
    }
    mainOutputProgram->bind();
    mainOutputFboQuad->draw();
    mainOutputProgram->unbind();
    if (levelZeroSampler) {
        mainOutputSampler->unbind(0);
    }
}

bool EnginePlayer::openEditorWindow() {
    const WindowSettings &settings = WindowSettings::getInstance();
    WindowSdl *window = WindowSdl::newInstance();
    editorWindow = window;
    window->init();
    window->setDimensions(settings.width, settings.height);
    window->setTitle(DemoSettings::getInstance().title, "");
    window->setFullscreen(settings.fullscreen);
    if (!window->open()) {
        LOG_FATAL("Failed opening the editor window");
        return false;
    }
    window->show(true);
    ImGui_ImplSDL2_InitForOpenGL(window->getSdlWindow(), window->getGraphicsContext());
    ImGui_ImplOpenGL3_Init(GUI_GLSL_VERSION);
    return true;
}

void EnginePlayer::mainScreenDraw() {
    if (!timer.isPaused() || forceRedrawFlag) {
        if (forceRedrawFlag) {
            forceRedrawFlag = false;
            LOG_TRACE("Redraw forced");
        }
        {
            // The window's clear reaches every pixel whatever state the demo left.
            EngineDrawState engineState;
            prepareWindow(mainWindow);
        }
        const bool shadowsCaptured = drawShadowPasses();
        // An exported frame's spectrum is the one of its demo time: the recorder
        // uploads it before the frame, and the music it lets play meanwhile must not
        // replace it.
        if (!capturingFrame) {
            fftTextureUpdate();
        }
        {
            // So does the clear of the main output.
            EngineDrawState engineState;
            mainOutputFbo->start();
        }
        setLoggerPrintState("RENDER");
        if (shadowsCaptured) {
            shadow->bindDepthTexture();
        }
        if (drawCallback) {
            drawCallback();
        }
        if (shadowsCaptured) {
            shadow->unbindDepthTexture();
        }
        if (graphics->handleErrors()) {
            LOG_WARNING("Graphics error occurred in render pass");
        }
        setLoggerPrintState("RUN");
        EngineDrawState engineState;
        mainOutputFbo->endWithStaleMipLevels();
        drawMainOutput();
    } else {
        // Paused, with nothing new: the window shows the last picture again, from the
        // output framebuffer. A swap alone would show whatever the back buffer holds
        // after the previous swap, which GL leaves undefined (black on Mesa): a paused
        // main window that the editor frames keep swapping, once raised by Ctrl+F or
        // uncovered, showed black until the demo ran again.
        EngineDrawState engineState;
        prepareWindow(mainWindow);
        drawMainOutput();
    }
    if (graphics->handleErrors()) {
        LOG_WARNING("Graphics error occurred in main screen draw");
    }
    RecordingTimeline::getInstance().stampFrame();
    mainWindow->swapBuffers();

    if (!GuiSettings::getInstance().editor) {
        return;
    }
    if (!editorWindow && !openEditorWindow()) {
        return;
    }
    setLoggerPrintState("EDITOR");
    EngineDrawState engineState;
    prepareWindow(editorWindow);
    toolGuiRender();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    editorWindow->swapBuffers();
    mainWindow->bindGraphicsContext();
    setLoggerPrintState("RUN");
}
