// The key actions as the player carries them out.
#include "EnginePlayerCommands.h"

#include "EnginePlayer.h"
#include "Settings.h"
#include "ui/Window.h"

void EnginePlayerCommands::seekTo(double seconds) {
    player.getTimer().setTime(seconds);
}

double EnginePlayerCommands::getTimeInSeconds() const {
    return player.getTimer().getTimeInSeconds();
}

void EnginePlayerCommands::pause(bool pause) {
    player.getTimer().pause(pause);
}

bool EnginePlayerCommands::isPaused() const {
    return player.getTimer().isPaused();
}

// Flips the shared editor setting that the frame loop reads each frame; leaving the editor makes
// the main window visible again, since it may have been hidden.
void EnginePlayerCommands::toggleEditor() {
    GuiSettings &gui = GuiSettings::getInstance();
    gui.editor = !gui.editor;
    Window *editorWindow = player.getWindow(WINDOW_TYPE_EDITOR);
    if (editorWindow) {
        editorWindow->show(gui.editor);
    }
    Window *mainWindow = player.getWindow(WINDOW_TYPE_MAIN);
    if (!gui.editor && mainWindow) {
        mainWindow->show(true);
    }
    // A paused frame outside the editor is only drawn when a redraw was forced, so the changed
    // layout would not appear otherwise.
    player.forceRedraw();
}

void EnginePlayerCommands::toggleFullscreen() {
    Window *mainWindow = player.getWindow(WINDOW_TYPE_MAIN);
    if (mainWindow) {
        // Shows the window first because the editor may have hidden it; fullscreen then toggles
        // from its current state.
        mainWindow->show(true);
        mainWindow->setFullscreen(!mainWindow->isFullscreen());
    }
    player.forceRedraw();
}

void EnginePlayerCommands::redraw() {
    player.forceRedraw();
}

Window *EnginePlayerCommands::getWindow(int type) {
    return player.getWindow(type);
}
