// The key actions shared by every input technology, handed to the registered command
// handler (the player's, in EnginePlayerCommands.cpp).
#include "ui/Input.h"

#include "Logger.h"
#include "Settings.h"
#include "io/FileRefreshManager.h"

namespace {

InputCommandHandler *commandHandler = nullptr;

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
    commandHandler->seekTo(seconds);
    commandHandler->redraw();
}

}  // namespace

void Input::setCommandHandler(InputCommandHandler *handler) {
    commandHandler = handler;
}

InputCommandHandler *Input::getCommandHandler() {
    return commandHandler;
}

void Input::rewind() {
    if (commandHandler) {
        seekTo(0.0);
    }
}

void Input::seek(double seconds) {
    if (commandHandler) {
        seekTo(commandHandler->getTimeInSeconds() + seconds);
    }
}

void Input::goToEnd() {
    if (!commandHandler) {
        return;
    }
    // Without a positive length the end is unknown; the seek then stops at 0.
    seekTo(DemoSettings::getInstance().length - 0.1);
    commandHandler->pause(true);
}

void Input::togglePause() {
    if (commandHandler) {
        commandHandler->pause(!commandHandler->isPaused());
        commandHandler->redraw();
    }
}

void Input::refresh() {
    LOG_INFO("User requested reload");
    FileRefreshManager::getInstance().forceReload();
}

void Input::toggleEditor() {
    if (commandHandler) {
        commandHandler->toggleEditor();
    }
}

void Input::toggleFullscreen() {
    if (commandHandler) {
        commandHandler->toggleFullscreen();
    }
}
