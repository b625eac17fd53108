// Where a sub-image upload or copy may write: its offsets plus its size must lie
// inside the level of the texture bound to its target. GL drivers compute that sum in
// 32 bits, so an offset near the top of the range wraps and passes their own check
// while the write lands far outside the texture; the sum is checked here in 64 bits
// before GL sees the call. And how large a whole texture image may be: within the
// context's limits for its target and level, which Mesa does not always check before
// it works on the size (a 2D image 10^8 texels wide ended the program).
#pragma once

#include <epoxy/gl.h>

#include <cstdint>

struct TextureBox {
    int64_t x;
    int64_t y;
    int64_t z;
    int64_t width;
    int64_t height;
    int64_t depth;
};

// True when `box` lies inside level `level` of the texture bound to `target` (a 2D
// target or cube-map face takes z 0 and depth 1). Otherwise false, with a refusal in
// the name of `function`: negative values, a box past the level's size, a level the
// texture cannot have, or a target that has no sub-images.
bool webglTextureBoxFits(GLenum target, GLint level, const TextureBox &box, const char *function);

// True when an image of width x height x depth (depth 1 for a 2D target or cube-map
// face) may be made at `level` of `target` as WebGL allows: a target WebGL has
// (INVALID_ENUM otherwise), a level and sizes within the context's limits (INVALID_VALUE
// otherwise), square faces for cube maps. Otherwise false, with a refusal in the name
// of `function`. `threeDimensional` tells texImage3D's targets from texImage2D's.
bool webglTextureImageFits(GLenum target, bool threeDimensional, GLint level, int64_t width, int64_t height,
                           int64_t depth, const char *function);

// The source rectangle of a copy from the read framebuffer: its far corner must stay
// within the signed 32-bit range the driver computes it in.
bool webglCopyRectangleFits(int64_t x, int64_t y, int64_t width, int64_t height, const char *function);
