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

// Where a transfer without a byte-offset argument has it.
constexpr duk_idx_t NO_PIXEL_OFFSET = DUK_INVALID_INDEX;

// The pointer GL gets for `pixels` advanced by the byte offset of argument
// `offsetIndex` (none for NO_PIXEL_OFFSET), in `pointer`. With a pixel buffer bound the
// offset is one into that buffer (GLintptr, read whole); otherwise one into the script's
// bytes (read as WebGL's 32-bit source offset). False, with a warning in the name of
// `function`, when the transfer would reach past the bytes, the offset lies outside
// them, is negative or past WebGL's 2^31 - 1, or, with no pixel buffer bound, there are
// no bytes to write into (Pack) or an offset without bytes (uploads). With no bytes and
// no pixel buffer an upload gets a null pointer when `allowNull` holds (a texture
// allocated without contents).
bool resolvePixelPointer(PixelTransfer transfer, const PixelRegion &region, ScriptBytes pixels, duk_context *ctx,
                         duk_idx_t offsetIndex, bool allowNull, const char *function, void *&pointer);

// A number where an upload's pixels go (the last argument of the offset-only uploads):
// an offset into the bound pixel-unpack buffer (GLintptr, read whole). False, with a
// warning, without such a buffer (INVALID_OPERATION) or for an offset WebGL refuses
// (INVALID_VALUE), in that order; GL checks that the pixels lie inside the buffer.
bool resolveUnpackBufferOffset(duk_context *ctx, duk_idx_t index, const char *function, const void *&pointer);
// The same for a number where readPixels' destination goes: an offset into the bound
// pixel-pack buffer. A negative one is refused first, with or without the buffer.
bool resolvePackBufferOffset(duk_context *ctx, duk_idx_t index, const char *function, void *&pointer);
