// The player object and its start-up: every subsystem is started here in one fixed
// order, and any failure of a part the demo cannot play without is FATAL.
#include "EnginePlayer.h"

#include "Logger.h"
#include "ProgressBar.h"
#include "Settings.h"
#include "SettingsFile.h"
#include "audio/AudioSdl.h"
#include "graphics/FboOpenGl.h"
#include "graphics/FrameState.h"
#include "graphics/GraphicsOpenGl.h"
#include "graphics/ImageStb.h"
#include "graphics/LevelZeroSampler.h"
#include "graphics/ShaderOpenGl.h"
#include "graphics/ShaderProgramOpenGl.h"
#include "graphics/Shadow.h"
#include "graphics/Texture.h"
#include "graphics/TexturedQuad.h"
#include "graphics/UniformSyncSource.h"
#include "graphics/video/VideoFile.h"
#include "io/CurlManager.h"
#include "io/EmbeddedResourceManager.h"
#include "io/MidiManager.h"
#include "profiler/Profiler.h"
#include "script/ScriptDuktape.h"
#include "script/ScriptEngineDuktape.h"
#include "sync/SyncRocket.h"
#include "ui/GuiSdl.h"
#include "ui/InputSdl.h"
#include "ui/WindowSdl.h"

#include <imgui.h>

#include <new>

namespace {

// Entries at the logger's title level go into the main window's title, then the
// editor window's, each with an empty suffix.
void setWindowTitles(const std::string &title) {
    EnginePlayer &player = EnginePlayer::getInstance();
    for (int type : {WINDOW_TYPE_MAIN, WINDOW_TYPE_EDITOR}) {
        Window *window = player.getWindow(type);
        if (window) {
            window->setTitle(title, "");
        }
    }
}

// The compiled-in script library, in load order: the first three before the demo
// settings are published to scripts, the rest after.
const char *const LIBRARY_CORE_SCRIPTS[] = {"_embedded/polyfill.js", "_embedded/Core.js", "_embedded/Settings.js"};
const char *const LIBRARY_SCRIPTS[] = {
    "_embedded/Utils.js",  "_embedded/Graphics.js", "_embedded/Image.js",  "_embedded/Video.js",
    "_embedded/Text.js",   "_embedded/Fbo.js",      "_embedded/Model.js",  "_embedded/Mesh.js",
    "_embedded/CatmullRomSpline.js", "_embedded/Light.js", "_embedded/Camera.js", "_embedded/Effect.js",
    "_embedded/Shader.js", "_embedded/Sync.js",     "_embedded/Scene.js",  "_embedded/Audio.js",
    "_embedded/Loader.js", "_embedded/Player.js",   "_embedded/Input.js",  "_embedded/Socket.js",
    "_embedded/Menu.js",
};

const char *const MAIN_OUTPUT_PROGRAM = "DefaultOutput";
const char *const DEFAULT_TEXTURE_IMAGE = "_embedded/defaultWhite.png";

// The shadow map on texture unit 10, the one whose matrix shaders receive.
std::unique_ptr<Shadow> newShadowMap() {
    auto shadow = std::make_unique<Shadow>();
    shadow->setTextureUnit(10);
    Shadow::setActive(shadow.get());
    return shadow;
}

// A library script that fails is logged where it fails; the demo may not need it.
template <size_t N>
void loadLibraryScripts(const char *const (&names)[N]) {
    for (const char *name : names) {
        Script *script = MemoryManager<Script>::getInstance().getResource(name, true);
        if (script) {
            script->load(false);
        }
    }
}

}  // namespace

EnginePlayer &EnginePlayer::getInstance() {
    static EnginePlayer instance;
    return instance;
}

EnginePlayer::EnginePlayer()
    : gui(&GuiSdl::getInstance()), audio(&AudioSdl::getInstance()), input(&InputSdl::getInstance()),
      graphics(&GraphicsOpenGl::getInstance()), sync(&SyncRocket::getInstance()),
      fileRefreshManager(&FileRefreshManager::getInstance()), curlManager(&CurlManager::getInstance()),
      midiManager(&MidiManager::getInstance()), shadow(newShadowMap()),
      defaultCamera(std::make_unique<Camera>()) {
    setLoggerTitleHandler(setWindowTitles);
    FrameState::getInstance().setClock(&timer, &fps);
    VideoFile::setClock(&timer);
    FrameState::getInstance().setSampleRateSource([] { return AudioSdl::getInstance().getSampleRate(); });
    Input::setCommandHandler(&commands);
    Menu::setHost(&menuHost);
    fileRefreshManager->setHost(&fileRefresh);
    connectEditorHooks();
    // MIDI events are stamped with the demo time on the MIDI input thread.
    midiManager->setTimer(&timer);
    setActiveCamera(defaultCamera.get());
    // Demo settings read from anywhere (a script's text too) reach the clock and the sync.
    setDemoSettingsHandler([this] { applyDemoSettings(); });
    // A paused demo shows the sync editor's edits and cursor moves as they arrive.
    SyncRocket::getInstance().setChangeHandler([this] { forceRedraw(); });
    scheduleLoad();
}

