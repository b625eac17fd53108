// The text functions: scripts configure and draw the one shared text object. Fonts
// come from the font manager by file name and are loaded on first use.
#include "Logger.h"
#include "graphics/FontFontStash.h"
#include "graphics/GraphicsOpenGl.h"
#include "graphics/Text.h"
#include "script/bindings/ScriptArguments.h"
#include "script/bindings/ScriptBindingState.h"
#include "script/bindings/ScriptCall.h"
#include "script/bindings/ScriptFunctionTable.h"

#include <memory>

namespace {

constexpr double COLOR_SCALE = 255.0;

// Made on first use; the script engine's exit releases it with the other GL users.
Text &scriptText() {
    std::shared_ptr<Text> &text = ScriptBindingState::getInstance().scriptText;
    if (!text) {
        text = std::make_shared<Text>("");
    }
    return *text;
}

duk_ret_t duk_setTextFont(duk_context *ctx) {
    const char *name = readText(ctx, 0);
    Font *font = name ? MemoryManager<Font>::getInstance().getResource(name, false) : nullptr;
    if (!font) {
        LOG_ERROR("Font not found! '%s'", name ? name : "");
        return 0;
    }
    Text &text = scriptText();
    // A font whose file failed to load and has not changed since was reported already.
    const bool reported = !font->isLoaded() && font->isFailedUnchanged();
    if (!font->isLoaded() && !font->load(false)) {
        if (!reported) {
            LOG_WARNING("Could not load font '%s'", name);
        }
    }
    // Taken even when it failed: its text then draws nothing (and says so), rather than
    // appearing in the font of the text before it.
    text.setFont(font);
    return 0;
}

// A value that is not a string leaves the text as it is.
duk_ret_t duk_setDrawTextString(duk_context *ctx) {
    const char *value = readText(ctx, 0);
    if (value) {
        duk_size_t length = 0;
        duk_get_lstring(ctx, 0, &length);
        scriptText().setText(std::string(value, length));
    }
    return 0;
}

void setTextColor(double r, double g, double b, double a) {
    const Color color(r / COLOR_SCALE, g / COLOR_SCALE, b / COLOR_SCALE, a / COLOR_SCALE);
    scriptText().setColor(color.r, color.g, color.b, color.a);
    GraphicsOpenGl::getInstance().setColor(color);
}

// The library's text wrapper still calls these; they have nothing to change.
void ignoreVector(double, double, double) {}
void ignoreNothing() {}
void ignoreAlignment(int32_t) {}

const ScriptFunctionRow TEXT_ROWS[] = {
    SCRIPT_FUNCTION(setTextPivot, ignoreVector),
    SCRIPT_FUNCTION(setTextRotation, [](double x, double y, double z) { scriptText().setRotation(x, y, z); }),
    SCRIPT_FUNCTION(setTextColor, setTextColor),
    SCRIPT_FUNCTION(setTextSize, [](double x, double y, double z) { scriptText().setScale(x, y, z); }),
    SCRIPT_FUNCTION(setTextDefaults, ignoreNothing),
    {"setTextFont", duk_setTextFont, 1},
    SCRIPT_FUNCTION(setTextPosition, [](double x, double y, double z) { scriptText().setPosition(x, y, z); }),
    SCRIPT_FUNCTION(setTextCenterAlignment, ignoreAlignment),
    {"setDrawTextString", duk_setDrawTextString, 1},
    SCRIPT_FUNCTION(setTextPerspective3d, [](uint32_t mode) { scriptText().setPerspective2d(mode == 0); }),
    SCRIPT_FUNCTION(drawText, []() { scriptText().draw(); }),
};

}  // namespace

const ScriptFunctionList TEXT_FUNCTIONS = makeScriptFunctionList(TEXT_ROWS);
