// The GL state that the engine's own clears and its output quad need, whatever state
// the demo's pass left behind: a demo that ends its frame with front faces culled,
// its colour mask off, an odd blend or a sampler on unit 0 must still see its picture
// in the window. The demo's state is put back afterwards, so its next frame starts
// from the state it left, as a WebGL context's state outlives a frame.
#pragma once

#include <epoxy/gl.h>

class EngineDrawState {
public:
    // Saves the demo's state and sets the engine's.
    EngineDrawState();
    // Restores the demo's state.
    ~EngineDrawState();
    EngineDrawState(const EngineDrawState &) = delete;
    EngineDrawState &operator=(const EngineDrawState &) = delete;

private:
    GLboolean colorMask[4] = {};
    GLboolean depthMask = GL_TRUE;
    GLboolean enabled[7] = {};
    GLint blendSourceRgb = 0;
    GLint blendDestinationRgb = 0;
    GLint blendSourceAlpha = 0;
    GLint blendDestinationAlpha = 0;
    GLint blendEquationRgb = 0;
    GLint blendEquationAlpha = 0;
    GLint activeTexture = 0;
    GLint samplerOnUnit0 = 0;
    GLint polygonMode[2] = {};
};
