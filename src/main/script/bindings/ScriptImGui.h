// The script object `ImGui`: a small part of Dear ImGui for scripts that draw inside a
// GUI frame of the engine (the start menu), with its constant groups. Depends on the
// current Dear ImGui context; the tables of script numbers are ScriptImGuiConstants.h.
#pragma once

#include <cstdint>

class ScriptBindingSet;

// Puts the object `ImGui` on the global object, before the global functions.
void addImGuiBindings(ScriptBindingSet &set);

// For the native side that runs a script's GUI frame (the start menu): after the
// script's code, ends the frame the script left open (closing its unbalanced windows,
// groups and style variables with a warning each) and builds the frame's draw data, so
// the next new frame and the drawing never meet an unfinished frame. True when the
// current frame has draw data, whether the script or this call built it.
bool finishScriptGuiFrame();

// The largest magnitude `ImGui.PushStyleVar` takes; a style value beyond it is refused.
constexpr double SCRIPT_GUI_MAX_STYLE_VALUE = 1e6;

// The most bytes an `ImGui.InputText` field holds; a larger "size" is cut to it.
constexpr uint32_t SCRIPT_GUI_MAX_INPUT_TEXT_SIZE = 1u << 20;
