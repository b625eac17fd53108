// Screen, settings, input, start-menu and tempo functions: scripts read the canvas
// size, read and write the settings records, drive the input and the start menu, and
// set the demo clock's tempo. The settings functions give scripts the outcome (true or
// false) of what they asked for; the failure itself is logged by the settings reader
// or writer.
#include "EnginePlayer.h"
#include "Logger.h"
#include "Settings.h"
#include "SettingsFile.h"
#include "script/bindings/ScriptArguments.h"
#include "script/bindings/ScriptCall.h"
#include "script/bindings/ScriptFunctionTable.h"
#include "ui/Input.h"
#include "ui/menu/Menu.h"

#include <cmath>
#include <map>
#include <string>

namespace {

const char *const DEMO_SETTINGS_FILE = "script.json";

const GraphicsSettings &canvas() {
    return DemoSettings::getInstance().graphics;
}

Input &input() {
    return *EnginePlayer::getInstance().getInput();
}

Timer &timer() {
    return EnginePlayer::getInstance().getTimer();
}

// A window of no width or height cannot open; such a size (a value that is not a
// number reads 0) leaves the record as it is.
duk_ret_t duk_settingsWindowSetWindowDimensions(duk_context *ctx) {
    uint32_t width = readUnsigned(ctx, 0);
    uint32_t height = readUnsigned(ctx, 1);
    if (width == 0 || height == 0) {
        LOG_WARNING("Invalid window dimensions: %ux%u", width, height);
        return 0;
    }
    WindowSettings::getInstance().setDimensions(width, height);
    return 0;
}

// Reads a JSON text with `load`; a value that is not a string has no text to read.
// The settings functions give the script nothing back: a failure is in the log.
duk_ret_t loadFromString(duk_context *ctx, bool (*load)(const std::string &), const char *function) {
    duk_size_t length = 0;
    const char *text = duk_is_string(ctx, 0) ? duk_get_lstring(ctx, 0, &length) : nullptr;
    if (text) {
        load(std::string(text, length));
    } else {
        logger(__FILE__, function, __LINE__, LOG_LEVEL_ERROR, "Settings text is not a string");
    }
    return 0;
}

duk_ret_t duk_settingsLoadSettingsFromString(duk_context *ctx) {
    return loadFromString(ctx, loadSettingsFromString, __func__);
}

duk_ret_t duk_settingsDemoLoadDemoSettingsFromString(duk_context *ctx) {
    return loadFromString(ctx, loadDemoSettingsFromString, __func__);
}

// Only a boolean is a flag here: the number 1 raises a TypeError.
duk_ret_t duk_inputSetUserExit(duk_context *ctx) {
    input().setUserExit(requireBoolean(ctx, 0));
    return 0;
}

duk_ret_t duk_inputGetPressedKeyMap(duk_context *ctx) {
    const std::map<std::string, bool> keys = input().getPressedKeyMap();
    duk_push_object(ctx);
    for (const auto &[name, held] : keys) {
        duk_push_boolean(ctx, held);
        duk_put_prop_lstring(ctx, -2, name.data(), name.size());
    }
    return 1;
}

// The flag is checked whether or not a menu runs, so a script's mistake shows at once.
duk_ret_t duk_menuSetQuit(duk_context *ctx) {
    bool quit = requireBoolean(ctx, 0);
    if (Menu *menu = EnginePlayer::getInstance().getMenu()) {
        menu->setQuit(quit);
    }
    return 0;
}

uint32_t menuWidth() {
    Menu *menu = EnginePlayer::getInstance().getMenu();
    return menu ? menu->getWidth() : 0;
}

uint32_t menuHeight() {
    Menu *menu = EnginePlayer::getInstance().getMenu();
    return menu ? menu->getHeight() : 0;
}

// Every beat length divides by the tempo: one that is not a positive finite number
// (a value that is not a number reads NaN) would make them all meaningless.
duk_ret_t duk_timerSetBeatsPerMinute(duk_context *ctx) {
    double beatsPerMinute = readNumber(ctx, 0);
    if (!std::isfinite(beatsPerMinute) || beatsPerMinute <= 0.0) {
        LOG_WARNING("Invalid beats per minute: %g", beatsPerMinute);
        return 0;
    }
    timer().setBeatsPerMinute(beatsPerMinute);
    return 0;
}

const ScriptFunctionRow SCREEN_ROWS[] = {
    SCRIPT_FUNCTION(getScreenWidth, [] { return canvas().canvasWidth; }),
    SCRIPT_FUNCTION(getScreenHeight, [] { return canvas().canvasHeight; }),
    {"settingsWindowSetWindowDimensions", duk_settingsWindowSetWindowDimensions, 2},
    {"settingsLoadSettingsFromString", duk_settingsLoadSettingsFromString, 1},
    {"settingsDemoLoadDemoSettingsFromString", duk_settingsDemoLoadDemoSettingsFromString, 1},
    SCRIPT_FUNCTION(settingsDemoSaveDemoSettings, [] { saveDemoSettings(DEMO_SETTINGS_FILE); }),
    SCRIPT_FUNCTION(settingsSaveSettings, [] { saveSettings(""); }),
    {"inputSetUserExit", duk_inputSetUserExit, 1},
    SCRIPT_FUNCTION(inputIsUserExit, [] { return input().isUserExit(); }),
    SCRIPT_FUNCTION(inputPollEvents, [] { input().pollEvents(); }),
    {"inputGetPressedKeyMap", duk_inputGetPressedKeyMap, 0},
    {"menuSetQuit", duk_menuSetQuit, 1},
    SCRIPT_FUNCTION(menuGetWidth, menuWidth),
    SCRIPT_FUNCTION(menuGetHeight, menuHeight),
    {"timerSetBeatsPerMinute", duk_timerSetBeatsPerMinute, 1},
    SCRIPT_FUNCTION(timerGetBeatsPerMinute, [] { return timer().getBeatsPerMinute(); }),
    SCRIPT_FUNCTION(timerGetBeatInSeconds, [] { return timer().getBeatInSeconds(); }),
};

}  // namespace

const ScriptFunctionList SCREEN_FUNCTIONS = makeScriptFunctionList(SCREEN_ROWS);
