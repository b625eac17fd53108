// The windowing layer as a whole: starts and stops the platform's video subsystem,
// keeps the display modes offered by the start menu and scripts, switches the cursor.
// Initialised before any window exists.
#pragma once

#include "Settings.h"

#include <vector>

class Gui {
public:
    virtual ~Gui() = default;

    virtual bool init() = 0;
    virtual bool exit() = 0;
    virtual void showCursor(bool show) = 0;

    // The list itself: callers may fill it.
    std::vector<DisplayMode> &getDisplayModes() { return displayModes; }

protected:
    std::vector<DisplayMode> displayModes;
};
