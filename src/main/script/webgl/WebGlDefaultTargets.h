// What null stands for where WebGL 2 binds a default object: the context's own vertex
// array, which a core-profile GL lacks (drawing and vertex attribute calls fail with
// no array bound), and the framebuffer the demo draws into rather than the window,
// which the engine covers with its output pass.
#pragma once

#include <epoxy/gl.h>

// Binds the context's own vertex array, making it first when needed.
void webglBindDefaultVertexArray();
// Binds the context's own vertex array when no vertex array is bound: the engine's own
// drawing may have left none.
void webglUseDefaultVertexArrayIfNone();
// Forgets the context's vertex array (a new script heap starts without one).
void webglForgetDefaultVertexArray();

// The framebuffer null names: the engine's current render target (the main output
// framebuffer in the demo's pass), or the window outside any pass.
GLuint webglDemoFramebuffer();
