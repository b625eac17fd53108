// A GL sampler that reads a texture's first level only, with the texture's own wrap
// and its magnification filter for both directions. The output quad shows the main
// framebuffer's picture pixel for pixel, where a mipmap filter would take level zero
// anyway: through this sampler software GL spares the level-of-detail computation at
// every pixel, and the first frame compiles a smaller shader.
#pragma once

#include <epoxy/gl.h>

#include <cstdint>

class TextureOpenGl;

class LevelZeroSampler {
public:
    LevelZeroSampler() = default;
    // Leaves the GL sampler alone: free() deletes it while its context is current.
    ~LevelZeroSampler() = default;
    LevelZeroSampler(const LevelZeroSampler &) = delete;
    LevelZeroSampler &operator=(const LevelZeroSampler &) = delete;

    // Binds it on the unit, set up for the texture; made at the first bind.
    void bind(const TextureOpenGl &texture, uint32_t unit);
    // Leaves the unit to its texture's own sampling.
    void unbind(uint32_t unit);
    // Deletes the GL sampler; its context must be current. The next bind makes another.
    void free();

private:
    GLuint id = 0;
};
