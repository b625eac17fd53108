// The WebGL2RenderingContext constants, generated from the GL headers by
// scripts/generate-webgl-constants.py into WebGlConstantTable.cpp.
#pragma once

#include "script/bindings/ScriptBindings.h"

#include <cstddef>

extern const ScriptConstantRow WEBGL_CONSTANTS[];
extern const size_t WEBGL_CONSTANT_COUNT;
