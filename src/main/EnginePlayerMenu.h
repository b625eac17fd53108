// The player's side of the start menu: script evaluation and the renderer's clear for
// the menu window. The player registers one of these with the menu for as long as it
// exists.
#pragma once

#include "ui/menu/Menu.h"

class EnginePlayer;

class EnginePlayerMenu : public MenuHost {
public:
    explicit EnginePlayerMenu(EnginePlayer &player) : player(player) {}

    bool evaluate(const std::string &code) override;
    void clearFrame(uint32_t width, uint32_t height) override;
    void releaseGraphics() override;

private:
    EnginePlayer &player;
};
