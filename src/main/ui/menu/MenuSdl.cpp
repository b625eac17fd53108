// The window side of the start menu: its size and title, and the order in which the
// renderer and the window let go of the menu's GL context.
#include "ui/menu/MenuSdl.h"

#include "Logger.h"
#include "Settings.h"

bool MenuSdl::init() {
    LOG_TRACE("Init menu");
    WindowSdl::init();
    // The menu's size is its own: the window settings are for the main window.
    setDimensions(WIDTH, HEIGHT);
    setTitle(DemoSettings::getInstance().title, "");
    return true;
}

bool MenuSdl::exit() {
    LOG_TRACE("Exit menu");
    if (MenuHost *host = Menu::getHost()) {
        host->releaseGraphics();
    }
    return close();
}

bool MenuSdl::close() {
    LOG_DEBUG("Close menu");
    return WindowSdl::close();
}
