// Drawing one frame (the demo's pass, the main window, the editor window) and the exit
// sequence that releases every subsystem in a fixed order: what runs on other threads
// is stopped before anything it uses is released, and the GUI back ends are shut down
// while their GL context is still current.
#include "EnginePlayer.h"

#include "Logger.h"
#include "ProgressBar.h"
#include "Settings.h"
#include "audio/Audio.h"
#include "audio/AudioFileOgg.h"
#include "audio/Spectrum.h"
#include "graphics/FboOpenGl.h"
#include "graphics/Graphics.h"
#include "graphics/ImageStb.h"
#include "graphics/ShaderOpenGl.h"
#include "graphics/ShaderProgramOpenGl.h"
#include "graphics/TextureOpenGl.h"
#include "graphics/TexturedQuad.h"
#include "profiler/Profiler.h"
#include "script/ScriptDuktape.h"
#include "script/ScriptEngineDuktape.h"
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
// framebuffer's size, sampling is 1:1 or magnified and reads level 0 only, so the
// framebuffer's mip levels are not rebuilt for it; a window made smaller than the
// framebuffer minifies it, and then they are.
void EnginePlayer::drawMainOutput() {
    const WindowSettings &window = WindowSettings::getInstance();
    bool minified = window.canvasWidth < mainOutputFbo->getWidth() || window.canvasHeight < mainOutputFbo->getHeight();
    std::optional<TextureOpenGl::MipmapRebuildSuspended> levelZeroOnly;
    if (!minified) {
        levelZeroOnly.emplace();
    }
    mainOutputProgram->bind();
    mainOutputFboQuad->draw();
    mainOutputProgram->unbind();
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
        prepareWindow(mainWindow);

        fftTextureUpdate();
        mainOutputFbo->start();
        setLoggerPrintState("RENDER");
        if (drawCallback) {
            drawCallback();
        }
        if (graphics->handleErrors()) {
            LOG_WARNING("Graphics error occurred in render pass");
        }
        setLoggerPrintState("RUN");
        mainOutputFbo->end();
        drawMainOutput();
    }
    if (graphics->handleErrors()) {
        LOG_WARNING("Graphics error occurred in main screen draw");
    }
    mainWindow->swapBuffers();

    if (!GuiSettings::getInstance().editor) {
        return;
    }
    if (!editorWindow && !openEditorWindow()) {
        return;
    }
    setLoggerPrintState("EDITOR");
    prepareWindow(editorWindow);
    editorWindow->swapBuffers();
    mainWindow->bindGraphicsContext();
    setLoggerPrintState("RUN");
}

bool EnginePlayer::exit() {
    PROFILER_BLOCK("EnginePlayer::exit");

    // The audio thread stops before the spectrum and the sounds it reads are released.
    fftTextureDeinit();
    audio->exit();

    delete progressBar;
    progressBar = nullptr;

    // Freeing a script runs its pre-free code ("Effect.deinit") in the heap.
    MemoryManager<Script>::getInstance().clear();
    // The demo callback points at a script that is gone now.
    drawCallback = nullptr;
    ScriptEngineDuktape::getInstance()->exit();

    // The quad that shows the main output goes with the framebuffers.
    delete mainOutputFboQuad;
    mainOutputFboQuad = nullptr;
    mainOutputProgram = nullptr;
    MemoryManager<Fbo>::getInstance().clear();
    mainOutputFbo = nullptr;
    MemoryManager<Image>::getInstance().clear();

    MemoryManager<ShaderProgram>::getInstance().clear();
    MemoryManager<Shader>::getInstance().clear();
    MemoryManager<AudioFile>::getInstance().clear();

    graphics->exit();

    if (mainWindow) {
        mainWindow->close();
        mainWindow->exit();
        delete mainWindow;
        mainWindow = nullptr;
    }
    if (editorWindow) {
        LOG_TRACE("GUI context destroy");
        // The renderer back end deletes its GL objects: the shared context must be
        // current, and with the main window gone only the editor window still has it.
        editorWindow->bindGraphicsContext();
        ImGui_ImplOpenGL3_Shutdown();
        ImGui_ImplSDL2_Shutdown();
        ImGui::DestroyContext();
        editorWindow->close();
        editorWindow->exit();
        delete editorWindow;
        editorWindow = nullptr;
    }
    gui->exit();

    setLoggerTimer(nullptr);
    return true;
}
