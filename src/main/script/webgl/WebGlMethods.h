// The method tables of WebGL2RenderingContext, one per group and file. Each row is a
// method name, its native function (duk_webgl_ + name) and its argument count; methods
// that pass their arguments straight to GL are WEBGL_METHOD rows (WebGlArguments.h).
// WebGlContext.cpp puts the groups on the prototype in the order listed there.
#pragma once

#include "script/bindings/ScriptBindings.h"

#include <cstddef>

struct WebGlMethodGroup {
    const ScriptFunctionRow *rows;
    size_t count;
    // False only for the context-level methods, which call no GL function.
    bool needsContext;
};

template <size_t N> constexpr WebGlMethodGroup makeWebGlMethodGroup(const ScriptFunctionRow (&rows)[N],
                                                                     bool needsContext = true) {
    return {rows, N, needsContext};
}

// getContextAttributes, isContextLost, getSupportedExtensions, getExtension (WebGlContext.cpp).
extern const WebGlMethodGroup WEBGL_CONTEXT_LEVEL_METHODS;
// getError, getParameter, finish, flush (WebGlParameterMethods.cpp).
extern const WebGlMethodGroup WEBGL_ERROR_AND_PARAMETER_METHODS;
// Fixed-function state (WebGlStateMethods.cpp).
extern const WebGlMethodGroup WEBGL_STATE_METHODS;
// Buffers, then vertex arrays and attributes (WebGlBufferMethods.cpp).
extern const WebGlMethodGroup WEBGL_BUFFER_METHODS;
extern const WebGlMethodGroup WEBGL_VERTEX_METHODS;
// Shaders and programs (WebGlProgramMethods.cpp).
extern const WebGlMethodGroup WEBGL_PROGRAM_METHODS;
// Uniforms (WebGlUniformMethods.cpp).
extern const WebGlMethodGroup WEBGL_UNIFORM_METHODS;
// Textures, then samplers (WebGlTextureMethods.cpp).
extern const WebGlMethodGroup WEBGL_TEXTURE_METHODS;
extern const WebGlMethodGroup WEBGL_SAMPLER_METHODS;
// Framebuffers, renderbuffers and reading back (WebGlFramebufferMethods.cpp).
extern const WebGlMethodGroup WEBGL_FRAMEBUFFER_METHODS;
// Drawing, queries, sync objects and transform feedback (WebGlDrawMethods.cpp).
extern const WebGlMethodGroup WEBGL_DRAW_METHODS;
extern const WebGlMethodGroup WEBGL_QUERY_METHODS;
extern const WebGlMethodGroup WEBGL_SYNC_METHODS;
extern const WebGlMethodGroup WEBGL_TRANSFORM_FEEDBACK_METHODS;
