#include "EnginePlayer.h"

#include "Logger.h"
#include "ui/Window.h"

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

}  // namespace

EnginePlayer &EnginePlayer::getInstance() {
    static EnginePlayer instance;
    return instance;
}

EnginePlayer::EnginePlayer() : defaultCamera(std::make_unique<Camera>()) {
    setLoggerTitleHandler(setWindowTitles);
    setActiveCamera(defaultCamera.get());
    scheduleLoad();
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

EnginePlayer::~EnginePlayer() {
    // Entries logged during process exit must not reach a destroyed player.
    setLoggerTitleHandler(nullptr);
}

void EnginePlayer::scheduleLoad() {
    loadPending = true;
    loadingPercent = 0.0;
}
