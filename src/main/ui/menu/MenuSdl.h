// A start menu that is also an SDL window. Seen as a Window (the player's window of the
// start-menu type), init, exit, open and close are the menu's own; everything else is
// the SDL window's.
#pragma once

#include "ui/WindowSdl.h"
#include "ui/menu/Menu.h"

class MenuSdl : public Menu, public WindowSdl {
public:
    static constexpr uint32_t WIDTH = 800;
    static constexpr uint32_t HEIGHT = 400;

    // The window part at 800x400 with the demo title.
    bool init() override;
    // Lets the renderer go, then closes the window.
    bool exit() override;
    bool close() override;
    uint32_t getWidth() const override { return WindowSdl::getWidth(); }
    uint32_t getHeight() const override { return WindowSdl::getHeight(); }

protected:
    MenuSdl() = default;
};
