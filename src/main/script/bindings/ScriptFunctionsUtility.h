// The utility group of global script functions: interpolation curves and random
// numbers, scene time and loading progress, playlist, window, canvas and clear colour,
// GL error checks, device lists, script error flags, logging and script evaluation.
// Each theme keeps its rows in its own file; addUtilityFunctions adds them all.
#pragma once

#include "script/bindings/ScriptBindings.h"

// interpolateLinear, interpolateSmoothStep, interpolateSmootherStep, interpolate, random.
void addUtilityMathFunctions(ScriptBindingSet &set);
// Scene time, loading progress, playlist, window, canvas, clear colour, GL errors and
// the display-mode and audio-device lists.
void addUtilityDemoFunctions(ScriptBindingSet &set);
// Script error flags, the logger and evalFile.
void addUtilityDiagnosticFunctions(ScriptBindingSet &set);

inline void addUtilityFunctions(ScriptBindingSet &set) {
    addUtilityMathFunctions(set);
    addUtilityDemoFunctions(set);
    addUtilityDiagnosticFunctions(set);
}
