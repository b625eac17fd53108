// One saved GL state: the bindings, blending, switches and viewport that scripts and
// scenes bracket their drawing with. The scissor box, depth function, colour mask and
// other texture units are deliberately not part of it.
#pragma once

#include <epoxy/gl.h>

class OpenGlState {
public:
    // Reads the current GL state into this record and marks it saved.
    void capture();
    // Puts the recorded state back; warns and does nothing when nothing was captured.
    void restore() const;
    // One DEBUG entry per field.
    void print() const;

    GLint saved = 0;
    GLint currentProgram = 0;
    GLint textureBinding2d = 0;
    GLint activeTexture = 0;
    GLint drawFramebufferBinding = 0;
    GLint readFramebufferBinding = 0;
    GLint renderbufferBinding = 0;
    GLint arrayBufferBinding = 0;
    GLint elementArrayBufferBinding = 0;
    GLint vertexArrayBinding = 0;
    GLint blendSrc = 0;
    GLint blendDst = 0;
    GLint blendEquationRgb = 0;
    GLint blendEquationAlpha = 0;
    GLint viewport[4] = {0, 0, 0, 0};
    GLboolean blend = GL_FALSE;
    GLboolean cullFace = GL_FALSE;
    GLboolean depthTest = GL_FALSE;
    GLboolean scissorTest = GL_FALSE;
};
