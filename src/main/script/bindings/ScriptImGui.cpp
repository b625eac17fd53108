// The `ImGui` script object: constant groups and 20 functions over the current Dear
// ImGui context. The library asserts (and so ends the process) on calls outside a
// frame, unbalanced End/Pop calls, unknown enumeration values and items with an empty
// label; a script mistake must not end a demo, so each binding checks what the library
// would assert on, logs the refusal in its own name and returns its none result. The
// frame is checked after the arguments are read: reading may run a script's toString,
// which may end the frame.
//
// Sections: frame and stack checks; value boxes; the functions; installation.
#include "script/bindings/ScriptImGui.h"

#include "Logger.h"
#include "script/bindings/ScriptArguments.h"
#include "script/bindings/ScriptBindings.h"
#include "script/bindings/ScriptImGuiConstants.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <cfloat>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// ---- Frame and stack checks ------------------------------------------------------

#define GUI_LOG(function, level, ...) logger(__FILE__, (function), __LINE__, (level), __VA_ARGS__)

// True inside an open frame of the current context (between NewFrame and Render).
bool isGuiFrameOpen(const char *function) {
    ImGuiContext *context = ImGui::GetCurrentContext();
    if (!context) {
        GUI_LOG(function, LOG_LEVEL_ERROR, "No GUI context exists, call ignored");
        return false;
    }
    if (!context->WithinFrameScope || !context->CurrentWindow) {
        GUI_LOG(function, LOG_LEVEL_ERROR, "No GUI frame is open, call ignored");
        return false;
    }
    return true;
}

// The library's recovery routines report what they closed through this.
void logRecovery(void *function, const char *format, ...) {
    char text[512];
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(text, sizeof(text), format, arguments);
    va_end(arguments);
    GUI_LOG(static_cast<const char *>(function), LOG_LEVEL_WARNING, "%s", text);
}

void *asUserData(const char *function) {
    return const_cast<char *>(function);
}

// The library works in single precision: a larger number would be infinite there.
bool isFiniteArgument(double value, const char *what, const char *function) {
    if (!std::isfinite(value) || std::fabs(value) > FLT_MAX) {
        GUI_LOG(function, LOG_LEVEL_ERROR, "The %s is not a finite number (in single precision), call ignored", what);
        return false;
    }
    return true;
}

// A label or title: the text of a string argument, else empty.
std::string readLabel(duk_context *ctx, duk_idx_t index) {
    const char *text = readText(ctx, index);
    return text ? std::string(text) : std::string();
}

// An item's ID comes from its label on the window's ID stack; an empty label hashes
// to the window's own ID, which the library asserts on. Inside an open frame only.
bool hasOwnId(const std::string &label, const char *function) {
    ImGuiWindow *window = ImGui::GetCurrentWindow();
    if (window->GetIDNoKeepAlive(label.c_str()) == window->ID) {
        GUI_LOG(function, LOG_LEVEL_ERROR,
                "The label is empty, so the item would have no ID of its own, call ignored "
                "(a label such as \"##name\" shows no text)");
        return false;
    }
    return true;
}

// ---- Value boxes -----------------------------------------------------------------

bool isValueBox(duk_context *ctx, duk_idx_t index, const char *function) {
    if (!duk_is_object(ctx, index)) {
        GUI_LOG(function, LOG_LEVEL_ERROR, "Argument %d is not a value object, call ignored", static_cast<int>(index));
        return false;
    }
    return true;
}

// Pushes property `key` of the box at `index` (the box is an object).
void pushBoxValue(duk_context *ctx, duk_idx_t index, const char *key) {
    duk_get_prop_string(ctx, index, key);
}

// Writes the value on top of the stack into property "v" of the box at `index`.
void putBoxValue(duk_context *ctx, duk_idx_t index) {
    duk_put_prop_string(ctx, index, "v");
}

