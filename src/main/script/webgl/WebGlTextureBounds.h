// Where a sub-image upload or copy may write: its offsets plus its size must lie
// inside the level of the texture bound to its target. GL drivers compute that sum in
// 32 bits, so an offset near the top of the range wraps and passes their own check
// while the write lands far outside the texture; the sum is checked here in 64 bits
// before GL sees the call.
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

// The source rectangle of a copy from the read framebuffer: its far corner must stay
// within the signed 32-bit range the driver computes it in.
bool webglCopyRectangleFits(int64_t x, int64_t y, int64_t width, int64_t height, const char *function);
