// The one player object: holds the other subsystems' singletons, owns the demo clock,
// the frame counter, the windows and the per-frame flags, and drives start-up (init),
// the frame loop (run, processFrame) and the exit sequence. Subsystems reach the clock,
// windows and flags through it. The methods live in src/main/player/.
#pragma once

#include "EnginePlayerCommands.h"
#include "EnginePlayerMenu.h"
#include "EnginePlayerFileRefresh.h"
#include "graphics/Camera.h"
#include "time/Fps.h"
#include "time/TimeFormatter.h"
#include "time/Timer.h"
#include "ui/Window.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class Audio;
class CurlManager;
class Fbo;
class Graphics;
class Gui;
class Input;
class LevelZeroSampler;
class Menu;
class MidiManager;
class ProgressBar;
class Script;
class ShaderProgram;
class Sync;
class Shadow;
class TexturedQuad;

class EnginePlayer {
public:
    static EnginePlayer &getInstance();

    // Starts every subsystem in its fixed order; true when the player is ready to run.
    bool init();
    // The frame loop: until the user exits or the demo has played to its length.
    void run();
    void processFrame();
    // One frame of a video export: the export sets the paused clock itself and waits
    // for no one, so the frame takes neither the pause's nor the frame limit's sleep.
    void processCapturedFrame();
    // Loads "Demo.js"; true unless the user asked to exit meanwhile.
    bool load();
    // Draws one whole frame (also called while resources load, to show progress).
    void mainScreenDraw();
    // Builds the editor's interface for one frame into the GUI library's draw data.
    void toolGuiRender();
    // Releases every subsystem in its fixed order.
    bool exit();
    void updateWindowTitle();
    // Hands the demo settings' frame-rate target and tempo to the frame counter and the
    // clock; called after "script.json" is read.
    void applyDemoSettings();

    Timer &getTimer() { return timer; }
    Fps &getFps() { return fps; }
    Input *getInput() { return input; }
    Gui *getGui() { return gui; }
    Graphics *getGraphics() { return graphics; }
    Sync *getSync() { return sync; }
    Audio *getAudio() { return audio; }
    // The start menu; none unless it ran in this start-up.
    Menu *getMenu() { return menu; }
    FileRefreshManager *getFileRefreshManager() { return fileRefreshManager; }
    MidiManager *getMidiManager() { return midiManager; }

    // 0 the editor window when it has focus, else the main window, else the start
    // menu's window; 1 editor, 2 main, 3 start menu. Other values are FATAL.
    Window *getWindow(int type);
    // The player owns the main and editor windows it opens; the start menu's window
    // belongs to the menu. Setting a window does not delete the one it replaces.
    // The main window is told its role, the one it replaces loses it.
    void setMainWindow(Window *window);
    void setEditorWindow(Window *window) { editorWindow = window; }
    void setMenuWindow(Window *window) { menuWindow = window; }

    // The camera rendering uses: the default one ("Default", owned by the player)
    // except while a shadow pass looks through the light.
    Camera *getActiveCamera() { return activeCamera; }
    void setActiveCamera(Camera *camera);
    Camera *getDefaultCamera() { return defaultCamera.get(); }
    // The camera the scripts' camera functions set: the active one, except during a
    // shadow capture, where it is the default one. A capture runs the demo's whole
    // draw, camera moves included; they are meant for the eye, and the light's camera
    // stays where the light put it.
    Camera *getScriptCamera() { return capturingShadow ? defaultCamera.get() : activeCamera; }
    // The spot-light shadow map (texture unit 10); none after exit.
    Shadow *getShadow() { return shadow.get(); }

    void scheduleLoad();
    bool isLoadPending() const { return loadPending; }
    void setLoadingPercent(double percent) { loadingPercent = percent; }
    double getLoadingPercent() const { return loadingPercent; }
    void forceRedraw() { forceRedrawFlag = true; }
    // Sleeps up to `milliseconds` while paused, less when there is news to show.
    void sleepWhilePaused(uint64_t milliseconds);
    bool isRedrawForced() const { return forceRedrawFlag; }
    void setDrawCallback(const std::function<void()> &callback) { drawCallback = callback; }