// {x, y} read with ToNumber into a single-precision vector.
bool readVector(duk_context *ctx, duk_idx_t index, const char *function, ImVec2 &vector) {
    if (!isValueBox(ctx, index, function)) {
        return false;
    }
    pushBoxValue(ctx, index, "x");
    double x = coerceNumber(ctx, -1);
    pushBoxValue(ctx, index, "y");
    double y = coerceNumber(ctx, -1);
    duk_pop_2(ctx);
    if (!isFiniteArgument(x, "x", function) || !isFiniteArgument(y, "y", function)) {
        return false;
    }
    vector = ImVec2(static_cast<float>(x), static_cast<float>(y));
    return true;
}

bool readCondition(duk_context *ctx, duk_idx_t index, const char *function, ImGuiCond &condition) {
    uint32_t scriptValue = readUnsigned(ctx, index);
    if (!findGuiCondition(scriptValue, condition)) {
        GUI_LOG(function, LOG_LEVEL_ERROR, "Unknown condition %u, call ignored", scriptValue);
        return false;
    }
    return true;
}

// The longest start of `text` (at most `limit` bytes) that does not end inside a UTF-8
// sequence, so a cut field never shows half a character.
size_t cutAtCharacter(const char *text, size_t length, size_t limit) {
    if (length <= limit) {
        return length;
    }
    size_t cut = limit;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) {
        cut--;
    }
    return cut;
}

// ---- The functions ----------------------------------------------------------------

duk_ret_t duk_ImGui_SetNextWindowPos(duk_context *ctx) {
    ImVec2 position;
    ImGuiCond condition = 0;
    if (readVector(ctx, 0, __func__, position) && readCondition(ctx, 1, __func__, condition) &&
        isGuiFrameOpen(__func__)) {
        ImGui::SetNextWindowPos(position, condition, ImVec2(0.0f, 0.0f));
    }
    return 0;
}

duk_ret_t duk_ImGui_SetNextWindowSize(duk_context *ctx) {
    ImVec2 size;
    ImGuiCond condition = 0;
    if (readVector(ctx, 0, __func__, size) && readCondition(ctx, 1, __func__, condition) && isGuiFrameOpen(__func__)) {
        ImGui::SetNextWindowSize(size, condition);
    }
    return 0;
}

duk_ret_t duk_ImGui_PushItemWidth(duk_context *ctx) {
    double width = readNumber(ctx, 0);
    if (isGuiFrameOpen(__func__) && isFiniteArgument(width, "width", __func__)) {
        ImGui::PushItemWidth(static_cast<float>(width));
    }
    return 0;
}

duk_ret_t duk_ImGui_PopItemWidth(duk_context *) {
    if (!isGuiFrameOpen(__func__)) {
        return 0;
    }
    if (ImGui::GetCurrentWindow()->DC.ItemWidthStack.Size == 0) {
        GUI_LOG(__func__, LOG_LEVEL_ERROR, "No item width was pushed in this window, call ignored");
        return 0;
    }
    ImGui::PopItemWidth();
    return 0;
}

duk_ret_t duk_ImGui_BeginGroup(duk_context *) {
    if (isGuiFrameOpen(__func__)) {
        ImGui::BeginGroup();
    }
    return 0;
}

duk_ret_t duk_ImGui_EndGroup(duk_context *) {
    if (!isGuiFrameOpen(__func__)) {
        return 0;
    }
    ImGuiContext &context = *ImGui::GetCurrentContext();
    if (context.GroupStack.Size == 0 || context.GroupStack.back().WindowID != context.CurrentWindow->ID) {
        GUI_LOG(__func__, LOG_LEVEL_ERROR, "No group was begun in this window, call ignored");
        return 0;
    }
    ImGui::EndGroup();
    return 0;
}

duk_ret_t duk_ImGui_Separator(duk_context *) {
    if (isGuiFrameOpen(__func__)) {
        ImGui::Separator();
    }
    return 0;
}

