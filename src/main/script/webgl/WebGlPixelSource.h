// Where a pixel transfer of a WebGL method reads or writes: the script's bytes, checked
// against the size the transfer reaches under the current pixel storage, or an offset
// into the bound pixel buffer, whose bounds GL checks itself. Used by the texture
// uploads and by readPixels.
#pragma once

#include "script/webgl/WebGlArguments.h"

struct PixelRegion {
    GLenum format;
    GLenum type;
    GLsizei width;
    GLsizei height;
    GLsizei depth;
};

// The pointer GL gets for `pixels` advanced by `offset` bytes, in `pointer`. False,
// with a warning in the name of `function`, when the transfer would reach past the
// bytes, the offset lies outside them or is negative, or, with no pixel buffer bound,
// there are no bytes to write into (Pack) or an offset without bytes (uploads). With
// no bytes and no pixel buffer an upload gets a null pointer when `allowNull` holds
// (a texture allocated without contents).
bool resolvePixelPointer(PixelTransfer transfer, const PixelRegion &region, ScriptBytes pixels, int64_t offset,
                         bool allowNull, const char *function, void *&pointer);

// The last argument of the offset-only uploads: an offset into the bound pixel-unpack
// buffer. False, with a warning, without such a buffer or for a negative offset.
bool resolveUnpackBufferOffset(duk_context *ctx, duk_idx_t index, const char *function, const void *&pointer);
