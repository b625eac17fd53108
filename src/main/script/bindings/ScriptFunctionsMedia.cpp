// audioLoad, audioPlay, audioSetDuration and audioStop on the audio output, sound
// files named by their paths, and imageLoadImage, which hands scripts a textured quad
// of an image file, a framebuffer texture or the music spectrum.
#include "script/bindings/ScriptFunctionTable.h"

#include "audio/AudioSdl.h"
#include "script/bindings/ScriptTextureObjects.h"

namespace {

// A sound a script names goes to the audio output as the demo's song does: a file that
// is missing or not Ogg Vorbis ends the program there, with the reason.
duk_ret_t duk_audioLoad(duk_context *ctx) {
    if (const char *name = readScriptName(ctx, 0, __func__)) {
        AudioSdl::getInstance().load(name);
    }
    return 0;
}

duk_ret_t duk_audioPlay(duk_context *ctx) {
    if (const char *name = readScriptName(ctx, 0, __func__)) {
        AudioSdl::getInstance().play(name);
    }
    return 0;
}

duk_ret_t duk_audioSetDuration(duk_context *ctx) {
    const char *name = readScriptName(ctx, 0, __func__);
    double seconds = 0.0;
    if (name && readScriptNumbers(ctx, 1, 1, &seconds, __func__)) {
        AudioSdl::getInstance().setDuration(name, seconds);
    }
    return 0;
}

duk_ret_t duk_audioStop(duk_context *) {
    AudioSdl::getInstance().stop();
    return 0;
}

duk_ret_t duk_imageLoadImage(duk_context *ctx) {
    return loadScriptImage(ctx, __func__);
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