duk_ret_t duk_ImGui_PushStyleVar(duk_context *ctx) {
    int32_t scriptValue = readInteger(ctx, 0);
    double value = readNumber(ctx, 1);
    if (!isGuiFrameOpen(__func__) || !isFiniteArgument(value, "value", __func__)) {
        return 0;
    }
    ScriptGuiStyleVariable variable{};
    if (!findGuiStyleVariable(scriptValue, variable)) {
        GUI_LOG(__func__, LOG_LEVEL_ERROR, "Unknown style variable %d, call ignored", scriptValue);
        return 0;
    }
    // Style values are sizes in pixels and ratios. The library turns some into whole
    // numbers (a window rounding of 1e12 makes it index past a table and crash).
    if (std::fabs(value) > SCRIPT_GUI_MAX_STYLE_VALUE) {
        GUI_LOG(__func__, LOG_LEVEL_ERROR, "Style value %g is beyond %g, call ignored", value,
                SCRIPT_GUI_MAX_STYLE_VALUE);
        return 0;
    }
    float single = static_cast<float>(value);
    // A two-component variable takes the value for both, so every push has its pop.
    if (variable.kind == ScriptGuiStyleKind::Vector) {
        ImGui::PushStyleVar(variable.libraryValue, ImVec2(single, single));
    } else {
        ImGui::PushStyleVar(variable.libraryValue, single);
    }
    return 0;
}

duk_ret_t duk_ImGui_SetWindowFontScale(duk_context *ctx) {
    double scale = readNumber(ctx, 0);
    if (!isGuiFrameOpen(__func__) || !isFiniteArgument(scale, "scale", __func__)) {
        return 0;
    }
    if (scale <= 0.0) {
        GUI_LOG(__func__, LOG_LEVEL_ERROR, "Font scale %g is not positive, call ignored", scale);
        return 0;
    }
    ImGui::SetWindowFontScale(static_cast<float>(scale));
    return 0;
}

duk_ret_t duk_ImGui_Button(duk_context *ctx) {
    std::string label = readLabel(ctx, 0);
    duk_push_boolean(ctx, isGuiFrameOpen(__func__) && hasOwnId(label, __func__) && ImGui::Button(label.c_str()));
    return 1;
}

duk_ret_t duk_ImGui_InputText(duk_context *ctx) {
    if (!isValueBox(ctx, 1, __func__)) {
        return 0;
    }
    std::string label = readLabel(ctx, 0);
    pushBoxValue(ctx, 1, "v");
    duk_size_t length = 0;
    const char *text = duk_to_lstring(ctx, -1, &length);
    pushBoxValue(ctx, 1, "size");
    uint32_t size = coerceUnsigned(ctx, -1);
    if (size > SCRIPT_GUI_MAX_INPUT_TEXT_SIZE) {
        GUI_LOG(__func__, LOG_LEVEL_WARNING, "Text size %u is cut to %u", size, SCRIPT_GUI_MAX_INPUT_TEXT_SIZE);
        size = SCRIPT_GUI_MAX_INPUT_TEXT_SIZE;
    }
    std::vector<char> buffer(static_cast<size_t>(size) + 1, '\0');
    size_t kept = cutAtCharacter(text, static_cast<size_t>(length), size);
    std::copy(text, text + kept, buffer.begin());
    duk_pop_2(ctx);
    if (!isGuiFrameOpen(__func__) || !hasOwnId(label, __func__)) {
        return 0;
    }
    ImGui::InputText(label.c_str(), buffer.data(), buffer.size(), ImGuiInputTextFlags_None);
    duk_push_string(ctx, buffer.data());
    putBoxValue(ctx, 1);
    return 0;
}

duk_ret_t duk_ImGui_Checkbox(duk_context *ctx) {
    if (!isValueBox(ctx, 1, __func__)) {
        return 0;
    }
    std::string label = readLabel(ctx, 0);
    pushBoxValue(ctx, 1, "v");
    bool value = duk_to_boolean(ctx, -1) != 0;
    duk_pop(ctx);
    if (!isGuiFrameOpen(__func__) || !hasOwnId(label, __func__)) {
        return 0;
    }
    ImGui::Checkbox(label.c_str(), &value);
    duk_push_boolean(ctx, value);
    putBoxValue(ctx, 1);
    return 0;
}

