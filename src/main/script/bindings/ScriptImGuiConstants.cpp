// Tables from the script numbers of Dear ImGui 1.83 to the linked library's names. A
// row names the library's value, so a library that renumbers still maps correctly; the
// test of these tables holds the 1.83 numbers.
#include "script/bindings/ScriptImGuiConstants.h"

#include <imgui.h>

namespace {

// Takes the row count from the array's own type, so a group's count stays right when a member
// table gains or loses rows; it accepts only arrays of ScriptGuiConstant.
template <size_t N> constexpr size_t countOf(const ScriptGuiConstant (&)[N]) {
    return N;
}

// Scripts see only Always under Cond, but findGuiCondition searches ALL_CONDITIONS, so a script
// that passes the plain number 2 still gets the library's Once.
const ScriptGuiConstant CONDITION_MEMBERS[] = {
    {"Always", 1, ImGuiCond_Always},
};

// The StyleVar group shows one member, yet PushStyleVar resolves any number listed in
// ALL_STYLE_VARIABLES.
const ScriptGuiConstant STYLE_VARIABLE_MEMBERS[] = {
    {"WindowRounding", 2, ImGuiStyleVar_WindowRounding},
};

// The WindowFlags object shows five bits; Begin accepts every bit in ALL_WINDOW_FLAGS through
// translateGuiWindowFlags, and only bits outside that table are logged and dropped.
const ScriptGuiConstant WINDOW_FLAG_MEMBERS[] = {
    {"NoSavedSettings", 256, ImGuiWindowFlags_NoSavedSettings}, {"NoTitleBar", 1, ImGuiWindowFlags_NoTitleBar},
    {"NoResize", 2, ImGuiWindowFlags_NoResize},                 {"NoMove", 4, ImGuiWindowFlags_NoMove},
    {"NoCollapse", 32, ImGuiWindowFlags_NoCollapse},
};

// Insert, Space and KeyPadEnter have numbers (9, 12, 15) but no members.
const ScriptGuiConstant KEY_MEMBERS[] = {
    {"Tab", 0, ImGuiKey_Tab},           {"LeftArrow", 1, ImGuiKey_LeftArrow}, {"RightArrow", 2, ImGuiKey_RightArrow},
    {"UpArrow", 3, ImGuiKey_UpArrow},   {"DownArrow", 4, ImGuiKey_DownArrow}, {"PageUp", 5, ImGuiKey_PageUp},
    {"PageDown", 6, ImGuiKey_PageDown}, {"Home", 7, ImGuiKey_Home},           {"End", 8, ImGuiKey_End},
    {"Delete", 10, ImGuiKey_Delete},    {"Backspace", 11, ImGuiKey_Backspace}, {"Enter", 13, ImGuiKey_Enter},
    {"Escape", 14, ImGuiKey_Escape},    {"A", 16, ImGuiKey_A},                {"C", 17, ImGuiKey_C},
    {"V", 18, ImGuiKey_V},              {"X", 19, ImGuiKey_X},                {"Y", 20, ImGuiKey_Y},
    {"Z", 21, ImGuiKey_Z},              {"COUNT", 22, ImGuiKey_COUNT},
};

// installImGuiObject turns each row into an object on ImGui that maps member names to script
// numbers. Cond and SetCond point at one member table, so they always hold the same numbers.
const ScriptGuiConstantGroup GROUPS[] = {
    {"Cond", CONDITION_MEMBERS, countOf(CONDITION_MEMBERS)},
    // The name older scripts use for the same conditions.
    {"SetCond", CONDITION_MEMBERS, countOf(CONDITION_MEMBERS)},
    {"StyleVar", STYLE_VARIABLE_MEMBERS, countOf(STYLE_VARIABLE_MEMBERS)},
    {"WindowFlags", WINDOW_FLAG_MEMBERS, countOf(WINDOW_FLAG_MEMBERS)},
    {"Key", KEY_MEMBERS, countOf(KEY_MEMBERS)},
};

// Every number of each kind in 1.83, listed or not.
const ScriptGuiConstant ALL_CONDITIONS[] = {
    {"None", 0, ImGuiCond_None},
    {"Always", 1, ImGuiCond_Always},
    {"Once", 2, ImGuiCond_Once},
    {"FirstUseEver", 4, ImGuiCond_FirstUseEver},
    {"Appearing", 8, ImGuiCond_Appearing},
};

const ScriptGuiConstant ALL_KEYS[] = {
    {"Tab", 0, ImGuiKey_Tab},
    {"LeftArrow", 1, ImGuiKey_LeftArrow},
    {"RightArrow", 2, ImGuiKey_RightArrow},
    {"UpArrow", 3, ImGuiKey_UpArrow},
    {"DownArrow", 4, ImGuiKey_DownArrow},
    {"PageUp", 5, ImGuiKey_PageUp},
    {"PageDown", 6, ImGuiKey_PageDown},
    {"Home", 7, ImGuiKey_Home},
    {"End", 8, ImGuiKey_End},
    {"Insert", 9, ImGuiKey_Insert},
    {"Delete", 10, ImGuiKey_Delete},
    {"Backspace", 11, ImGuiKey_Backspace},
    {"Space", 12, ImGuiKey_Space},
    {"Enter", 13, ImGuiKey_Enter},
    {"Escape", 14, ImGuiKey_Escape},
    {"KeyPadEnter", 15, ImGuiKey_KeyPadEnter},
    {"A", 16, ImGuiKey_A},
    {"C", 17, ImGuiKey_C},
    {"V", 18, ImGuiKey_V},
    {"X", 19, ImGuiKey_X},
    {"Y", 20, ImGuiKey_Y},
    {"Z", 21, ImGuiKey_Z},
};

// Style variables need a kind next to the library value, because PushStyleVar pushes either a
// float or a vector with the value in both components. A plain ScriptGuiConstant has no place for
// the kind.
struct StyleVariableRow {
    int32_t scriptValue;
    ScriptGuiStyleVariable variable;
};

// These short aliases keep each row of the style table on one line.
constexpr ScriptGuiStyleKind FLOAT = ScriptGuiStyleKind::Float;
constexpr ScriptGuiStyleKind VECTOR = ScriptGuiStyleKind::Vector;

// 1.86 inserted DisabledAlpha after Alpha: from WindowPadding on the numbers differ.
const StyleVariableRow ALL_STYLE_VARIABLES[] = {
    {0, {ImGuiStyleVar_Alpha, FLOAT}},
    {1, {ImGuiStyleVar_WindowPadding, VECTOR}},
    {2, {ImGuiStyleVar_WindowRounding, FLOAT}},
    {3, {ImGuiStyleVar_WindowBorderSize, FLOAT}},
    {4, {ImGuiStyleVar_WindowMinSize, VECTOR}},
    {5, {ImGuiStyleVar_WindowTitleAlign, VECTOR}},
    {6, {ImGuiStyleVar_ChildRounding, FLOAT}},
    {7, {ImGuiStyleVar_ChildBorderSize, FLOAT}},
    {8, {ImGuiStyleVar_PopupRounding, FLOAT}},
    {9, {ImGuiStyleVar_PopupBorderSize, FLOAT}},
    {10, {ImGuiStyleVar_FramePadding, VECTOR}},
    {11, {ImGuiStyleVar_FrameRounding, FLOAT}},
    {12, {ImGuiStyleVar_FrameBorderSize, FLOAT}},
    {13, {ImGuiStyleVar_ItemSpacing, VECTOR}},
    {14, {ImGuiStyleVar_ItemInnerSpacing, VECTOR}},
    {15, {ImGuiStyleVar_IndentSpacing, FLOAT}},
    {16, {ImGuiStyleVar_CellPadding, VECTOR}},
    {17, {ImGuiStyleVar_ScrollbarSize, FLOAT}},
    {18, {ImGuiStyleVar_ScrollbarRounding, FLOAT}},
    {19, {ImGuiStyleVar_GrabMinSize, FLOAT}},
    {20, {ImGuiStyleVar_GrabRounding, FLOAT}},
    {21, {ImGuiStyleVar_TabRounding, FLOAT}},
    {22, {ImGuiStyleVar_ButtonTextAlign, VECTOR}},
    {23, {ImGuiStyleVar_SelectableTextAlign, VECTOR}},
};

// The public window flags of 1.83 (bit 17 was retired before it).
const ScriptGuiConstant ALL_WINDOW_FLAGS[] = {
    {"NoTitleBar", 1 << 0, ImGuiWindowFlags_NoTitleBar},
    {"NoResize", 1 << 1, ImGuiWindowFlags_NoResize},
    {"NoMove", 1 << 2, ImGuiWindowFlags_NoMove},
    {"NoScrollbar", 1 << 3, ImGuiWindowFlags_NoScrollbar},
    {"NoScrollWithMouse", 1 << 4, ImGuiWindowFlags_NoScrollWithMouse},
    {"NoCollapse", 1 << 5, ImGuiWindowFlags_NoCollapse},
    {"AlwaysAutoResize", 1 << 6, ImGuiWindowFlags_AlwaysAutoResize},
    {"NoBackground", 1 << 7, ImGuiWindowFlags_NoBackground},
    {"NoSavedSettings", 1 << 8, ImGuiWindowFlags_NoSavedSettings},
    {"NoMouseInputs", 1 << 9, ImGuiWindowFlags_NoMouseInputs},
    {"MenuBar", 1 << 10, ImGuiWindowFlags_MenuBar},
    {"HorizontalScrollbar", 1 << 11, ImGuiWindowFlags_HorizontalScrollbar},
    {"NoFocusOnAppearing", 1 << 12, ImGuiWindowFlags_NoFocusOnAppearing},
    {"NoBringToFrontOnFocus", 1 << 13, ImGuiWindowFlags_NoBringToFrontOnFocus},
    {"AlwaysVerticalScrollbar", 1 << 14, ImGuiWindowFlags_AlwaysVerticalScrollbar},
    {"AlwaysHorizontalScrollbar", 1 << 15, ImGuiWindowFlags_AlwaysHorizontalScrollbar},
    {"AlwaysUseWindowPadding", 1 << 16, ImGuiWindowFlags_AlwaysUseWindowPadding},
    {"NoNavInputs", 1 << 18, ImGuiWindowFlags_NoNavInputs},
    {"NoNavFocus", 1 << 19, ImGuiWindowFlags_NoNavFocus},
    {"UnsavedDocument", 1 << 20, ImGuiWindowFlags_UnsavedDocument},
};

// Searches the rows in order and stops at the first match. The script value is widened to 64 bits,
// so an out-of-range number is compared as it is and matches no row instead of wrapping onto one.
template <size_t N> bool findIn(const ScriptGuiConstant (&table)[N], int64_t scriptValue, int32_t &libraryValue) {
    for (const ScriptGuiConstant &row : table) {
        if (row.scriptValue == scriptValue) {
            // The output is written only on a match. On a miss it keeps the caller's value, for
            // example the 0 that readCondition sets first.
            libraryValue = row.libraryValue;
            return true;
        }
    }
    return false;
}

}  // namespace

