// The object arguments of the WebGL methods; see WebGlObjectArguments.h.
#include "script/webgl/WebGlObjectArguments.h"

#include <cstring>
#include <string>

namespace {

// One row per object argument, so a method with two object arguments, such as attachShader or
// detachShader, has two rows.
struct Row {
    const char *method;
    duk_idx_t index;
    WebGlObjectKind kind;
};

using K = WebGlObjectKind;

// The index is the zero-based script argument. For bindBuffer it is 1 because argument 0 is the
// target, and for framebufferTexture2D it is 3. Names are matched exactly, so a method absent from
// this table gets no object checks.
const Row ROWS[] = {
    {"deleteBuffer", 0, K::Buffer},
    {"isBuffer", 0, K::Buffer},
    {"bindBuffer", 1, K::Buffer},
    {"bindBufferBase", 2, K::Buffer},
    {"bindBufferRange", 2, K::Buffer},
    {"deleteVertexArray", 0, K::VertexArray},
    {"isVertexArray", 0, K::VertexArray},
    {"bindVertexArray", 0, K::VertexArray},
    {"deleteShader", 0, K::Shader},
    {"isShader", 0, K::Shader},
    {"shaderSource", 0, K::Shader},
    {"getShaderSource", 0, K::Shader},
    {"compileShader", 0, K::Shader},
    {"getShaderParameter", 0, K::Shader},
    {"getShaderInfoLog", 0, K::Shader},
    {"deleteProgram", 0, K::Program},
    {"isProgram", 0, K::Program},
    {"attachShader", 0, K::Program},
    {"attachShader", 1, K::Shader},
    {"detachShader", 0, K::Program},
    {"detachShader", 1, K::Shader},
    {"linkProgram", 0, K::Program},
    {"validateProgram", 0, K::Program},
    {"useProgram", 0, K::Program},
    {"getProgramParameter", 0, K::Program},
    {"getProgramInfoLog", 0, K::Program},
    {"bindAttribLocation", 0, K::Program},
    {"getAttribLocation", 0, K::Program},
    {"getFragDataLocation", 0, K::Program},
    {"getUniformLocation", 0, K::Program},
    {"getActiveAttrib", 0, K::Program},
    {"getActiveUniform", 0, K::Program},
    {"getUniformBlockIndex", 0, K::Program},
    {"getActiveUniformBlockName", 0, K::Program},
    {"uniformBlockBinding", 0, K::Program},
    {"deleteTexture", 0, K::Texture},
    {"isTexture", 0, K::Texture},
    {"bindTexture", 1, K::Texture},
    {"deleteSampler", 0, K::Sampler},
    {"isSampler", 0, K::Sampler},
    {"bindSampler", 1, K::Sampler},
    {"samplerParameteri", 0, K::Sampler},
    {"samplerParameterf", 0, K::Sampler},
    {"deleteFramebuffer", 0, K::Framebuffer},
    {"isFramebuffer", 0, K::Framebuffer},
    {"bindFramebuffer", 1, K::Framebuffer},
    {"framebufferTexture2D", 3, K::Texture},
    {"framebufferTextureLayer", 2, K::Texture},
    {"framebufferRenderbuffer", 3, K::Renderbuffer},
    {"deleteRenderbuffer", 0, K::Renderbuffer},
    {"isRenderbuffer", 0, K::Renderbuffer},
    {"bindRenderbuffer", 1, K::Renderbuffer},
    {"deleteQuery", 0, K::Query},
    {"isQuery", 0, K::Query},
    {"beginQuery", 1, K::Query},
    {"getQueryParameter", 0, K::Query},
    {"deleteTransformFeedback", 0, K::TransformFeedback},
    {"isTransformFeedback", 0, K::TransformFeedback},
    {"bindTransformFeedback", 1, K::TransformFeedback},
    {"transformFeedbackVaryings", 0, K::Program},
};

}  // namespace

// Scans every row instead of stopping at the first match, and keeps table order. attachShader
// therefore yields its program (0) before its shader (1), and the check stops at the first of them
// that fails.
std::vector<WebGlObjectArgument> webglObjectArgumentsOf(const char *method) {
    std::vector<WebGlObjectArgument> arguments;
    for (const Row &row : ROWS) {
        if (std::strcmp(row.method, method) == 0) {
            arguments.push_back({row.index, row.kind});
        }
    }
    return arguments;
}

bool webglCheckObjectArguments(duk_context *ctx, const std::vector<WebGlObjectArgument> &arguments,
                               const char *method, duk_ret_t &result) {
    for (const WebGlObjectArgument &argument : arguments) {
        // Methods whose name begins with "delete" tell webglIsLiveObjectArgument that the call
        // destroys the object; the flag is the same for every argument of the call.
        const bool destroys = std::strncmp(method, "delete", 6) == 0;
        if (webglIsLiveObjectArgument(ctx, argument.index, argument.kind, destroys)) {
            continue;
        }
        // Any method starting with "is" answers false instead of being refused; result 1 makes the
        // native function return that pushed boolean.
        if (std::strncmp(method, "is", 2) == 0) {
            duk_push_false(ctx);
            result = 1;
            return false;
        }
        // The warning names the native function, e.g. "duk_webgl_bindBuffer", and counts arguments
        // from one, so bindBuffer's index 1 is reported as argument 2.
        const std::string function = std::string("duk_webgl_") + method;
        webglRefuse(function.c_str(), GL_INVALID_OPERATION, "argument %d is no live %s created by gl",
                    static_cast<int>(argument.index) + 1, webglObjectKindName(argument.kind));
        // Nothing is pushed, so the script sees undefined.
        result = 0;
        return false;
    }
    // Also reached for an empty list, so a method with no object arguments always runs.
    return true;
}
