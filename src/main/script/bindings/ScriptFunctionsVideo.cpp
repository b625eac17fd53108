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
#include "script/bindings/ScriptTextureObjects.h"

#include <cstring>
#include <string>

namespace {

VideoFile *videoOf(TexturedQuad *quad) { return quad ? dynamic_cast<VideoFile *>(quad->getSource()) : nullptr; }

// A video is an image: the name resolves as imageLoadImage resolves it (images, then
// videos, then framebuffers and the spectrum), with the same log entries.
duk_ret_t duk_videoLoad(duk_context *ctx) { return loadScriptImage(ctx, __func__); }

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
