#include "ui/Input.h"

#include "EnginePlayer.h"
#include "Logger.h"
#include "Settings.h"
#include "ui/Window.h"

namespace {

// Every seek lands inside the demo: never before 0, and with a known length a seek
// past the end lands a tenth of a second before it.
void seekTo(double seconds) {
    double length = DemoSettings::getInstance().length;
    if (length > 0.0 && seconds > length) {
        seconds = length - 0.1;
    }
    if (seconds < 0.0) {
        seconds = 0.0;
    }
    EnginePlayer &player = EnginePlayer::getInstance();
    player.getTimer().setTime(seconds);
    player.forceRedraw();
}

}  // namespace

void Input::rewind() {
    seekTo(0.0);
}

void Input::seek(double seconds) {
    seekTo(EnginePlayer::getInstance().getTimer().getTimeInSeconds() + seconds);
}

void Input::goToEnd() {
    // Without a positive length the end is unknown; the seek then stops at 0.
    seekTo(DemoSettings::getInstance().length - 0.1);
    EnginePlayer::getInstance().getTimer().pause(true);
}

void Input::togglePause() {
    EnginePlayer &player = EnginePlayer::getInstance();
    Timer &timer = player.getTimer();
    timer.pause(!timer.isPaused());
    player.forceRedraw();
}

void Input::refresh() {
    LOG_INFO("User requested reload");
}

void Input::toggleEditor() {
    GuiSettings &gui = GuiSettings::getInstance();
    gui.editor = !gui.editor;
    EnginePlayer &player = EnginePlayer::getInstance();
    Window *editorWindow = player.getWindow(WINDOW_TYPE_EDITOR);
    if (editorWindow) {
        editorWindow->show(gui.editor);
    }
    Window *mainWindow = player.getWindow(WINDOW_TYPE_MAIN);
    if (!gui.editor && mainWindow) {
        mainWindow->show(true);
    }
    player.forceRedraw();
}

void Input::toggleFullscreen() {
    EnginePlayer &player = EnginePlayer::getInstance();
    Window *mainWindow = player.getWindow(WINDOW_TYPE_MAIN);
    if (mainWindow) {
        mainWindow->show(true);
        mainWindow->setFullscreen(!mainWindow->isFullscreen());
    }
    player.forceRedraw();
}
