// Saving, setting and restoring the engine passes' GL state; see EngineDrawState.h.
#include "graphics/EngineDrawState.h"

namespace {

// The switches the engine's passes depend on, and the value they need: the scissor
// test keeps clears inside the canvas, blending lays a translucent picture over the
// window's clear colour as the renderer's defaults do; everything else would hide or
// change the picture.
struct Capability {
    GLenum name;
    bool on;
};
const Capability CAPABILITIES[] = {
    {GL_SCISSOR_TEST, true},   {GL_BLEND, true},      {GL_CULL_FACE, false},
    {GL_DEPTH_TEST, false},    {GL_STENCIL_TEST, false}, {GL_RASTERIZER_DISCARD, false},
    {GL_SAMPLE_ALPHA_TO_COVERAGE, false},
};
static_assert(sizeof(CAPABILITIES) / sizeof(CAPABILITIES[0]) == 7, "one saved flag per capability");

void setCapability(GLenum name, bool on) {
    if (on) {
        glEnable(name);
    } else {
        glDisable(name);
    }
}

}  // namespace

EngineDrawState::EngineDrawState() {
    glGetBooleanv(GL_COLOR_WRITEMASK, colorMask);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    for (size_t i = 0; i < sizeof(CAPABILITIES) / sizeof(CAPABILITIES[0]); i++) {
        enabled[i] = glIsEnabled(CAPABILITIES[i].name);
        setCapability(CAPABILITIES[i].name, CAPABILITIES[i].on);
    }
    glGetIntegerv(GL_BLEND_SRC_RGB, &blendSourceRgb);
    glGetIntegerv(GL_BLEND_DST_RGB, &blendDestinationRgb);
    glGetIntegerv(GL_BLEND_SRC_ALPHA, &blendSourceAlpha);
    glGetIntegerv(GL_BLEND_DST_ALPHA, &blendDestinationAlpha);
    glGetIntegerv(GL_BLEND_EQUATION_RGB, &blendEquationRgb);
    glGetIntegerv(GL_BLEND_EQUATION_ALPHA, &blendEquationAlpha);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &activeTexture);
    glActiveTexture(GL_TEXTURE0);
    glGetIntegerv(GL_SAMPLER_BINDING, &samplerOnUnit0);
    glGetIntegerv(GL_POLYGON_MODE, polygonMode);

    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glBlendEquation(GL_FUNC_ADD);
    glBindSampler(0, 0);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
}

EngineDrawState::~EngineDrawState() {
    glColorMask(colorMask[0], colorMask[1], colorMask[2], colorMask[3]);
    glDepthMask(depthMask);
    for (size_t i = 0; i < sizeof(CAPABILITIES) / sizeof(CAPABILITIES[0]); i++) {
        setCapability(CAPABILITIES[i].name, enabled[i] == GL_TRUE);
    }
    glBlendFuncSeparate(static_cast<GLenum>(blendSourceRgb), static_cast<GLenum>(blendDestinationRgb),
                        static_cast<GLenum>(blendSourceAlpha), static_cast<GLenum>(blendDestinationAlpha));
    glBlendEquationSeparate(static_cast<GLenum>(blendEquationRgb), static_cast<GLenum>(blendEquationAlpha));
    glBindSampler(0, static_cast<GLuint>(samplerOnUnit0));
    glActiveTexture(static_cast<GLenum>(activeTexture));
    glPolygonMode(GL_FRONT_AND_BACK, static_cast<GLenum>(polygonMode[0]));
}
