// Which arguments of which methods are GL objects, and of what kind. The method
// dispatch checks them before a method runs, so no method hands GL a name that the
// script did not get from `gl` or has deleted since.
#pragma once

#include "script/webgl/WebGlArguments.h"

#include <vector>

struct WebGlObjectArgument {
    duk_idx_t index;
    WebGlObjectKind kind;
};

// The object arguments of `method` (empty for a method that takes none).
std::vector<WebGlObjectArgument> webglObjectArgumentsOf(const char *method);

// True when every object argument is acceptable (webglIsLiveObjectArgument). Otherwise
// the method must not run: an "is" method answers false, as asking about any value is
// legitimate; any other method is refused with a warning in the method's name and
// returns undefined. `result` is what the native function returns then.
bool webglCheckObjectArguments(duk_context *ctx, const std::vector<WebGlObjectArgument> &arguments,
                               const char *method, duk_ret_t &result);
