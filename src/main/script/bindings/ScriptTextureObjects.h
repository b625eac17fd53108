// Textured quads and framebuffers as scripts hold them: the readers that refuse a
// handle whose object or picture is gone, the texture and framebuffer objects they
// cross into scripts as, and the hand-over of a new quad to the running script.
#pragma once

#include <duktape.h>

#include <cstdint>

class Fbo;
class TexturedQuad;

// A quad a script may use: live, and every texture it shows still exists. The running
// script holds it from then on. Undefined and null read as none silently (an empty
// object's missing "ptr"); any other value, a stale quad or one whose picture is gone
// reads as none with an ERROR in the name of `function`.
TexturedQuad *readScriptQuad(duk_context *ctx, duk_idx_t index, const char *function);
// A live framebuffer, with the same rules.
Fbo *readScriptFbo(duk_context *ctx, duk_idx_t index, const char *function);

// The script's text argument, or null with an ERROR in the name of `function`.
const char *readScriptName(duk_context *ctx, duk_idx_t index, const char *function);
// `count` numbers from `first` on into `values`; false, with an ERROR in the name of
// `function`, when one is not a number (a NaN would make a quad vanish silently).
bool readScriptNumbers(duk_context *ctx, duk_idx_t first, int count, double *values, const char *function);

// {ptr, width, height, id}: the quad, its size and the GL name of its unit-0 texture.
void pushTextureObject(duk_context *ctx, TexturedQuad *quad);
// Rebuilds a new quad and gives it to the running script; false when its mesh could
// not be made (the quad is kept all the same, as it was handed out).
bool adoptScriptQuad(TexturedQuad *quad);

// What imageLoadImage and videoLoad do: a quad for the name in argument 0 (an image
// file, a video file, a framebuffer texture or the music spectrum), as a texture object,
// or an empty object. Log entries carry `function`.
duk_ret_t loadScriptImage(duk_context *ctx, const char *function);
