// The fixed-function emulation for scripts written against legacy OpenGL (matrix
// stack, glBegin/glEnd, glColor, attribute stack) with its global constants, built on
// the engine's matrix stack, renderer colour and state stack, and one immediate-mode mesh.
#pragma once

#include <cstdint>

class ScriptBindingSet;

// Adds the legacy constants to the engine's bindings (the functions are in the
// function lists, see ScriptFunctionTable.h).
void addLegacyBindings(ScriptBindingSet &set);

// The mesh face draw type of an OpenGL primitive value as scripts give it: 0 points,
// 1 lines, 2 line loop, 3 line strip, 5 triangle strip, anything else triangles.
int32_t getMeshFaceDrawTypeOfPrimitive(uint32_t primitive);
