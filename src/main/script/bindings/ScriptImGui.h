// The script object `ImGui`: a small part of Dear ImGui for scripts that draw inside a
// GUI frame of the engine (the start menu), with its constant groups. Depends on the
// current Dear ImGui context; the tables of script numbers are ScriptImGuiConstants.h.
#pragma once

#include <cstdint>

class ScriptBindingSet;

// Puts the object `ImGui` on the global object, before the global functions.
void addImGuiBindings(ScriptBindingSet &set);

// The most bytes an `ImGui.InputText` field holds; a larger "size" is cut to it.
constexpr uint32_t SCRIPT_GUI_MAX_INPUT_TEXT_SIZE = 1u << 20;
