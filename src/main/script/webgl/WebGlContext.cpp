// The WebGL2RenderingContext constructor and prototype, the four context-level methods
// and the one entry through which every method is called. Every method runs as
// callWebGlMethod with its index as the function's magic number, so one check keeps
// GL calls out while the renderer has no context (libepoxy aborts the process when it
// must resolve an entry point without one), and one more keeps out GL objects the
// script did not get from `gl`.
#include "script/webgl/WebGlContext.h"

#include "graphics/GraphicsOpenGl.h"
#include "graphics/OpenGlState.h"
#include "script/bindings/ScriptBindings.h"
#include "script/webgl/WebGlArguments.h"
#include "script/webgl/WebGlBufferRecords.h"
#include "script/webgl/WebGlConstants.h"
#include "script/webgl/WebGlDefaultTargets.h"
#include "script/webgl/WebGlMethods.h"
#include "script/webgl/WebGlObjectArguments.h"
#include "script/webgl/WebGlVertexRecords.h"

#include <string>
#include <vector>

namespace {

// The groups in the order their methods are put on the prototype.
const WebGlMethodGroup *const METHOD_GROUPS[] = {
    &WEBGL_CONTEXT_LEVEL_METHODS, &WEBGL_ERROR_AND_PARAMETER_METHODS,
    &WEBGL_STATE_METHODS,         &WEBGL_BUFFER_METHODS,
    &WEBGL_VERTEX_METHODS,        &WEBGL_PROGRAM_METHODS,
    &WEBGL_UNIFORM_METHODS,       &WEBGL_TEXTURE_METHODS,
    &WEBGL_SAMPLER_METHODS,       &WEBGL_FRAMEBUFFER_METHODS,
    &WEBGL_DRAW_METHODS,          &WEBGL_QUERY_METHODS,
    &WEBGL_SYNC_METHODS,          &WEBGL_TRANSFORM_FEEDBACK_METHODS,
};

struct WebGlMethod {
    const ScriptFunctionRow *row;
    bool needsContext;
    std::vector<WebGlObjectArgument> objects;
};

std::vector<WebGlMethod> collectMethods() {
    std::vector<WebGlMethod> methods;
    for (const WebGlMethodGroup *group : METHOD_GROUPS) {
        for (size_t i = 0; i < group->count; i++) {
            methods.push_back(
                {&group->rows[i], group->needsContext, webglObjectArgumentsOf(group->rows[i].name)});
        }
    }
    return methods;
}

const std::vector<WebGlMethod> &getMethods() {
    static const std::vector<WebGlMethod> methods = collectMethods();
    return methods;
}

// Read on every call, so looked up once instead of through the guarded getter.
const WebGlMethod *const METHOD_TABLE = getMethods().data();

duk_ret_t callWebGlMethod(duk_context *ctx) {
    const WebGlMethod &method = METHOD_TABLE[duk_get_current_magic(ctx)];
    if (method.needsContext && !GraphicsOpenGl::getInstance().isRunning()) {
        std::string function = std::string("duk_webgl_") + method.row->name;
        webglRefuse(function.c_str(), GL_INVALID_OPERATION, "no OpenGL context");
        return 0;
    }
    if (!method.objects.empty()) {
        duk_ret_t refused = 0;
        if (!webglCheckObjectArguments(ctx, method.objects, method.row->name, refused)) {
            return refused;
        }
    }
    return method.row->function(ctx);
}

duk_ret_t webglConstructor(duk_context *ctx) {
    if (!duk_is_constructor_call(ctx)) {
        return duk_type_error(ctx, "WebGL2RenderingContext constructor requires 'new'");
    }
    return 0;
}

// Bits of one attachment of the bound draw framebuffer; 0 when nothing is attached
// (asking a size of nothing would leave a GL error behind).
GLint attachmentBits(GLenum attachment, GLenum pname) {
    GLint type = GL_NONE;
    glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE,
                                          &type);
    if (type == GL_NONE) {
        return 0;
    }
    GLint bits = 0;
    glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, attachment, pname, &bits);
    return bits;
}

struct CanvasFormat {
    bool alpha;
    bool depth;
    bool stencil;
    bool antialias;
};