    // The title suffix: " (v<version>, <commit>)  - <time>/<length>, <fps> FPS" and
    // " (PAUSED)" while paused.
    static std::string buildTitleSuffix(const std::string &time, const std::string &length, double framesPerSecond,
                                        bool paused);
    // The demo length in the title's "mm:ss"; "--:--" while the length is not positive.
    static std::string formatLength(double seconds);

private:
    EnginePlayer();
    ~EnginePlayer();
    EnginePlayer(const EnginePlayer &) = delete;
    EnginePlayer &operator=(const EnginePlayer &) = delete;

    bool openMainWindow();
    void startScripting();
    // The editor's hot-reload and MIDI actions, connected while the player lives.
    void connectEditorHooks();
    void disconnectEditorHooks();
    // The start menu until the user leaves it; false when start-up ends there.
    bool runStartMenu();
    // The editor window with the GUI library's back ends, on the first editor frame.
    bool openEditorWindow();
    void createGuiContext();
    // Binds the shared context to the window and clears its canvas with the demo's
    // clear colour.
    void prepareWindow(Window *window);
    // Draws the main output framebuffer's quad into the main window's canvas.
    void drawMainOutput();
    void startDemoClock();
    // Once the demo's first frame is on the screen: the song starts and the clock runs.
    void startWithFirstFrame();
    // The demo's drawing, bound to its script: "Effect.run" every pass; a failing pass
    // rolls the script back to its previous version.
    void drawDemo(Script *script);

    // The default picture, decoded beside the start when it needs decoding; finishing
    // makes its texture the default texture.
    void startDefaultTexture();
    bool finishDefaultTexture();
    bool linkDefaultProgram(const char *program, const char *vertexShader, const char *fragmentShader);
    bool createMainOutput();
    bool createProgressBar();
    bool createDefaultGraphics();
    // Installs the loading bar as what every pass draws.
    void installLoadingCallback();
    // Reloads the files the watcher (or a forced reload) marked, between two frames.
    void reloadChangedFiles();
    // One capture per switched-on shadow-casting light; true when any ran.
    bool drawShadowPasses();

    Fbo *mainOutputFbo = nullptr;
    TexturedQuad *mainOutputFboQuad = nullptr;
    std::unique_ptr<LevelZeroSampler> mainOutputSampler;
    // What shows the main output in the window: the default vertex shader with a
    // fragment shader that only reads the framebuffer, which gives the default
    // program's unlit picture of the white quad at the cost of a copy. Owned by the
    // program manager.
    ShaderProgram *mainOutputProgram = nullptr;
    Gui *gui;
    Audio *audio;
    Window *editorWindow = nullptr;
    Window *mainWindow = nullptr;
    Window *menuWindow = nullptr;
    Menu *menu = nullptr;
    Input *input;
    Graphics *graphics;
    Sync *sync;
    FileRefreshManager *fileRefreshManager;
    CurlManager *curlManager;
    MidiManager *midiManager;
    Timer timer;
    Fps fps;
    ProgressBar *progressBar = nullptr;
    std::unique_ptr<Shadow> shadow;
    std::unique_ptr<Camera> defaultCamera;
    EnginePlayerCommands commands{*this};
    EnginePlayerMenu menuHost{*this};
    EnginePlayerFileRefresh fileRefresh{*this};
    Camera *activeCamera = nullptr;
    // Set while a shadow capture runs the demo's draw.
    bool capturingShadow = false;
    double loadingPercent = 0.0;
    bool forceRedrawFlag = false;
    bool loadPending = false;
    std::function<void()> drawCallback;

    // Frame loop state.
    TimeFormatter titleFormatter{"mm:ss"};
    std::string lengthText;
    uint64_t previousFrameTime = 0;
    bool capturingFrame = false;
    int64_t lastTitleSecond = 0;
    // Set from loading until the demo's first frame has been presented.
    bool firstFramePending = false;
    // The clock's seek count when loading set the start position.
    uint64_t seekCountAtLoad = 0;
    // When the clock was last updated (monotonic milliseconds), and whether that update
    // found a looping song's start-over past the demo's length (the frame loop ends then).
    uint64_t clockUpdatedMs = 0;
    bool songLoopPassedEnd = false;
};
