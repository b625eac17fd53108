#include "ui/GuiSdl.h"

#include "Logger.h"
#include "ui/WindowSdl.h"

#include <SDL.h>

GuiSdl &GuiSdl::getInstance() {
    static GuiSdl instance;
    return instance;
}

GuiSdl::~GuiSdl() {
    exit();
}

std::vector<DisplayMode> GuiSdl::filterDisplayModes(const std::vector<DisplayMode> &modes, float canvasWidth,
                                                    float canvasHeight) {
    std::vector<DisplayMode> kept;
    for (const DisplayMode &mode : modes) {
        // Headless video drivers report one mode of 0x0, which no window can use.
        if (mode.width == 0 || mode.height == 0) {
            continue;
        }
        if (!kept.empty() && kept.back().width == mode.width && kept.back().height == mode.height) {
            continue;
        }
        if (static_cast<double>(mode.width) > canvasWidth && static_cast<double>(mode.height) > canvasHeight) {
            LOG_TRACE("Computer has higher resolution than canvas: %dx%d", static_cast<int>(mode.width),
                      static_cast<int>(mode.height));
            continue;
        }
        kept.push_back(mode);
    }
    return kept;
}

bool GuiSdl::init() {
    setLoggerMessageBoxHandler(WindowSdl::showMessageBox);

    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        LOG_ERROR("Error: %s\n", SDL_GetError());
        return false;
    }
    sdlInitialized = true;

    int displays = SDL_GetNumVideoDisplays();
    if (displays < 1) {
        LOG_ERROR("SDL_GetNumVideoDisplays returned: %i", displays);
        return false;
    }

    std::vector<DisplayMode> modes;
    int modeCount = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < modeCount; i++) {
        SDL_DisplayMode mode;
        if (SDL_GetDisplayMode(0, i, &mode) != 0) {
            LOG_ERROR("SDL_GetDisplayMode failed: %s", SDL_GetError());
            return false;
        }
        modes.emplace_back(static_cast<uint32_t>(mode.w), static_cast<uint32_t>(mode.h));
    }

    const GraphicsSettings &graphics = DemoSettings::getInstance().graphics;
    std::vector<DisplayMode> kept = filterDisplayModes(modes, graphics.canvasWidth, graphics.canvasHeight);
    if (!kept.empty()) {
        displayModes = kept;
    }
    return true;
}

// Video is released as it was taken, one use of it: in a process where other code
// keeps SDL video open (a window of its own), that code's windows stay alive. SDL's
// remaining state goes once nothing of SDL is in use any more.
bool GuiSdl::exit() {
    if (sdlInitialized) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) {
            SDL_Quit();
        }
        sdlInitialized = false;
    }
    return true;
}

void GuiSdl::showCursor(bool show) {
    SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}
