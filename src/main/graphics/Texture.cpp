// The default texture shared by every texture implementation.
#include "graphics/Texture.h"

#include "graphics/TextureOpenGl.h"

namespace {
// Null until setDefault, and null again once forgetDefault is called with this same texture.
Texture *defaultTexture = nullptr;
}

void Texture::setDefault(Texture *texture) {
    defaultTexture = texture;
    // The OpenGL side binds the default on every texture unit, and does nothing while its bind
    // stack is not empty.
    TextureOpenGl::setDefault();
}

Texture *Texture::getDefault() { return defaultTexture; }

void Texture::forgetDefault(const Texture *texture) {
    if (defaultTexture == texture) {
        defaultTexture = nullptr;
    }
}