duk_ret_t duk_ImGui_Begin(duk_context *ctx) {
    std::string title = readLabel(ctx, 0);
    if (title.empty()) {
        title = "window";
    }
    uint32_t unknownFlags = 0;
    ImGuiWindowFlags flags = translateGuiWindowFlags(static_cast<uint32_t>(readInteger(ctx, 2)), unknownFlags);
    if (unknownFlags != 0) {
        GUI_LOG(__func__, LOG_LEVEL_WARNING, "Window flags 0x%x are not for scripts and are left out", unknownFlags);
    }
    // Without an open box the window simply has no close button: the window is begun
    // either way, so the script's matching End stays matched.
    if (!duk_is_object(ctx, 1)) {
        if (isGuiFrameOpen(__func__)) {
            ImGui::Begin(title.c_str(), nullptr, flags);
        }
        return 0;
    }
    pushBoxValue(ctx, 1, "v");
    bool open = duk_to_boolean(ctx, -1) != 0;
    duk_pop(ctx);
    if (!isGuiFrameOpen(__func__)) {
        return 0;
    }
    ImGui::Begin(title.c_str(), &open, flags);
    duk_push_boolean(ctx, open);
    putBoxValue(ctx, 1);
    return 0;
}

duk_ret_t duk_ImGui_Combo(duk_context *ctx) {
    if (!isValueBox(ctx, 1, __func__)) {
        return 0;
    }
    std::string label = readLabel(ctx, 0);
    pushBoxValue(ctx, 1, "v");
    int selection = coerceInteger(ctx, -1);
    duk_pop(ctx);
    // The library reads entries up to an empty one: the copy always ends in two NULs
    // (its own and the string's terminator), whether or not the script wrote the last.
    std::string items;
    duk_size_t length = 0;
    const char *text = duk_is_string(ctx, 2) ? duk_get_lstring(ctx, 2, &length) : nullptr;
    if (text) {
        items.assign(text, length);
    }
    items.push_back('\0');
    if (!isGuiFrameOpen(__func__) || !hasOwnId(label, __func__)) {
        return 0;
    }
    ImGui::Combo(label.c_str(), &selection, items.c_str(), -1);
    duk_push_int(ctx, selection);
    putBoxValue(ctx, 1);
    return 0;
}

duk_ret_t duk_ImGui_GetKeyIndex(duk_context *ctx) {
    int32_t key = readInteger(ctx, 0);
    int32_t libraryKey = 0;
    int index = -1;
    if (isGuiFrameOpen(__func__)) {
        if (findGuiKey(key, libraryKey)) {
            index = ImGui::GetKeyIndex(libraryKey);
        } else {
            GUI_LOG(__func__, LOG_LEVEL_ERROR, "Unknown key %d", key);
        }
    }
    // -1 is the library's own "no key": IsKeyPressed reads it as not pressed.
    duk_push_int(ctx, index);
    return 1;
}

duk_ret_t duk_ImGui_IsKeyPressed(duk_context *ctx) {
    int32_t index = readInteger(ctx, 0);
    bool repeat = readBoolean(ctx, 1);
    bool pressed = false;
    if (isGuiFrameOpen(__func__) && index >= 0) {
        if (index < static_cast<int32_t>(IM_ARRAYSIZE(ImGui::GetIO().KeysDown))) {
            pressed = ImGui::IsKeyPressed(index, repeat);
        } else {
            GUI_LOG(__func__, LOG_LEVEL_ERROR, "Key index %d is out of range", index);
        }
    }
    duk_push_boolean(ctx, pressed);
    return 1;
}

duk_ret_t duk_ImGui_SameLine(duk_context *) {
    if (isGuiFrameOpen(__func__)) {
        ImGui::SameLine();
    }
    return 0;
}

duk_ret_t duk_ImGui_End(duk_context *) {
    if (!isGuiFrameOpen(__func__)) {
        return 0;
    }
    // The first window of the stack is the library's implicit one, which only it ends.
    if (ImGui::GetCurrentContext()->CurrentWindowStack.Size <= 1) {
        GUI_LOG(__func__, LOG_LEVEL_ERROR, "No window was begun, call ignored");
        return 0;
    }
    // Groups and style variables left open inside the window would trip the library's
    // balance check in End: they are closed first, with a warning each.
    ImGui::ErrorCheckEndWindowRecover(logRecovery, asUserData(__func__));
    ImGui::End();
    return 0;
}

