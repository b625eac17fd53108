/*
 * Creates one GL sampler on first bind, sets it up from the given texture's magnification filter
 * and wrap, binds it on a unit, and deletes it on free.
 */
#include "graphics/LevelZeroSampler.h"

#include "graphics/TextureOpenGl.h"

void LevelZeroSampler::bind(const TextureOpenGl &texture, uint32_t unit) {
    if (id == 0) {
        glGenSamplers(1, &id);
    }
    // The magnification filter serves as the minification filter as well, so no mipmap level is
    // ever selected.
    const GLint filter = texture.getGlMagnification();
    const GLint wrap = texture.getGlWrap();
    glSamplerParameteri(id, GL_TEXTURE_MIN_FILTER, filter);
    glSamplerParameteri(id, GL_TEXTURE_MAG_FILTER, filter);
    glSamplerParameteri(id, GL_TEXTURE_WRAP_S, wrap);
    glSamplerParameteri(id, GL_TEXTURE_WRAP_T, wrap);
    glBindSampler(unit, id);
}

void LevelZeroSampler::unbind(uint32_t unit) { glBindSampler(unit, 0); }

void LevelZeroSampler::free() {
    if (id != 0) {
        glDeleteSamplers(1, &id);
        id = 0;
    }
}
