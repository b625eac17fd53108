// The one player object: holds the other subsystems' singletons, owns the demo clock,
// the frame counter and the per-frame flags, and drives start-up, the frame loop and
// the exit sequence. Subsystems reach the clock, windows and flags through it.
#pragma once

#include "graphics/Camera.h"
#include "time/Fps.h"
#include "time/Timer.h"

#include <functional>
#include <memory>

class Window;

// Which window getWindow returns.
enum WindowType : int {
    WINDOW_TYPE_CURRENT = 0,
    WINDOW_TYPE_EDITOR = 1,
    WINDOW_TYPE_MAIN = 2,
    WINDOW_TYPE_MENU = 3,
};

class EnginePlayer {
public:
    static EnginePlayer &getInstance();

    Timer &getTimer() { return timer; }
    Fps &getFps() { return fps; }

    // 0 the editor window when it has focus, else the main window, else the start
    // menu's window; 1 editor, 2 main, 3 start menu. Other values are FATAL.
    Window *getWindow(int type);
    // The player owns the main and editor windows; the start menu's window belongs to
    // the menu. Setting a window does not delete the one it replaces.
    void setMainWindow(Window *window) { mainWindow = window; }
    void setEditorWindow(Window *window) { editorWindow = window; }
    void setMenuWindow(Window *window) { menuWindow = window; }

    // The camera rendering uses: the default one ("Default", owned by the player)
    // except while a shadow pass looks through the light.
    Camera *getActiveCamera() { return activeCamera; }
    void setActiveCamera(Camera *camera) { activeCamera = camera; }
    Camera *getDefaultCamera() { return defaultCamera.get(); }

    void scheduleLoad();
    bool isLoadPending() const { return loadPending; }
    void setLoadingPercent(double percent) { loadingPercent = percent; }
    double getLoadingPercent() const { return loadingPercent; }
    void forceRedraw() { forceRedrawFlag = true; }
    bool isRedrawForced() const { return forceRedrawFlag; }
    void setDrawCallback(const std::function<void()> &callback) { drawCallback = callback; }

private:
    EnginePlayer();
    ~EnginePlayer();
    EnginePlayer(const EnginePlayer &) = delete;
    EnginePlayer &operator=(const EnginePlayer &) = delete;

    Window *editorWindow = nullptr;
    Window *mainWindow = nullptr;
    Window *menuWindow = nullptr;
    Timer timer;
    Fps fps;
    std::unique_ptr<Camera> defaultCamera;
    Camera *activeCamera = nullptr;
    double loadingPercent = 0.0;
    bool forceRedrawFlag = false;
    bool loadPending = false;
    std::function<void()> drawCallback;
};
