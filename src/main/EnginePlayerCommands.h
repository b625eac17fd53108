// The player's side of the key actions: seeking and pausing its clock, showing the
// editor, switching the main window to fullscreen and asking for a redraw. The player
// registers one of these with the input layer for as long as it exists.
#pragma once

#include "ui/Input.h"

class EnginePlayer;

class EnginePlayerCommands : public InputCommandHandler {
public:
    explicit EnginePlayerCommands(EnginePlayer &player) : player(player) {}

    void seekTo(double seconds) override;
    double getTimeInSeconds() const override;
    void pause(bool pause) override;
    bool isPaused() const override;
    void toggleEditor() override;
    void toggleFullscreen() override;
    void redraw() override;
    Window *getWindow(int type) override;

private:
    EnginePlayer &player;
};