EnginePlayer::~EnginePlayer() {
    // Entries logged during process exit must not reach a destroyed player.
    setLoggerTitleHandler(nullptr);
    FrameState::getInstance().setClock(nullptr, nullptr);
    VideoFile::setClock(nullptr);
    FrameState::getInstance().setActiveCamera(nullptr);
    Input::setCommandHandler(nullptr);
    Menu::setHost(nullptr);
    fileRefreshManager->setHost(nullptr);
    disconnectEditorHooks();
    midiManager->setTimer(nullptr);
    setDemoSettingsHandler(nullptr);
    SyncRocket::getInstance().setChangeHandler(nullptr);
}

void EnginePlayer::setMainWindow(Window *window) {
    if (mainWindow && mainWindow != window) {
        mainWindow->setMainRole(false);
    }
    mainWindow = window;
    if (window) {
        window->setMainRole(true);
    }
}

void EnginePlayer::applyDemoSettings() {
    const DemoSettings &demo = DemoSettings::getInstance();
    fps.setTargetFps(demo.targetFps);
    timer.setBeatsPerMinute(demo.beatsPerMinute);
    SyncRocket::getInstance().setRowsPerBeat(demo.rowsPerBeat);
}

void EnginePlayer::setActiveCamera(Camera *camera) {
    activeCamera = camera;
    FrameState::getInstance().setActiveCamera(camera);
}

Window *EnginePlayer::getWindow(int type) {
    switch (type) {
    case WINDOW_TYPE_CURRENT:
        if (editorWindow && editorWindow->hasFocus()) {
            return editorWindow;
        }
        if (mainWindow) {
            return mainWindow;
        }
        return menuWindow;
    case WINDOW_TYPE_EDITOR:
        return editorWindow;
    case WINDOW_TYPE_MAIN:
        return mainWindow;
    case WINDOW_TYPE_MENU:
        return menuWindow;
    default:
        LOG_FATAL("Incorrect window type given! %d", type);
        return nullptr;
    }
}

void EnginePlayer::scheduleLoad() {
    loadPending = true;
    loadingPercent = 0.0;
}

bool EnginePlayer::openMainWindow() {
    const WindowSettings &settings = WindowSettings::getInstance();
    Window *window = WindowSdl::newInstance();
    // Registered before it opens, so that the size it opens with reaches the window
    // settings and the canvas.
    setMainWindow(window);
    window->init();
    window->setDimensions(settings.width, settings.height);
    window->setTitle(DemoSettings::getInstance().title, "");
    window->setFullscreen(settings.fullscreen);
    if (!window->open()) {
        LOG_FATAL("Failed opening the window");
        return false;
    }
    return true;
}

void EnginePlayer::createGuiContext() {
    LOG_TRACE("GUI context init");
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    // The layout is the engine's to decide: no "imgui.ini" is read or written.
    ImGui::GetIO().IniFilename = nullptr;
}

// A picture of its own in the project, under the compiled-in default's name, decodes on
// a thread of its own while the start goes on; the compiled-in one needs no decoding.
void EnginePlayer::startDefaultTexture() {
    if (Image *image = MemoryManager<Image>::getInstance().getResource(DEFAULT_TEXTURE_IMAGE, true)) {
        image->startDecoding();
    }
}

// Every unit without a texture of its own shows this one, so it cannot be missing.
bool EnginePlayer::finishDefaultTexture() {
    auto *image =
        dynamic_cast<ImageStb *>(MemoryManager<Image>::getInstance().getResource(DEFAULT_TEXTURE_IMAGE, true));
    bool loaded = image && image->prepareLoad();
    if (loaded) {
        // Every filter samples one colour alike, and without mip levels the texture
        // takes a quarter less memory to clear and fill.
        if (image->isPreparedOneColour()) {
            image->getTexture()->setFilter(TEXTURE_FILTER_LINEAR);
        }
        loaded = image->finishLoad();
    }
    if (!loaded || !image->getTexture()) {
        LOG_FATAL("Failed loading the default texture");
        return false;
    }
    Texture::setDefault(image->getTexture());
    return true;
}

bool EnginePlayer::linkDefaultProgram(const char *programName, const char *vertexShader,
                                      const char *fragmentShader) {
    MemoryManager<Shader> &shaders = MemoryManager<Shader>::getInstance();
    ShaderProgram *program = MemoryManager<ShaderProgram>::getInstance().getResource(programName, true);
    if (!program) {
        return false;
    }
    for (const char *name : {vertexShader, fragmentShader}) {
        Shader *shader = shaders.getResource(name, true);
        // A shader that does not compile shows in the link that follows. One already
        // compiled for another default program is not loaded again: a load relinks every
        // program that uses the shader.
        if (shader) {
            if (!shader->isLoaded()) {
                shader->load(false);
            }
            program->addShader(shader);
        }
    }
    return program->link();
}

