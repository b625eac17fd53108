// Scene time and loading progress, playlist, window, canvas and clear colour, GL error
// checks and the display-mode and audio-device lists for scripts. Reads and writes the
// demo settings and reaches the clock, windows, renderer and windowing layer through
// the player.
#include "EnginePlayer.h"
#include "Settings.h"
#include "audio/AudioSdl.h"
#include "graphics/Graphics.h"
#include "script/bindings/ScriptArguments.h"
#include "script/bindings/ScriptCall.h"
#include "script/bindings/ScriptBindingState.h"
#include "script/bindings/ScriptFunctionTable.h"
#include "ui/Gui.h"
#include "ui/Window.h"

#include <climits>
#include <cstdlib>

namespace {

double demoSeconds() {
    return EnginePlayer::getInstance().getTimer().getTimeInSeconds();
}

Graphics &graphics() {
    return *EnginePlayer::getInstance().getGraphics();
}

GraphicsSettings &canvas() {
    return DemoSettings::getInstance().graphics;
}

duk_ret_t duk_setResourceCount(duk_context *ctx) {
    ScriptBindingState &state = ScriptBindingState::getInstance();
    // Counted in 64 bits so that a script's huge count saturates instead of overflowing.
    int64_t count = static_cast<int64_t>(state.resourceCount) + readInteger(ctx, 0);
    if (count > INT32_MAX) {
        count = INT32_MAX;
    } else if (count < INT32_MIN) {
        count = INT32_MIN;
    }
    state.resourceCount = static_cast<int32_t>(count);
    return 0;
}

duk_ret_t duk_notifyResourceLoaded(duk_context *) {
    ScriptBindingState &state = ScriptBindingState::getInstance();
    EnginePlayer &player = EnginePlayer::getInstance();
    state.resourcesLoaded++;
    // A notification beyond what was announced (nothing announced at all, or a count
    // lowered meanwhile) completes the phase: the loading bar shows full, never an
    // infinite, negative or NaN share.
    bool complete = state.resourcesLoaded >= state.resourceCount;
    player.setLoadingPercent(complete ? 1.0
                                      : static_cast<double>(state.resourcesLoaded) / state.resourceCount);
    // One whole frame at once, which shows the loading bar while loading. Scripts that
    // run before the main window opens (the library, the start menu) have nothing to
    // draw into. A notification made while such a frame is being drawn (a demo that
    // reports from its own drawing) draws none: each frame would draw the next inside
    // itself until the interpreter's recursion limit fails the demo.
    static bool drawing = false;
    if (!drawing && player.getWindow(WINDOW_TYPE_MAIN)) {
        drawing = true;
        player.mainScreenDraw();
        drawing = false;
    }
    if (complete) {
        state.resourceCount = 0;
        state.resourcesLoaded = 0;
    }
    return 0;
}

duk_ret_t duk_setPlaylistMusic(duk_context *ctx) {
    const char *song = readText(ctx, 0);
    if (song) {
        DemoSettings::getInstance().song = song;
    }
    return 0;
}

// The decimal integer at the start of the text as atoi reads it, kept within int range
// where atoi's result would be undefined.
int readLeadingInteger(const char *text) {
    long value = strtol(text, nullptr, 10);
    if (value > INT_MAX) {
        return INT_MAX;
    }
    if (value < INT_MIN) {
        return INT_MIN;
    }
    return static_cast<int>(value);
}

duk_ret_t duk_setPlaylistLength(duk_context *ctx) {
    const char *length = readText(ctx, 0);
    if (length) {
        DemoSettings::getInstance().length = readLeadingInteger(length);
    }
    return 0;
}

duk_ret_t duk_windowSetTitle(duk_context *ctx) {
    const char *title = readText(ctx, 0);
    Window *window = EnginePlayer::getInstance().getWindow(WINDOW_TYPE_CURRENT);
    if (title && window) {
        window->setTitle(title, "");
    }
    return 0;
}

duk_ret_t duk_getDisplayModes(duk_context *ctx) {
    std::vector<DisplayMode> &modes = EnginePlayer::getInstance().getGui()->getDisplayModes();
    if (modes.empty()) {
        modes = DemoSettings::getInstance().graphics.displayModes;
    }
    duk_push_array(ctx);
    duk_uarridx_t index = 0;
    for (const DisplayMode &mode : modes) {
        duk_push_object(ctx);
        duk_push_uint(ctx, mode.width);
        duk_put_prop_string(ctx, -2, "width");
        duk_push_uint(ctx, mode.height);
        duk_put_prop_string(ctx, -2, "height");
        duk_put_prop_index(ctx, -2, index++);
    }
    return 1;
}

duk_ret_t duk_getAudioDevices(duk_context *ctx) {
    const std::vector<std::string> devices = AudioSdl::getInstance().getAudioDevices();
    duk_push_array(ctx);
    duk_uarridx_t index = 0;
    for (const std::string &device : devices) {
        duk_push_string(ctx, device.c_str());
        duk_put_prop_index(ctx, -2, index++);
    }
    return 1;
}

const ScriptFunctionRow ERROR_AND_DEVICE_ROWS[] = {
    SCRIPT_FUNCTION(graphicsHandleErrors, [] { return graphics().handleErrors() ? 1 : 0; }),
    {"getDisplayModes", duk_getDisplayModes, 0},
    {"getAudioDevices", duk_getAudioDevices, 0},
};

const ScriptFunctionRow PLAYLIST_AND_WINDOW_ROWS[] = {
    {"setPlaylistMusic", duk_setPlaylistMusic, 1},
    {"setPlaylistLength", duk_setPlaylistLength, 1},
    {"windowSetTitle", duk_windowSetTitle, 1},
    SCRIPT_FUNCTION(setScreenDimensions,
                    [](float width, float height) { canvas().setCanvasDimensions(width, height); }),
    SCRIPT_FUNCTION(setWindowScreenAreaAspectRatio,
                    [](float width, float height) { canvas().aspectRatio = width / height; }),
    SCRIPT_FUNCTION(setClearColor,
                    [](double r, double g, double b, double a) { graphics().setClearColor(Color(r, g, b, a)); }),
};

const ScriptFunctionRow SCENE_TIME_ROWS[] = {
    SCRIPT_FUNCTION(getSceneStartTime, [] { return 0.0; }),
    SCRIPT_FUNCTION(getSceneEndTime, [] { return DemoSettings::getInstance().length; }),
    SCRIPT_FUNCTION(getSceneTimeFromStart, demoSeconds),
    SCRIPT_FUNCTION(getSceneProgressPercent, [] { return demoSeconds() / DemoSettings::getInstance().length; }),
    {"setResourceCount", duk_setResourceCount, 1},
    {"notifyResourceLoaded", duk_notifyResourceLoaded, 0},
};

}  // namespace

const ScriptFunctionList UTILITY_ERROR_AND_DEVICE_FUNCTIONS = makeScriptFunctionList(ERROR_AND_DEVICE_ROWS);
const ScriptFunctionList UTILITY_PLAYLIST_AND_WINDOW_FUNCTIONS = makeScriptFunctionList(PLAYLIST_AND_WINDOW_ROWS);
const ScriptFunctionList UTILITY_SCENE_TIME_FUNCTIONS = makeScriptFunctionList(SCENE_TIME_ROWS);
