// The enumeration numbers that scripts give to the ImGui object. Scripts were written
// against Dear ImGui 1.83; the library linked may number some values differently (1.86
// inserted a style variable), so every script number goes through these tables to the
// library's own value, and numbers no table knows are refused by the bindings.
#pragma once

#include <cstddef>
#include <cstdint>

struct ScriptGuiConstant {
    const char *name;
    // The number scripts use (Dear ImGui 1.83).
    int32_t scriptValue;
    // The linked library's value of the same name.
    int32_t libraryValue;
};

// One constant group of the script object `ImGui` (`ImGui.Key` and so on): the members
// scripts see, in the order they are defined.
struct ScriptGuiConstantGroup {
    const char *name;
    const ScriptGuiConstant *members;
    size_t count;
};

// The five groups, in definition order.
const ScriptGuiConstantGroup *getScriptGuiConstantGroups(size_t &count);

enum class ScriptGuiStyleKind { Float, Vector };

struct ScriptGuiStyleVariable {
    int32_t libraryValue;
    ScriptGuiStyleKind kind;
};

// Translations of every script number of a kind, also those the groups do not list
// (a script may pass the number itself). False when the number names nothing.
bool findGuiCondition(int64_t scriptValue, int32_t &libraryValue);
bool findGuiKey(int64_t scriptValue, int32_t &libraryValue);
bool findGuiStyleVariable(int64_t scriptValue, ScriptGuiStyleVariable &variable);
// The library's flags for the public window flags among `scriptFlags`; the bits left
// over (the library's internal flags such as child window or popup, which break its
// state when set by hand, and unused bits) go to `unknownFlags`.
int32_t translateGuiWindowFlags(uint32_t scriptFlags, uint32_t &unknownFlags);
