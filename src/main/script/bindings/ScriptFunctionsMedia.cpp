// audioLoad, audioPlay, audioSetDuration, audioStop on the audio output, and
// imageLoadImage, which hands scripts a textured quad of an image file, of a
// framebuffer's colour or depth texture ("name.fbo", "name.depth.fbo") or of the music
// spectrum ("fft0"). The quads stay alive in the binding state until the script
// engine's garbage collection or exit.
#include "script/bindings/ScriptFunctionTable.h"

#include "Logger.h"
#include "Settings.h"
#include "audio/AudioSdl.h"
#include "audio/Spectrum.h"
#include "graphics/FboOpenGl.h"
#include "graphics/ImageStb.h"
#include "graphics/TextureOpenGl.h"
#include "graphics/TexturedQuad.h"
#include "script/bindings/ScriptArguments.h"
#include "script/bindings/ScriptBindingState.h"

#include <string>

namespace {

duk_ret_t duk_audioLoad(duk_context *ctx) {
    const char *name = readText(ctx, 0);
    if (name) {
        AudioSdl::getInstance().load(name);
    }
    return 0;
}

duk_ret_t duk_audioPlay(duk_context *ctx) {
    const char *name = readText(ctx, 0);
    if (name) {
        AudioSdl::getInstance().play(name);
    }
    return 0;
}

duk_ret_t duk_audioSetDuration(duk_context *ctx) {
    const char *name = readText(ctx, 0);
    if (name) {
        AudioSdl::getInstance().setDuration(name, duk_to_number(ctx, 1));
    }
    return 0;
}

duk_ret_t duk_audioStop(duk_context *) {
    AudioSdl::getInstance().stop();
    return 0;
}

// The quad of "name.fbo" / "name.depth.fbo"; none when there is no such texture.
TexturedQuad *framebufferQuad(const std::string &name) {
    const size_t firstDot = name.find('.');
    const std::string fboName = name.substr(0, firstDot);
    const bool depth = name.substr(firstDot) == ".depth.fbo";
    Fbo *fbo = MemoryManager<Fbo>::getInstance().getResource(fboName, false);
    Texture *texture = nullptr;
    if (fbo) {
        if (!fbo->getColorTexture()) {
            fbo->generate();
        }
        texture = fbo->getColorTexture();
        if (depth) {
            if (!fbo->getDepthTexture()) {
                fbo->generate();
            }
            texture = fbo->getDepthTexture();
        }
        LOG_TRACE("Image from fbo! filename:'%s', fboName:'%s', ptr:0x%p", name.c_str(), fboName.c_str(),
                  static_cast<void *>(fbo));
    }
    if (!fbo || !texture) {
        LOG_WARNING("Couldn't find FBO! '%s'", name.c_str());
        return nullptr;
    }
    return TexturedQuad::newInstance(fbo, texture);
}

TexturedQuad *spectrumQuad(const std::string &name) {
    Texture *texture = getFftTexture();
    if (!texture) {
        LOG_WARNING("Image from FFT can't be created, FFT texture not initialized! filename:'%s'", name.c_str());
        return nullptr;
    }
    LOG_TRACE("Image from FFT! filename:'%s'", name.c_str());
    const GraphicsSettings &graphics = DemoSettings::getInstance().graphics;
    TexturedQuad *quad = TexturedQuad::newInstance(graphics.canvasWidth, graphics.canvasHeight);
    if (quad) {
        quad->setTexture(texture, 0);
    }
    return quad;
}

bool endsWithFbo(const std::string &name) {
    const size_t lastDot = name.rfind('.');
    return lastDot != std::string::npos && name.substr(lastDot) == ".fbo";
}

duk_ret_t duk_imageLoadImage(duk_context *ctx) {
    const char *text = readText(ctx, 0);
    const std::string name = text ? text : "";
    Image *image = MemoryManager<Image>::getInstance().getResource(name, false);
    if (image && (!image->isLoaded() || image->modified())) {
        image->load(false);
    }
    TexturedQuad *quad = nullptr;
    if (!image) {
        if (endsWithFbo(name)) {
            quad = framebufferQuad(name);
        } else if (name == "fft0") {
            quad = spectrumQuad(name);
        }
    }
    if (!quad) {
        if (image) {
            quad = TexturedQuad::newInstance(image);
        } else {
            LOG_ERROR("Funky situation: image NULL. filename:'%s'", name.c_str());
        }
    }
    if (!quad) {
        LOG_ERROR("Error in initializing image '%s'", name.c_str());
        duk_push_object(ctx);
        return 1;
    }
    quad->init();
    ScriptBindingState::getInstance().scriptTextures.emplace_back(quad);
    pushPointerObject(ctx, quad);
    duk_push_number(ctx, quad->getWidth());
    duk_put_prop_string(ctx, -2, "width");
    duk_push_number(ctx, quad->getHeight());
    duk_put_prop_string(ctx, -2, "height");
    const TextureOpenGl *texture = dynamic_cast<const TextureOpenGl *>(quad->getTexture(0));
    duk_push_uint(ctx, texture ? texture->getId() : 0);
    duk_put_prop_string(ctx, -2, "id");
    return 1;
}

const ScriptFunctionRow AUDIO_ROWS[] = {
    {"audioLoad", duk_audioLoad, 1},
    {"audioPlay", duk_audioPlay, 1},
    {"audioSetDuration", duk_audioSetDuration, 2},
    {"audioStop", duk_audioStop, 0},
};

const ScriptFunctionRow IMAGE_ROWS[] = {
    {"imageLoadImage", duk_imageLoadImage, 1},
};

}  // namespace

const ScriptFunctionList AUDIO_FUNCTIONS = makeScriptFunctionList(AUDIO_ROWS);
const ScriptFunctionList IMAGE_FUNCTIONS = makeScriptFunctionList(IMAGE_ROWS);
