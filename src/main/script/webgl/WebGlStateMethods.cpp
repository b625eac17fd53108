// Fixed-function state: capabilities, blending, clearing, masks, depth, stencil,
// viewport and scissor, pixel storage. Each method passes its arguments to the GL
// function of the same name; booleans count only when they are the boolean true.
#include "script/webgl/WebGlArguments.h"
#include "script/webgl/WebGlMethods.h"

namespace {

const ScriptFunctionRow ROWS[] = {
    WEBGL_METHOD(enable, glEnable),
    WEBGL_METHOD(disable, glDisable),
    WEBGL_METHOD(isEnabled, glIsEnabled),
    WEBGL_METHOD(blendFunc, glBlendFunc),
    WEBGL_METHOD(blendFuncSeparate, glBlendFuncSeparate),
    WEBGL_METHOD(blendEquation, glBlendEquation),
    WEBGL_METHOD(blendEquationSeparate, glBlendEquationSeparate),
    WEBGL_METHOD(blendColor, glBlendColor),
    WEBGL_METHOD(clear, glClear),
    WEBGL_METHOD(clearColor, glClearColor),
    WEBGL_METHOD(clearDepth, glClearDepth),
    WEBGL_METHOD(clearStencil, glClearStencil),
    WEBGL_METHOD(colorMask, glColorMask),
    WEBGL_METHOD(cullFace, glCullFace),
    WEBGL_METHOD(frontFace, glFrontFace),
    WEBGL_METHOD(depthFunc, glDepthFunc),
    WEBGL_METHOD(depthMask, glDepthMask),
    WEBGL_METHOD(depthRange, glDepthRange),
    WEBGL_METHOD(hint, glHint),
    WEBGL_METHOD(lineWidth, glLineWidth),
    WEBGL_METHOD(pixelStorei, glPixelStorei),
    WEBGL_METHOD(polygonOffset, glPolygonOffset),
    WEBGL_METHOD(sampleCoverage, glSampleCoverage),
    WEBGL_METHOD(scissor, glScissor),
    WEBGL_METHOD(viewport, glViewport),
    WEBGL_METHOD(stencilFunc, glStencilFunc),
    WEBGL_METHOD(stencilFuncSeparate, glStencilFuncSeparate),
    WEBGL_METHOD(stencilMask, glStencilMask),
    WEBGL_METHOD(stencilMaskSeparate, glStencilMaskSeparate),
    WEBGL_METHOD(stencilOp, glStencilOp),
    WEBGL_METHOD(stencilOpSeparate, glStencilOpSeparate),
    WEBGL_METHOD(readBuffer, glReadBuffer),
};

}  // namespace

const WebGlMethodGroup WEBGL_STATE_METHODS = makeWebGlMethodGroup(ROWS);