// What the canvas scripts draw into has: the demo's framebuffer, or the window.
CanvasFormat readCanvasFormat() {
    GLint previous = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previous);
    const GLuint canvas = webglDemoFramebuffer();
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, canvas);
    GLenum color = GL_COLOR_ATTACHMENT0;
    GLenum depth = GL_DEPTH_ATTACHMENT;
    GLenum stencil = GL_STENCIL_ATTACHMENT;
    if (canvas == 0) {
        GLboolean doubleBuffered = GL_FALSE;
        glGetBooleanv(GL_DOUBLEBUFFER, &doubleBuffered);
        color = doubleBuffered == GL_TRUE ? GL_BACK_LEFT : GL_FRONT_LEFT;
        depth = GL_DEPTH;
        stencil = GL_STENCIL;
    }
    GLint samples = 0;
    glGetIntegerv(GL_SAMPLES, &samples);
    const CanvasFormat format{attachmentBits(color, GL_FRAMEBUFFER_ATTACHMENT_ALPHA_SIZE) > 0,
                              attachmentBits(depth, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE) > 0,
                              attachmentBits(stencil, GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE) > 0, samples > 0};
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(previous));
    return format;
}

void putFlag(duk_context *ctx, const char *name, bool value) {
    duk_push_boolean(ctx, value);
    duk_put_prop_string(ctx, -2, name);
}

// The canvas as it is; null without a GL context, when there is no canvas to describe
// (WebGL answers null for a context it has lost). The engine lays the canvas over the
// window with straight alpha blending, so its colours are not premultiplied.
duk_ret_t duk_webgl_getContextAttributes(duk_context *ctx) {
    if (!GraphicsOpenGl::getInstance().isRunning()) {
        duk_push_null(ctx);
        return 1;
    }
    const CanvasFormat canvas = readCanvasFormat();
    duk_push_object(ctx);
    putFlag(ctx, "alpha", canvas.alpha);
    putFlag(ctx, "depth", canvas.depth);
    putFlag(ctx, "stencil", canvas.stencil);
    putFlag(ctx, "antialias", canvas.antialias);
    putFlag(ctx, "premultipliedAlpha", false);
    putFlag(ctx, "preserveDrawingBuffer", false);
    duk_push_string(ctx, "default");
    duk_put_prop_string(ctx, -2, "powerPreference");
    putFlag(ctx, "failIfMajorPerformanceCaveat", false);
    return 1;
}

duk_ret_t duk_webgl_isContextLost(duk_context *ctx) {
    duk_push_false(ctx);
    return 1;
}

duk_ret_t duk_webgl_getSupportedExtensions(duk_context *ctx) {
    duk_push_array(ctx);
    return 1;
}

duk_ret_t duk_webgl_getExtension(duk_context *ctx) {
    duk_push_null(ctx);
    return 1;
}

const ScriptFunctionRow CONTEXT_LEVEL_ROWS[] = {
    {"getContextAttributes", duk_webgl_getContextAttributes, 0},
    {"isContextLost", duk_webgl_isContextLost, 0},
    {"getSupportedExtensions", duk_webgl_getSupportedExtensions, 0},
    {"getExtension", duk_webgl_getExtension, 1},
};

}  // namespace

const WebGlMethodGroup WEBGL_CONTEXT_LEVEL_METHODS = makeWebGlMethodGroup(CONTEXT_LEVEL_ROWS, false);

void registerWebGl2RenderingContext(duk_context *ctx) {
    webglForgetWrappers();
    webglForgetErrors();
    webglForgetDefaultVertexArray();
    webglForgetBuffers();
    webglForgetVertexRecords();
    // A framebuffer the script deletes inside a saved-state bracket comes back from it as
    // null, the same as one deleted outside.
    setDeletedFramebufferFallback(webglDemoFramebuffer);
    duk_push_c_function(ctx, webglConstructor, 0);
    duk_push_object(ctx);
    for (size_t i = 0; i < WEBGL_CONSTANT_COUNT; i++) {
        duk_push_uint(ctx, WEBGL_CONSTANTS[i].value);
        duk_put_prop_string(ctx, -2, WEBGL_CONSTANTS[i].name);
    }
    const std::vector<WebGlMethod> &methods = getMethods();
    for (size_t i = 0; i < methods.size(); i++) {
        duk_push_c_function(ctx, callWebGlMethod, methods[i].row->argumentCount);
        duk_set_magic(ctx, -1, static_cast<duk_int_t>(i));
        duk_put_prop_string(ctx, -2, methods[i].row->name);
    }
    duk_put_prop_string(ctx, -2, "prototype");
    duk_put_global_string(ctx, "WebGL2RenderingContext");
}

void addWebGlBindings(ScriptBindingSet &set) {
    set.addClassInstaller(registerWebGl2RenderingContext);
}

size_t getWebGlMethodCount() {
    return getMethods().size();
}
