// videoLoad, videoSetStartTime, videoSetSpeed, videoSetFps, videoSetLoop, videoPlay and
// videoDraw. videoLoad hands scripts a textured quad of a video, as imageLoadImage does
// for images; the other functions act on the video a quad shows and do nothing for a
// quad of anything else.
#include "script/bindings/ScriptFunctionTable.h"

#include "Logger.h"
#include "graphics/TextureOpenGl.h"
#include "graphics/TexturedQuad.h"
#include "graphics/video/VideoFile.h"
#include "script/bindings/ScriptBindingState.h"
#include "script/bindings/ScriptObjectArguments.h"

#include <cstring>
#include <string>

namespace {

VideoFile *videoOf(TexturedQuad *quad) { return quad ? dynamic_cast<VideoFile *>(quad->getSource()) : nullptr; }

// Names that are no video (images, framebuffers, the spectrum) resolve exactly as
// imageLoadImage resolves them, with its log entries.
duk_ret_t loadAsImage(duk_context *ctx) {
    for (size_t i = 0; i < IMAGE_FUNCTIONS.count; i++) {
        const ScriptFunctionRow &row = IMAGE_FUNCTIONS.rows[i];
        if (row.function && std::strcmp(row.name, "imageLoadImage") == 0) {
            return row.function(ctx);
        }
    }
    duk_push_object(ctx);
    return 1;
}

duk_ret_t duk_videoLoad(duk_context *ctx) {
    const char *text = readText(ctx, 0);
    const std::string name = text ? text : "";
    VideoFile *video = findVideoFile(name);
    if (!video) {
        return loadAsImage(ctx);
    }
    if (!video->isLoaded() || video->modified()) {
        video->load(false);
    }
    TexturedQuad *quad = TexturedQuad::newInstance(video);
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
    const auto *texture = dynamic_cast<const TextureOpenGl *>(quad->getTexture(0));
    duk_push_uint(ctx, texture ? texture->getId() : 0);
    duk_put_prop_string(ctx, -2, "id");
    return 1;
}

const ScriptFunctionRow VIDEO_ROWS[] = {
    {"videoLoad", duk_videoLoad, 1},
    SCRIPT_FUNCTION(videoSetStartTime,
                    [](TexturedQuad *quad, float seconds) {
                        if (VideoFile *video = videoOf(quad)) {
                            video->setStartTime(seconds);
                        }
                    }),
    SCRIPT_FUNCTION(videoSetSpeed,
                    [](TexturedQuad *quad, double speed) {
                        if (VideoFile *video = videoOf(quad)) {
                            video->setSpeed(speed);
                        }
                    }),
    SCRIPT_FUNCTION(videoSetFps,
                    [](TexturedQuad *quad, double fps) {
                        if (VideoFile *video = videoOf(quad)) {
                            video->setFps(fps);
                        }
                    }),
    // Only the number 1 turns looping on; the boolean true reads as off.
    SCRIPT_FUNCTION(videoSetLoop,
                    [](TexturedQuad *quad, bool loop) {
                        if (VideoFile *video = videoOf(quad)) {
                            video->setLoop(loop);
                        }
                    }),
    SCRIPT_FUNCTION(videoPlay,
                    [](TexturedQuad *quad) {
                        if (VideoFile *video = videoOf(quad)) {
                            video->play();
                        }
                    }),
    SCRIPT_FUNCTION(videoDraw,
                    [](TexturedQuad *quad) {
                        if (VideoFile *video = videoOf(quad)) {
                            video->draw();
                        }
                    }),
};

}  // namespace

const ScriptFunctionList VIDEO_FUNCTIONS = makeScriptFunctionList(VIDEO_ROWS);
