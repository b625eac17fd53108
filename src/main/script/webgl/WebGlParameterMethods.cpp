// getError, getParameter, finish and flush. getParameter answers a fixed table of
// single-value pnames, each read with the query and returned in the shape its row
// names; everything else, vector and text values included, is undefined.
#include "script/webgl/WebGlArguments.h"
#include "script/webgl/WebGlDefaultTargets.h"
#include "script/webgl/WebGlMethods.h"

namespace {

// Chooses both which glGet query reads a pname and how its value becomes a script value.
enum class ParameterShape {
    Float,        // glGetFloatv, a number
    Boolean,      // glGetIntegerv, true when 1
    Unsigned,     // glGetInteger64v, an unsigned number
    Signed,       // glGetIntegerv, a signed number
    Object,       // glGetIntegerv, the wrapper of the bound object (null for none)
    Framebuffer,  // the wrapper the script bound, null for the demo's framebuffer
    Undefined,    // recognised, but a vector or text that is not answered
};

struct Parameter {
    GLenum pname;
    ParameterShape shape;
};

// Scanned linearly, and the first matching row decides. A pname missing here gets the same
// undefined as an Undefined row; those rows only mark names that are known.
const Parameter PARAMETERS[] = {
    {GL_LINE_WIDTH, ParameterShape::Float},
    {GL_DEPTH_CLEAR_VALUE, ParameterShape::Float},
    {GL_POLYGON_OFFSET_UNITS, ParameterShape::Float},
    {GL_POLYGON_OFFSET_FACTOR, ParameterShape::Float},
    {GL_SAMPLE_COVERAGE_VALUE, ParameterShape::Float},

    {GL_CULL_FACE, ParameterShape::Boolean},
    {GL_DEPTH_TEST, ParameterShape::Boolean},
    {GL_DEPTH_WRITEMASK, ParameterShape::Boolean},
    {GL_STENCIL_TEST, ParameterShape::Boolean},
    {GL_DITHER, ParameterShape::Boolean},
    {GL_BLEND, ParameterShape::Boolean},
    {GL_SCISSOR_TEST, ParameterShape::Boolean},
    {GL_POLYGON_OFFSET_FILL, ParameterShape::Boolean},
    {GL_SAMPLE_COVERAGE_INVERT, ParameterShape::Boolean},

    {GL_FRONT_FACE, ParameterShape::Unsigned},
    {GL_DEPTH_FUNC, ParameterShape::Unsigned},
    {GL_STENCIL_FUNC, ParameterShape::Unsigned},
    {GL_STENCIL_VALUE_MASK, ParameterShape::Unsigned},
    {GL_STENCIL_FAIL, ParameterShape::Unsigned},
    {GL_STENCIL_PASS_DEPTH_PASS, ParameterShape::Unsigned},
    {GL_STENCIL_WRITEMASK, ParameterShape::Unsigned},
    {GL_BLEND_EQUATION_RGB, ParameterShape::Unsigned},
    {GL_BLEND_DST_RGB, ParameterShape::Unsigned},
    {GL_BLEND_SRC_RGB, ParameterShape::Unsigned},
    {GL_BLEND_DST_ALPHA, ParameterShape::Unsigned},
    {GL_BLEND_SRC_ALPHA, ParameterShape::Unsigned},
    {GL_ACTIVE_TEXTURE, ParameterShape::Unsigned},
    {GL_STENCIL_BACK_FUNC, ParameterShape::Unsigned},
    {GL_STENCIL_BACK_FAIL, ParameterShape::Unsigned},
    {GL_STENCIL_BACK_PASS_DEPTH_FAIL, ParameterShape::Unsigned},
    {GL_STENCIL_BACK_PASS_DEPTH_PASS, ParameterShape::Unsigned},
    {GL_BLEND_EQUATION_ALPHA, ParameterShape::Unsigned},
    {GL_STENCIL_BACK_VALUE_MASK, ParameterShape::Unsigned},
    {GL_STENCIL_BACK_WRITEMASK, ParameterShape::Unsigned},
    {GL_IMPLEMENTATION_COLOR_READ_TYPE, ParameterShape::Unsigned},
    {GL_IMPLEMENTATION_COLOR_READ_FORMAT, ParameterShape::Unsigned},

    {GL_STENCIL_CLEAR_VALUE, ParameterShape::Signed},
    {GL_STENCIL_REF, ParameterShape::Signed},
    {GL_UNPACK_ALIGNMENT, ParameterShape::Signed},
    {GL_PACK_ALIGNMENT, ParameterShape::Signed},
    {GL_MAX_TEXTURE_SIZE, ParameterShape::Signed},
    {GL_SUBPIXEL_BITS, ParameterShape::Signed},
    {GL_SAMPLE_BUFFERS, ParameterShape::Signed},
    {GL_MAX_RENDERBUFFER_SIZE, ParameterShape::Signed},
    {GL_MAX_CUBE_MAP_TEXTURE_SIZE, ParameterShape::Signed},
    {GL_MAX_VERTEX_ATTRIBS, ParameterShape::Signed},
    {GL_MAX_TEXTURE_IMAGE_UNITS, ParameterShape::Signed},
    {GL_MAX_VERTEX_TEXTURE_IMAGE_UNITS, ParameterShape::Signed},
    {GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, ParameterShape::Signed},
    {GL_STENCIL_BACK_REF, ParameterShape::Signed},
    {GL_MAX_VERTEX_UNIFORM_VECTORS, ParameterShape::Signed},
    {GL_MAX_VARYING_VECTORS, ParameterShape::Signed},
    {GL_MAX_FRAGMENT_UNIFORM_VECTORS, ParameterShape::Signed},

    {GL_ARRAY_BUFFER_BINDING, ParameterShape::Object},
    {GL_ELEMENT_ARRAY_BUFFER_BINDING, ParameterShape::Object},
    {GL_CURRENT_PROGRAM, ParameterShape::Object},
    // FRAMEBUFFER_BINDING is DRAW_FRAMEBUFFER_BINDING.
    {GL_DRAW_FRAMEBUFFER_BINDING, ParameterShape::Framebuffer},
    {GL_READ_FRAMEBUFFER_BINDING, ParameterShape::Framebuffer},

    {GL_DEPTH_RANGE, ParameterShape::Undefined},
    {GL_VIEWPORT, ParameterShape::Undefined},
    {GL_SCISSOR_BOX, ParameterShape::Undefined},
    {GL_COLOR_CLEAR_VALUE, ParameterShape::Undefined},
    {GL_COLOR_WRITEMASK, ParameterShape::Undefined},
    {GL_MAX_VIEWPORT_DIMS, ParameterShape::Undefined},
    {GL_VENDOR, ParameterShape::Undefined},
    {GL_RENDERER, ParameterShape::Undefined},
    {GL_VERSION, ParameterShape::Undefined},
    {GL_BLEND_COLOR, ParameterShape::Undefined},
    {GL_TEXTURE_BINDING_2D, ParameterShape::Undefined},
    {GL_ALIASED_LINE_WIDTH_RANGE, ParameterShape::Undefined},
    {GL_TEXTURE_BINDING_CUBE_MAP, ParameterShape::Undefined},
    {GL_COMPRESSED_TEXTURE_FORMATS, ParameterShape::Undefined},
    {GL_SHADING_LANGUAGE_VERSION, ParameterShape::Undefined},
    {GL_RENDERBUFFER_BINDING, ParameterShape::Undefined},
};

// The pname is read as unsigned and looked up in PARAMETERS. Each branch queries GL only for a
// matching row, so an unknown pname returns undefined without touching GL state.
duk_ret_t duk_webgl_getParameter(duk_context *ctx) {
    const GLenum pname = readWebGlUnsigned(ctx, 0);
    for (const Parameter &parameter : PARAMETERS) {
        if (parameter.pname != pname) {
            continue;
        }
        if (parameter.shape == ParameterShape::Undefined) {
            return 0;
        }
        // Draw and read bindings both go to webglPushBoundFramebuffer with their own pname, which
        // picks the wrapper to push.
        if (parameter.shape == ParameterShape::Framebuffer) {
            webglPushBoundFramebuffer(ctx, pname);
            return 1;
        }
        // Read as a single float, so vector-valued float state must stay in the Undefined rows.
        if (parameter.shape == ParameterShape::Float) {
            GLfloat value = 0.0f;
            glGetFloatv(pname, &value);
            duk_push_number(ctx, value);
            return 1;
        }
        if (parameter.shape == ParameterShape::Unsigned) {
            // In 64 bits: the integer query gives a mask of every bit as 2^31 - 1.
            GLint64 value = 0;
            glGetInteger64v(pname, &value);
            // The cast keeps the low 32 bits. An all-ones write mask, 0xFFFFFFFF from the 64-bit
            // query, reaches the script as 4294967295 rather than -1 or a clamped value.
            duk_push_uint(ctx, static_cast<duk_uint_t>(static_cast<GLuint>(value)));
            return 1;
        }
        // Boolean, Object and Signed rows all share this 32-bit integer query.
        GLint value = 0;
        glGetIntegerv(pname, &value);
        switch (parameter.shape) {
        case ParameterShape::Boolean:
            // Only exactly 1 counts as true; any other value, including GL_TRUE spelled otherwise,
            // gives false.
            duk_push_boolean(ctx, value == 1);
            break;
        case ParameterShape::Object:
            // The kind is chosen by pname alone: CURRENT_PROGRAM gives a Program wrapper, and both
            // buffer bindings give Buffer wrappers.
            webglPushObject(ctx, static_cast<GLuint>(value),
                            pname == GL_CURRENT_PROGRAM ? WebGlObjectKind::Program : WebGlObjectKind::Buffer);
            break;
        // Reached only by Signed rows, pushed as signed so values such as a stencil reference keep
        // their sign.
        default:
            duk_push_int(ctx, value);
            break;
        }
        return 1;
    }
    // A pname not in the table returns undefined and raises no GL error.
    return 0;
}

// getError goes through webglGetError rather than glGetError; finish and flush take no arguments
// and go straight to GL.
const ScriptFunctionRow ROWS[] = {
    WEBGL_METHOD(getError, webglGetError),
    {"getParameter", duk_webgl_getParameter, 1},
    WEBGL_METHOD(finish, glFinish),
    WEBGL_METHOD(flush, glFlush),
};

}  // namespace

// needsContext keeps its default of true, since these methods call GL.
const WebGlMethodGroup WEBGL_ERROR_AND_PARAMETER_METHODS = makeWebGlMethodGroup(ROWS);

