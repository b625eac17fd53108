// One saved GL state: the bindings, blending, switches and viewport that scripts and
// scenes bracket their drawing with. The scissor box, depth function, colour mask and
// other texture units are deliberately not part of it.
#pragma once

#include <epoxy/gl.h>

// What a framebuffer binding comes back as when its framebuffer was deleted since the
// capture. GL drops the binding of a deleted framebuffer to the window (0), and that is
// the answer until a layer in which "no framebuffer" means something else lends its
// own: the script context's null is the engine's current render target, so that a
// framebuffer a script deletes inside a bracket ends bound where the same deletion
// outside one leaves it.
using DeletedFramebufferFallback = GLuint (*)();
// None goes back to GL's own answer.
void setDeletedFramebufferFallback(DeletedFramebufferFallback fallback);

class OpenGlState {
public:
    // Reads the current GL state into this record and marks it saved.
    void capture();
    // Puts the recorded state back; warns and does nothing when nothing was captured. An
    // object deleted since the capture comes back as none, a framebuffer as the fallback.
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
