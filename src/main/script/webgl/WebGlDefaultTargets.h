// What null stands for where WebGL 2 binds a default object: the context's own vertex
// array, which a core-profile GL lacks (drawing and vertex attribute calls fail with
// no array bound), and the framebuffer the demo draws into rather than the window,
// which the engine covers with its output pass; and, the other way, the framebuffer
// bindings getParameter reports.
#pragma once

#include <duktape.h>
#include <epoxy/gl.h>

// Binds the context's own vertex array, making (and recording) it first when needed,
// and returns its name.
GLuint webglBindDefaultVertexArray();
// Binds the context's own vertex array when no vertex array is bound (the engine's own
// drawing may have left none); returns the vertex array bound.
GLuint webglUseDefaultVertexArrayIfNone();
// Forgets the context's vertex array (a new script heap starts without one).
void webglForgetDefaultVertexArray();

// The framebuffer null names: the engine's current render target (the main output
// framebuffer in the demo's pass, the shadow map in a shadow capture), or the window
// outside any pass. Binding null, deleting the bound framebuffer and a saved GL state
// whose framebuffer was deleted meanwhile all bind it.
GLuint webglDemoFramebuffer();

// After a script's bindFramebuffer(target, framebuffer at `index`): remembers the very
// wrapper it bound to the draw and read targets that `target` names, so that getParameter
// can answer with it.
void webglRememberBoundFramebuffer(duk_context *ctx, GLenum target, duk_idx_t index);
// Pushes what getParameter answers for GL_DRAW_FRAMEBUFFER_BINDING or
// GL_READ_FRAMEBUFFER_BINDING: null while the demo's framebuffer (or the window) is
// bound, the wrapper the script bound while its framebuffer still is, otherwise a
// wrapper of the framebuffer bound.
void webglPushBoundFramebuffer(duk_context *ctx, GLenum binding);
