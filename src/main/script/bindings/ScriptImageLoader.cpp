// What an image name stands for, in a fixed order: an image file, then a video file,
// then a framebuffer's texture ("name.fbo", "name.color.fbo", "name.depth.fbo"), then
// the music spectrum ("fft0"). The first step that takes the name decides; each call
// makes a new quad, which the running script holds.
#include "script/bindings/ScriptTextureObjects.h"

#include "Logger.h"
#include "Settings.h"
#include "audio/Spectrum.h"
#include "graphics/FboOpenGl.h"
#include "graphics/ImageStb.h"
#include "graphics/TexturedQuad.h"
#include "graphics/video/VideoFileTheora.h"
#include "io/MemoryManager.h"
#include "script/bindings/ScriptArguments.h"

#include <string>

#define LOG_IN(function, level, ...) logger(__FILE__, (function), __LINE__, (level), __VA_ARGS__)

namespace {

// What a step found: a file (an image or a video, drawn as its image) or a quad made.
struct ImageFound {
    Image *file = nullptr;
    TexturedQuad *quad = nullptr;
};

// One step of the order; true when the name is its own, whatever it then found.
using ImageResolve = bool (*)(const std::string &name, const char *function, ImageFound &found);

// A file of the name, loaded when it is new or has changed on disk since.
template <class T> bool resolveFile(const std::string &name, const char *, ImageFound &found) {
    T *file = MemoryManager<T>::getInstance().getResource(name, false);
    if (!file) {
        return false;
    }
    if (!file->isLoaded() || file->modified()) {
        file->load(false);
    }
    found.file = file;
    return true;
}

bool endsWithFbo(const std::string &name) {
    const size_t lastDot = name.rfind('.');
    return lastDot != std::string::npos && name.compare(lastDot, std::string::npos, ".fbo") == 0;
}

// A framebuffer texture: the framebuffer is named by the text before the first ".",
// and the text from there on picks the texture. Another suffix is a slip in the
// script (it would silently show the colour texture), so it is refused.
bool resolveFramebuffer(const std::string &name, const char *function, ImageFound &found) {
    if (!endsWithFbo(name)) {
        return false;
    }
    const size_t firstDot = name.find('.');
    const std::string fboName = name.substr(0, firstDot);
    const std::string suffix = name.substr(firstDot);
    const bool depth = suffix == ".depth.fbo";
    if (fboName.empty() || (!depth && suffix != ".fbo" && suffix != ".color.fbo")) {
        LOG_IN(function, LOG_LEVEL_WARNING,
               "Unknown framebuffer texture name, use 'name.fbo', 'name.color.fbo' or 'name.depth.fbo'. "
               "filename:'%s'",
               name.c_str());
        LOG_IN(function, LOG_LEVEL_WARNING, "Couldn't find FBO! '%s'", name.c_str());
        return true;
    }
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
        LOG_IN(function, LOG_LEVEL_TRACE, "Image from fbo! filename:'%s', fboName:'%s', ptr:%p", name.c_str(),
               fboName.c_str(), static_cast<void *>(fbo));
    }
    if (fbo && texture) {
        found.quad = TexturedQuad::newInstance(fbo, texture);
    } else {
        LOG_IN(function, LOG_LEVEL_WARNING, "Couldn't find FBO! '%s'", name.c_str());
    }
    return true;
}

bool resolveSpectrum(const std::string &name, const char *function, ImageFound &found) {
    if (name != "fft0") {
        return false;
    }
    Texture *texture = getFftTexture();
    if (!texture) {
        LOG_IN(function, LOG_LEVEL_WARNING,
               "Image from FFT can't be created, FFT texture not initialized! filename:'%s'", name.c_str());
        return true;
    }
    LOG_IN(function, LOG_LEVEL_TRACE, "Image from FFT! filename:'%s'", name.c_str());
    const GraphicsSettings &graphics = DemoSettings::getInstance().graphics;
    found.quad = TexturedQuad::newInstance(graphics.canvasWidth, graphics.canvasHeight);
    found.quad->setTexture(texture, 0);
    return true;
}

struct ImageResolver {
    const char *kind;
    ImageResolve resolve;
};

// The order in which a name is looked up: image files, video files, framebuffers, the
// spectrum. Each file manager takes only the extensions it decodes.
const ImageResolver IMAGE_RESOLVERS[] = {
    {"image file", resolveFile<Image>},
    {"video file", resolveFile<VideoFile>},
    {"framebuffer", resolveFramebuffer},
    {"spectrum", resolveSpectrum},
};

}  // namespace

duk_ret_t loadScriptImage(duk_context *ctx, const char *function) {
    const char *text = readScriptName(ctx, 0, function);
    if (!text) {
        duk_push_object(ctx);
        return 1;
    }
    const std::string name = text;
    ImageFound found;
    for (const ImageResolver &resolver : IMAGE_RESOLVERS) {
        if (resolver.resolve(name, function, found)) {
            LOG_IN(function, LOG_LEVEL_TRACE, "Image name taken as %s. filename:'%s'", resolver.kind, name.c_str());
            break;
        }
    }
    if (!found.quad) {
        if (found.file) {
            found.quad = TexturedQuad::newInstance(found.file);
        } else {
            LOG_IN(function, LOG_LEVEL_ERROR, "Funky situation: image NULL. filename:'%s'", name.c_str());
        }
    }
    if (!found.quad) {
        LOG_IN(function, LOG_LEVEL_ERROR, "Error in initializing image '%s'", name.c_str());
        duk_push_object(ctx);
        return 1;
    }
    adoptScriptQuad(found.quad);
    pushTextureObject(ctx, found.quad);
    return 1;
}