duk_ret_t duk_ImGui_PopStyleVar(duk_context *) {
    if (!isGuiFrameOpen(__func__)) {
        return 0;
    }
    if (ImGui::GetCurrentContext()->StyleVarStack.Size == 0) {
        GUI_LOG(__func__, LOG_LEVEL_ERROR, "No style variable was pushed, call ignored");
        return 0;
    }
    ImGui::PopStyleVar(1);
    return 0;
}

duk_ret_t duk_ImGui_Render(duk_context *) {
    if (!isGuiFrameOpen(__func__)) {
        return 0;
    }
    // Windows, groups and style variables a script left open (a script error halfway
    // through the frame) are closed so the frame still ends and draws.
    ImGui::ErrorCheckEndFrameRecover(logRecovery, asUserData(__func__));
    ImGui::Render();
    return 0;
}

const ScriptFunctionRow FUNCTIONS[] = {
    {"SetNextWindowPos", duk_ImGui_SetNextWindowPos, 2},
    {"SetNextWindowSize", duk_ImGui_SetNextWindowSize, 2},
    {"PushItemWidth", duk_ImGui_PushItemWidth, 1},
    {"PopItemWidth", duk_ImGui_PopItemWidth, 0},
    {"BeginGroup", duk_ImGui_BeginGroup, 0},
    {"EndGroup", duk_ImGui_EndGroup, 0},
    {"Separator", duk_ImGui_Separator, 0},
    {"PushStyleVar", duk_ImGui_PushStyleVar, 2},
    {"SetWindowFontScale", duk_ImGui_SetWindowFontScale, 1},
    {"Button", duk_ImGui_Button, 1},
    {"InputText", duk_ImGui_InputText, 2},
    {"Checkbox", duk_ImGui_Checkbox, 2},
    {"Begin", duk_ImGui_Begin, 3},
    {"Combo", duk_ImGui_Combo, 3},
    {"GetKeyIndex", duk_ImGui_GetKeyIndex, 1},
    {"IsKeyPressed", duk_ImGui_IsKeyPressed, 2},
    {"SameLine", duk_ImGui_SameLine, 0},
    {"End", duk_ImGui_End, 0},
    {"PopStyleVar", duk_ImGui_PopStyleVar, 0},
    {"Render", duk_ImGui_Render, 0},
};

// ---- Installation -----------------------------------------------------------------

// Runs with the global object on top of the stack.
void installImGuiObject(duk_context *ctx) {
    duk_push_object(ctx);
    size_t groupCount = 0;
    const ScriptGuiConstantGroup *groups = getScriptGuiConstantGroups(groupCount);
    for (size_t g = 0; g < groupCount; g++) {
        duk_push_object(ctx);
        for (size_t m = 0; m < groups[g].count; m++) {
            duk_push_int(ctx, groups[g].members[m].scriptValue);
            duk_put_prop_string(ctx, -2, groups[g].members[m].name);
        }
        duk_put_prop_string(ctx, -2, groups[g].name);
    }
    putFunctionRows(ctx, -1, FUNCTIONS, sizeof(FUNCTIONS) / sizeof(FUNCTIONS[0]));
    duk_put_prop_string(ctx, -2, "ImGui");
}

}  // namespace

bool finishScriptGuiFrame() {
    ImGuiContext *context = ImGui::GetCurrentContext();
    if (!context) {
        return false;
    }
    if (context->WithinFrameScope) {
        LOG_WARNING("The script left its GUI frame open, ending it");
        ImGui::ErrorCheckEndFrameRecover(logRecovery, asUserData(__func__));
        ImGui::Render();
    }
    return context->FrameCountRendered == context->FrameCount && context->FrameCount > 0;
}

void addImGuiBindings(ScriptBindingSet &set) {
    set.addGlobalObjectInstaller(installImGuiObject);
}