// Returns the static GROUPS array, which lives for the whole run, and passes its row count back
// through count.
const ScriptGuiConstantGroup *getScriptGuiConstantGroups(size_t &count) {
    count = sizeof(GROUPS) / sizeof(GROUPS[0]);
    return GROUPS;
}

bool findGuiCondition(int64_t scriptValue, int32_t &libraryValue) {
    return findIn(ALL_CONDITIONS, scriptValue, libraryValue);
}

bool findGuiKey(int64_t scriptValue, int32_t &libraryValue) {
    return findIn(ALL_KEYS, scriptValue, libraryValue);
}

// Uses the same first-match search as findIn, but over StyleVariableRow, and copies both the
// library value and the kind. On a miss, variable is left as the caller initialised it.
bool findGuiStyleVariable(int64_t scriptValue, ScriptGuiStyleVariable &variable) {
    for (const StyleVariableRow &row : ALL_STYLE_VARIABLES) {
        if (row.scriptValue == scriptValue) {
            variable = row.variable;
            return true;
        }
    }
    return false;
}

// Maps each script bit that has a row to the library's bit. Example: 0x20101 gives
// NoTitleBar|NoSavedSettings, and 0x20000 (bit 17, which has no row) is left in unknownFlags for
// Begin to log.
int32_t translateGuiWindowFlags(uint32_t scriptFlags, uint32_t &unknownFlags) {
    int32_t libraryFlags = 0;
    // Starting from every bit and clearing the matched ones makes unknownFlags exact, including
    // bits that no table mentions.
    unknownFlags = scriptFlags;
    for (const ScriptGuiConstant &flag : ALL_WINDOW_FLAGS) {
        // The row's script value is a single bit, so the AND below tests one flag. Rows never
        // share a bit, so the order of the rows does not change the result.
        uint32_t bit = static_cast<uint32_t>(flag.scriptValue);
        if (scriptFlags & bit) {
            libraryFlags |= flag.libraryValue;
            unknownFlags &= ~bit;
        }
    }
    return libraryFlags;
}
