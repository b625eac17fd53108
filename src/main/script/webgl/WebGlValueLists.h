// The number lists of uniform, vertex-attribute and clear-value methods, read as WebGL
// reads them: a typed array's 32-bit elements, or a plain array's elements converted
// as sequences are (ToNumber for floats, ToInt32 and ToUint32 for integers), with an
// element offset and length checked against the list.
#pragma once

#include "script/webgl/WebGlArguments.h"

#include <vector>

enum class WebGlValueType { Float, Int, Unsigned };

struct WebGlValues {
    const void *data = nullptr;
    size_t count = 0;
    // Plain arrays are converted into here; typed arrays are used in place.
    std::vector<uint32_t> storage;
};

// The values of the argument at `index` from element `offset` on, `length` of them (0
// for all that remain). A value that is neither buffer data nor an array holds none.
// False, with a refusal in the name of `function`, for a negative offset or length,
// or one that reaches past the list's end.
bool webglReadValues(duk_context *ctx, duk_idx_t index, WebGlValueType type, int64_t offset, int64_t length,
                     const char *function, WebGlValues &values);