bool EnginePlayer::createMainOutput() {
    mainOutputFbo = MemoryManager<Fbo>::getInstance().getResource("mainOutputFbo", true);
    if (!mainOutputFbo || !mainOutputFbo->generate()) {
        LOG_FATAL("Failed initializing mainOutputFbo");
        return false;
    }
    // A player started again after its exit needs a new one.
    if (!shadow) {
        shadow = newShadowMap();
    }
    if (!shadow->init()) {
        LOG_FATAL("Failed initializing shadows");
        return false;
    }
    mainOutputFboQuad = TexturedQuad::newInstance(mainOutputFbo, nullptr);
    if (!mainOutputFboQuad || !mainOutputFboQuad->init()) {
        LOG_FATAL("Failed initializing mainOutputFboQuad");
        return false;
    }
    return true;
}

bool EnginePlayer::createProgressBar() {
    progressBar = new (std::nothrow) ProgressBar();
    if (!progressBar) {
        LOG_FATAL("Could not initialize progress bar (memory issues?)");
        return false;
    }
    // The bar is what the first frame shows: a failure is as fatal as one of the shader.
    if (!progressBar->init()) {
        LOG_FATAL("Could not initialize progress bar");
        return false;
    }
    return true;
}

// The default shaders, the main output, the shadow map, the output's quad and the
// loading bar: everything drawing needs but the default texture.
bool EnginePlayer::createDefaultGraphics() {
    if (!linkDefaultProgram("Default", "_embedded/default.vs", "_embedded/default.fs")) {
        LOG_FATAL("Failed loading Default shader");
        return false;
    }
    ShaderProgram::useCurrentBind();
    if (!linkDefaultProgram("DefaultPlain", "_embedded/defaultPlain.vs", "_embedded/defaultPlain.fs")) {
        LOG_FATAL("Failed loading DefaultPlain shader");
        return false;
    }
    if (!linkDefaultProgram(MAIN_OUTPUT_PROGRAM, "_embedded/default.vs", "_embedded/defaultOutput.fs")) {
        LOG_FATAL("Failed loading %s shader", MAIN_OUTPUT_PROGRAM);
        return false;
    }
    mainOutputProgram = MemoryManager<ShaderProgram>::getInstance().getResource(MAIN_OUTPUT_PROGRAM, false);
    if (!createMainOutput()) {
        return false;
    }
    return createProgressBar();
}

// The library's first scripts, the demo settings read and published to scripts, then
// the rest of the library. The program entry has started the script engine.
void EnginePlayer::startScripting() {
    ScriptEngine *engine = ScriptEngineDuktape::getInstance();
    loadLibraryScripts(LIBRARY_CORE_SCRIPTS);
    loadDemoSettings("script.json");
    applyDemoSettings();
    engine->synchronizeSettings();
    loadLibraryScripts(LIBRARY_SCRIPTS);
}

bool EnginePlayer::init() {
    PROFILER_BLOCK("EnginePlayer::init");
    setLoggerPrintState("PRELOAD");
    addEmbeddedResources(EmbeddedResourceManager::getInstance());

    // Before any thread of the engine's starts: SDL's video start may fork (D-Bus
    // starting a session bus), and a child forked while another thread holds an
    // allocator's lock can hang in its first allocation.
    if (!gui->init()) {
        LOG_FATAL("Failed to initialize the GUI");
        return false;
    }

    startScripting();

    // A demo without music never opens an audio device.
    if (!DemoSettings::getInstance().song.empty() && !audio->init()) {
        gui->exit();
        LOG_FATAL("Failed to initialize audio");
        return false;
    }

    if (showMenu() && !runStartMenu()) {
        return false;
    }

    if (!openMainWindow()) {
        return false;
    }
    // Taken as the default texture before the default shaders are made.
    startDefaultTexture();

    const GraphicsSettings &graphicsSettings = DemoSettings::getInstance().graphics;
    const WindowSettings &window = WindowSettings::getInstance();
    LOG_DEBUG("Screen dimensions: size:%.0fx%.0f, aspectRatio:%.2f", graphicsSettings.canvasWidth,
              graphicsSettings.canvasHeight, graphicsSettings.aspectRatio);
    LOG_DEBUG("Window dimensions: size:%ux%u, canvasPosition:%ux%u, canvasSize:%ux%u", window.width, window.height,
              window.canvasX, window.canvasY, window.canvasWidth, window.canvasHeight);

    // Without a sync directory the demo plays without tracks.
    sync->init(&timer);
    setUniformSyncSource(sync);

    createGuiContext();
    // Does nothing outside tool mode.
    fileRefreshManager->start();

    // Without libcurl the demo runs without HTTP requests; the HTTP layer says so.
    curlManager->init();

    // The demo's WebGL-style context; the constructor exists once the bindings are in.
    ScriptEngineDuktape::getInstance()->evalString("var gl = new WebGL2RenderingContext();");

    if (!finishDefaultTexture() || !createDefaultGraphics()) {
        return false;
    }

    if (graphics->handleErrors()) {
        LOG_WARNING("Graphics handling error occurred in init phase");
    }
    return true;
}
