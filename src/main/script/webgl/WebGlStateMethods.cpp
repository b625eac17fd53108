// Fixed-function state: capabilities, blending, clearing, masks, depth, stencil,
// viewport and scissor, pixel storage. Each method passes its arguments to the GL
// function of the same name; booleans count only when they are the boolean true.
#include "script/webgl/WebGlArguments.h"
#include "script/webgl/WebGlMethods.h"

namespace {

GLboolean readGlBoolean(duk_context *ctx, duk_idx_t index) {
    return readBoolean(ctx, index) ? GL_TRUE : GL_FALSE;
}

duk_ret_t duk_webgl_enable(duk_context *ctx) {
    glEnable(readUnsigned(ctx, 0));
    return 0;
}

duk_ret_t duk_webgl_disable(duk_context *ctx) {
    glDisable(readUnsigned(ctx, 0));
    return 0;
}

duk_ret_t duk_webgl_isEnabled(duk_context *ctx) {
    duk_push_boolean(ctx, glIsEnabled(readUnsigned(ctx, 0)) == GL_TRUE);
    return 1;
}

duk_ret_t duk_webgl_blendFunc(duk_context *ctx) {
    glBlendFunc(readUnsigned(ctx, 0), readUnsigned(ctx, 1));
    return 0;
}

duk_ret_t duk_webgl_blendFuncSeparate(duk_context *ctx) {
    glBlendFuncSeparate(readUnsigned(ctx, 0), readUnsigned(ctx, 1), readUnsigned(ctx, 2), readUnsigned(ctx, 3));
    return 0;
}

duk_ret_t duk_webgl_blendEquation(duk_context *ctx) {
    glBlendEquation(readUnsigned(ctx, 0));
    return 0;
}

duk_ret_t duk_webgl_blendEquationSeparate(duk_context *ctx) {
    glBlendEquationSeparate(readUnsigned(ctx, 0), readUnsigned(ctx, 1));
    return 0;
}

duk_ret_t duk_webgl_blendColor(duk_context *ctx) {
    glBlendColor(readFloat(ctx, 0), readFloat(ctx, 1), readFloat(ctx, 2), readFloat(ctx, 3));
    return 0;
}

duk_ret_t duk_webgl_clear(duk_context *ctx) {
    glClear(readUnsigned(ctx, 0));
    return 0;
}

duk_ret_t duk_webgl_clearColor(duk_context *ctx) {
    glClearColor(readFloat(ctx, 0), readFloat(ctx, 1), readFloat(ctx, 2), readFloat(ctx, 3));
    return 0;
}

duk_ret_t duk_webgl_clearDepth(duk_context *ctx) {
    glClearDepth(readNumber(ctx, 0));
    return 0;
}

duk_ret_t duk_webgl_clearStencil(duk_context *ctx) {
    glClearStencil(readInteger(ctx, 0));
    return 0;
}

duk_ret_t duk_webgl_colorMask(duk_context *ctx) {
    glColorMask(readGlBoolean(ctx, 0), readGlBoolean(ctx, 1), readGlBoolean(ctx, 2), readGlBoolean(ctx, 3));
    return 0;
}

duk_ret_t duk_webgl_cullFace(duk_context *ctx) {
    glCullFace(readUnsigned(ctx, 0));
    return 0;
}

duk_ret_t duk_webgl_frontFace(duk_context *ctx) {
    glFrontFace(readUnsigned(ctx, 0));
    return 0;
}

duk_ret_t duk_webgl_depthFunc(duk_context *ctx) {
    glDepthFunc(readUnsigned(ctx, 0));
    return 0;
}

duk_ret_t duk_webgl_depthMask(duk_context *ctx) {
    glDepthMask(readGlBoolean(ctx, 0));
    return 0;
}

duk_ret_t duk_webgl_depthRange(duk_context *ctx) {
    glDepthRange(readNumber(ctx, 0), readNumber(ctx, 1));
    return 0;
}

duk_ret_t duk_webgl_hint(duk_context *ctx) {
    glHint(readUnsigned(ctx, 0), readUnsigned(ctx, 1));
    return 0;
}

duk_ret_t duk_webgl_lineWidth(duk_context *ctx) {
    glLineWidth(readFloat(ctx, 0));
    return 0;
}

duk_ret_t duk_webgl_pixelStorei(duk_context *ctx) {
    glPixelStorei(readUnsigned(ctx, 0), readInteger(ctx, 1));
    return 0;
}

duk_ret_t duk_webgl_polygonOffset(duk_context *ctx) {
    glPolygonOffset(readFloat(ctx, 0), readFloat(ctx, 1));
    return 0;
}

duk_ret_t duk_webgl_sampleCoverage(duk_context *ctx) {
    glSampleCoverage(readFloat(ctx, 0), readGlBoolean(ctx, 1));
    return 0;
}

duk_ret_t duk_webgl_scissor(duk_context *ctx) {
    glScissor(readInteger(ctx, 0), readInteger(ctx, 1), readInteger(ctx, 2), readInteger(ctx, 3));
    return 0;
}

duk_ret_t duk_webgl_viewport(duk_context *ctx) {
    glViewport(readInteger(ctx, 0), readInteger(ctx, 1), readInteger(ctx, 2), readInteger(ctx, 3));
    return 0;
}

duk_ret_t duk_webgl_stencilFunc(duk_context *ctx) {
    glStencilFunc(readUnsigned(ctx, 0), readInteger(ctx, 1), readUnsigned(ctx, 2));
    return 0;
}

duk_ret_t duk_webgl_stencilFuncSeparate(duk_context *ctx) {
    glStencilFuncSeparate(readUnsigned(ctx, 0), readUnsigned(ctx, 1), readInteger(ctx, 2), readUnsigned(ctx, 3));
    return 0;
}

duk_ret_t duk_webgl_stencilMask(duk_context *ctx) {
    glStencilMask(readUnsigned(ctx, 0));
    return 0;
}

duk_ret_t duk_webgl_stencilMaskSeparate(duk_context *ctx) {
    glStencilMaskSeparate(readUnsigned(ctx, 0), readUnsigned(ctx, 1));
    return 0;
}

duk_ret_t duk_webgl_stencilOp(duk_context *ctx) {
    glStencilOp(readUnsigned(ctx, 0), readUnsigned(ctx, 1), readUnsigned(ctx, 2));
    return 0;
}

duk_ret_t duk_webgl_stencilOpSeparate(duk_context *ctx) {
    glStencilOpSeparate(readUnsigned(ctx, 0), readUnsigned(ctx, 1), readUnsigned(ctx, 2), readUnsigned(ctx, 3));
    return 0;
}

duk_ret_t duk_webgl_readBuffer(duk_context *ctx) {
    glReadBuffer(readUnsigned(ctx, 0));
    return 0;
}

const ScriptFunctionRow ROWS[] = {
    {"enable", duk_webgl_enable, 1},
    {"disable", duk_webgl_disable, 1},
    {"isEnabled", duk_webgl_isEnabled, 1},
    {"blendFunc", duk_webgl_blendFunc, 2},
    {"blendFuncSeparate", duk_webgl_blendFuncSeparate, 4},
    {"blendEquation", duk_webgl_blendEquation, 1},
    {"blendEquationSeparate", duk_webgl_blendEquationSeparate, 2},
    {"blendColor", duk_webgl_blendColor, 4},
    {"clear", duk_webgl_clear, 1},
    {"clearColor", duk_webgl_clearColor, 4},
    {"clearDepth", duk_webgl_clearDepth, 1},
    {"clearStencil", duk_webgl_clearStencil, 1},
    {"colorMask", duk_webgl_colorMask, 4},
    {"cullFace", duk_webgl_cullFace, 1},
    {"frontFace", duk_webgl_frontFace, 1},
    {"depthFunc", duk_webgl_depthFunc, 1},
    {"depthMask", duk_webgl_depthMask, 1},
    {"depthRange", duk_webgl_depthRange, 2},
    {"hint", duk_webgl_hint, 2},
    {"lineWidth", duk_webgl_lineWidth, 1},
    {"pixelStorei", duk_webgl_pixelStorei, 2},
    {"polygonOffset", duk_webgl_polygonOffset, 2},
    {"sampleCoverage", duk_webgl_sampleCoverage, 2},
    {"scissor", duk_webgl_scissor, 4},
    {"viewport", duk_webgl_viewport, 4},
    {"stencilFunc", duk_webgl_stencilFunc, 3},
    {"stencilFuncSeparate", duk_webgl_stencilFuncSeparate, 4},
    {"stencilMask", duk_webgl_stencilMask, 1},
    {"stencilMaskSeparate", duk_webgl_stencilMaskSeparate, 2},
    {"stencilOp", duk_webgl_stencilOp, 3},
    {"stencilOpSeparate", duk_webgl_stencilOpSeparate, 4},
    {"readBuffer", duk_webgl_readBuffer, 1},
};

}  // namespace

const WebGlMethodGroup WEBGL_STATE_METHODS = makeWebGlMethodGroup(ROWS);
