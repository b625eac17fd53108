// Theora video playback: the video's time is (demo time - start time) x speed, wrapped
// by the video's duration when it loops, else held at its last frame past its end.
// Each new frame number asks the decoder for the frame showing at that time: frames
// before it are dropped, a later one is kept for later, and a step back by more than
// half a second restarts decoding.
#include "graphics/video/VideoFileTheora.h"

#include <epoxy/gl.h>

#include "Logger.h"
#include "graphics/Texture.h"
#include "graphics/TextureOpenGl.h"
#include "graphics/video/OggTheoraDuration.h"
#include "time/SystemTime.h"
#include "time/Timer.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <climits>
#include <cmath>
#include <new>

namespace {

Timer *videoClock = nullptr;

constexpr uint32_t MAX_QUEUED_FRAMES = 65535;
// How long the main thread sleeps at a time while the decoder has no frame ready.
constexpr uint32_t FRAME_WAIT_MS = 10;
constexpr uint64_t SLOW_DECODE_MS = 1000;
// Longest the main thread waits for the decoder's next picture: a stream that gives
// none by then (a huge frame it claims, a stuck input) is not waited for further. A
// decoder that goes on giving pictures is waited for until it has the one asked for,
// however long its way through the file takes: stopped on the way, the wait would show
// an earlier picture than the time's.
constexpr uint64_t MAX_DECODE_WAIT_MS = 10000;
// A restart decodes from the start of the file, which takes longer the later the time
// in it: a step back of up to this much goes on with the decoder's next frames instead,
// and the picture stays until the time has caught up with it.
constexpr double RESTART_BACKWARDS_SECONDS = 0.5;

// Scripts pass NaN for a missing number; neither it nor an infinity is a usable setting.
bool validValue(double value) { return std::isfinite(value) && value >= 0; }

// Beyond 8K (7680 wide) a picture cannot be decoded and uploaded within a frame, and a
// header claiming 16384 x 16384 in a few kilobytes would have the decoder take gigabytes
// and minutes on it.
constexpr uint32_t MAX_VIDEO_SIDE = 8192;

// The largest picture side a video may have: it must fit one texture, and the bound
// above. Without a GL context (nothing can be shown then) only that bound holds.
uint32_t largestVideoSide() {
    static const uint32_t side = [] {
        GLint size = 0;
        if (epoxy_gl_version() != 0) {
            glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
        }
        return size > 0 ? std::min(static_cast<uint32_t>(size), MAX_VIDEO_SIDE) : MAX_VIDEO_SIDE;
    }();
    return side;
}

}  // namespace

void VideoFile::setClock(Timer *timer) { videoClock = timer; }

Timer *VideoFile::getClock() { return videoClock; }

VideoFile *findVideoFile(const std::string &name) {
    return MemoryManager<VideoFile>::getInstance().getResource(name, false);
}

VideoFileTheora *VideoFileTheora::newInstance(const std::string &name) {
    VideoFileTheora *video = new (std::nothrow) VideoFileTheora(name);
    if (!video) {
        LOG_FATAL("Could not allocate memory for video file:'%s'", name.c_str());
        return nullptr;
    }
    if (!video->isSupported()) {
        delete video;
        return nullptr;
    }
    return video;
}

VideoFileTheora::VideoFileTheora(const std::string &name) : VideoFile(name) { reset(); }

VideoFileTheora::~VideoFileTheora() {
    if (texture) {
        LOG_DEBUG("Deconstructing video and texture. file:'%s', texture:%p", getFilePath().c_str(),
                  static_cast<void *>(texture));
        delete texture;
        texture = nullptr;
    }
    reset();
}

bool VideoFileTheora::isSupported() const {
    const std::string extension = getLowerCaseExtension();
    return extension == "ogv" || extension == "ogg";
}

bool VideoFileTheora::load(bool /*rollback*/) {
    const char *path = getFilePath().c_str();
    if (!beginLoadWithData()) {
        return false;
    }
    reset();
    codecType = 1;
    codec.reset(new (std::nothrow) Codec());
    if (!codec) {
        LOG_FATAL("Could not allocate memory for video. file:'%s'", path);
        codecType = 0;
        return false;
    }
    loopLength = static_cast<float>(oggTheoraDuration(getData(), static_cast<size_t>(getDataSize())));
    if (!loadVideoTheora()) {
        LOG_ERROR("Could not load video '%s'!", path);
        // Nothing of a refused file keeps running; the last good picture stays.
        reset();
        return false;
    }
    return true;
}

bool VideoFileTheora::loadVideoTheora() {
    const char *path = getFilePath().c_str();
    loadVideoTheoraFrame(0.0);
    THEORAPLAY_Decoder *decoder = codec->decoder;
    const Frame *held = codec->currentFrame;
    if (!THEORAPLAY_isInitialized(decoder) || !THEORAPLAY_hasVideoStream(decoder) || !held || !held->video) {
        std::string reason = THEORAPLAY_errorText(decoder);
        if (reason.empty() && decoder && THEORAPLAY_isDecoding(decoder)) {
            reason = "no picture within " + std::to_string(MAX_DECODE_WAIT_MS / 1000) + " s";
        }
        if (reason.empty()) {
            LOG_ERROR("Could not initialize video! '%s'", path);
        } else {
            LOG_ERROR("Could not initialize video! '%s': %s", path, reason.c_str());
        }
        return false;
    }
    width = static_cast<int32_t>(held->video->width);
    height = static_cast<int32_t>(held->video->height);
    fps = held->video->fps;
    // Frame times are the stream's, whatever frame rate a script sets later.
    if (loopLength > 0 && fps > 0) {
        lastFrameStart = std::max(0.0, static_cast<double>(loopLength) - 1.0 / fps);
    }
    if (!videoRefreshFrame()) {
        return false;
    }
    // Videos play silent: a Vorbis stream in the file is named, and said to be left alone.
    const char *audio = THEORAPLAY_hasAudioStream(decoder)           ? "true"
                        : THEORAPLAY_hasIgnoredVorbisStream(decoder) ? "ignored (the Vorbis stream is not played)"
                                                                     : "false";
    LOG_INFO("Loaded video '%s'! dimensions:%dx%d, fps:%.2f, audio:%s, video:%s", path, width, height, fps, audio,
             THEORAPLAY_hasVideoStream(decoder) ? "true" : "false");
    return true;
}

bool VideoFileTheora::videoRefreshFrame() {
    const THEORAPLAY_VideoFrame *video = codec->currentFrame->video;
    const auto frameWidth = static_cast<int32_t>(video->width);
    const auto frameHeight = static_cast<int32_t>(video->height);
    if (!texture) {
        TextureOpenGl *created = TextureOpenGl::newInstance();
        if (created) {
            created->setFormat(TEXTURE_FORMAT_RGB);
        }
        texture = created;
    }
    // A reload of the same size keeps even the GL name, which scripts may hold as "id".
    auto *glTexture = dynamic_cast<TextureOpenGl *>(texture);
    const bool sameSize = glTexture && glTexture->getId() != 0 && glTexture->getWidth() == frameWidth &&
                          glTexture->getHeight() == frameHeight;
    if (!texture || !(sameSize ? texture->update(video->pixels)
                               : texture->create(frameWidth, frameHeight, video->pixels))) {
        LOG_ERROR("Could not load image, error creating texture. file:'%s' width:%d, height:%d, texture:%p",
                  getFilePath().c_str(), frameWidth, frameHeight, static_cast<void *>(texture));
        return false;
    }
    return true;
}

void VideoFileTheora::setSpeed(double newSpeed) {
    if (!validValue(newSpeed)) {
        LOG_ERROR("Invalid value given! video:'%s', invalidSpeedValue:%f", getFilePath().c_str(), newSpeed);
        return;
    }
    speed = newSpeed;
}

void VideoFileTheora::setFps(double newFps) {
    if (!validValue(newFps)) {
        LOG_ERROR("Invalid value given! video:'%s', invalidFpsValue:%f", getFilePath().c_str(), newFps);
        return;
    }
    fps = newFps;
}

void VideoFileTheora::setStartTime(float seconds) {
    if (!validValue(seconds)) {
        LOG_ERROR("Invalid value given! video:'%s', invalidStartTimeValue:%f", getFilePath().c_str(), seconds);
        return;
    }
    startTime = seconds;
}

void VideoFileTheora::setTime(float seconds) {
    if (!std::isfinite(seconds)) {
        return;
    }
    if (state != PLAYING) {
        LOG_WARNING("You can't rewind video '%s' when it's not playing!", getFilePath().c_str());
        return;
    }
    startTime = static_cast<float>(demoTime() - seconds);
}

void VideoFileTheora::stop() {
    state = STOPPED;
    startTime = 0.0f;
}

void VideoFileTheora::pause() {
    if (state == PLAYING) {
        state = PAUSED;
        pauseStart = static_cast<float>(demoTime());
        return;
    }
    state = PLAYING;
    startTime += static_cast<float>(demoTime()) - pauseStart;
    pauseStart = 0.0f;
}

void VideoFileTheora::draw() {
    if (codecType != 1 || !codec) {
        return;
    }
    const double x = demoTime() - startTime;
    if (x < 0) {
        if (state == PLAYING && codec->decoder) {
            stopDecoder();
        }
        return;
    }
    // A stopped or paused video keeps its picture.
    if (state != PLAYING) {
        return;
    }
    double videoTime = speed * x;
    int64_t iteration = 0;
    if (loop && loopLength > 0) {
        // A huge speed gives more passes than a 64-bit count holds, or no number at all.
        const double passes = std::floor(videoTime / loopLength);
        if (!std::isfinite(passes)) {
            return;
        }
        iteration = passes >= 9.2e18 ? INT64_MAX : static_cast<int64_t>(passes);
        videoTime = std::fmod(videoTime, static_cast<double>(loopLength));
    } else if (lastFrameStart >= 0.0 && videoTime > lastFrameStart) {
        // Past its end a video that does not loop shows its last frame: every later time
        // is that frame's time. So a step back that stays past the end is no step at all
        // (it would start the decoder again for a picture that does not change), and the
        // decoder is asked for a time it has a picture for: one asked for a time over a
        // second past its last picture passes that picture over whenever its queue holds
        // an earlier one.
        videoTime = lastFrameStart;
    }
    // A step back is also measured from the time drawn before, not only from the held
    // frame: that frame began up to a frame's duration before that time, so a step back
    // of a little over half a second would keep it, the picture from before the step,
    // on screen until the video time had caught up with it again.
    const bool steppedBack = drawnTime - videoTime > RESTART_BACKWARDS_SECONDS;
    drawnTime = videoTime;
    const double frame = std::floor(fps * videoTime);
    if (!std::isfinite(frame)) {
        return;
    }
    const auto n = static_cast<int32_t>(std::min(frame, static_cast<double>(INT32_MAX)));
    // The same frame number can still need another frame: a number counted at another
    // rate than the stream's may stay the same over a step back.
    const bool restart = steppedBack || heldFrameIsAhead(videoTime);
    if (n == frameIndex && iteration == loopIteration && !restart) {
        return;
    }
    if (restart) {
        // The frames before the one shown are gone from the decoder: it starts again.
        stopDecoder();
    }
    if (iteration != loopIteration) {
        // Every pass of a loop decodes from the start of the file again.
        stopDecoder();
        loopIteration = iteration;
    }
    frameIndex = n;
    const Frame *before = codec->currentFrame;
    if (loadVideoTheoraFrame(videoTime) && codec->currentFrame && codec->currentFrame != before &&
        codec->currentFrame->video) {
        videoRefreshFrame();
    }
}

bool VideoFileTheora::heldFrameIsAhead(double target) const {
    const Frame *held = codec ? codec->currentFrame : nullptr;
    return held && held->video && held->video->timeMs / 1000.0 > target + RESTART_BACKWARDS_SECONDS;
}

bool VideoFileTheora::loadVideoTheoraFrame(double target) {
    const char *path = getFilePath().c_str();
    Frame *held = codec->currentFrame;
    if (heldFrameIsAhead(target)) {
        stopDecoder();
    }
    if (!codec->decoder) {
        LOG_DEBUG("Start decode again '%s'", path);
        codec->decoder =
            THEORAPLAY_startDecodeFile(path, MAX_QUEUED_FRAMES, THEORAPLAY_VIDFMT_RGB, largestVideoSide());
        if (!codec->decoder) {
            LOG_ERROR("Could not decode file! '%s'", path);
            return false;
        }
    }
    THEORAPLAY_Decoder *decoder = codec->decoder;
    THEORAPLAY_setCurrentTime(decoder, target);

    // The frame showing at the target is the last one that starts at or before it
    // (frame times are whole milliseconds, hence the half millisecond).
    const double targetMs = target * 1000.0 + 0.5;
    THEORAPLAY_VideoFrame *showing = nullptr;
    const uint64_t started = SystemTime::getTimeInMilliseconds();
    uint64_t lastPicture = started;
    int slow = 0;
    for (;;) {
        THEORAPLAY_VideoFrame *frame = codec->nextFrame ? codec->nextFrame : THEORAPLAY_getVideo(decoder);
        codec->nextFrame = nullptr;
        const uint64_t now = SystemTime::getTimeInMilliseconds();
        const uint64_t elapsed = now - started;
        if (frame) {
            lastPicture = now;
        }
        if (elapsed > SLOW_DECODE_MS && slow == 0) {
            slow = 1;
            LOG_INFO("Tried to decode video over %d ms. Slowness... video:%s", static_cast<int>(elapsed), path);
            // The demo waits for the video instead of skipping it: the clock goes back to
            // the time of this frame, which it last read (the decoding took place after
            // that), and holds it until the picture is there. Not further back: that
            // would be a step back, and a new decoder from the start of the file. A
            // clock that follows the music is left alone: set back, the song would play
            // part of itself again, so there the video catches up with the music instead.
            if (videoClock && !videoClock->isPaused() && !videoClock->audioDrivesTime()) {
                videoClock->setTime(videoClock->getTimeInSeconds());
                videoClock->pause(true);
                slow = 2;
            }
        }
        if (frame) {
            if (frame->timeMs <= targetMs) {
                THEORAPLAY_freeVideo(showing);
                showing = frame;
                continue;
            }
            codec->nextFrame = frame;
            break;
        }
        if (now - lastPicture > MAX_DECODE_WAIT_MS) {
            LOG_WARNING("Video decoder gave no frame in %d ms, not waiting for it. video:%s",
                        static_cast<int>(now - lastPicture), path);
            break;
        }
        if (!THEORAPLAY_isDecoding(decoder)) {
            // Frames queued just before the worker ended are still to be looked at.
            if (THEORAPLAY_availableVideo(decoder) == 0) {
                break;
            }
            continue;
        }
        THEORAPLAY_waitForVideo(decoder, FRAME_WAIT_MS);
    }
    if (slow == 2 && videoClock && videoClock->isPaused()) {
        videoClock->pause(false);
    }
    // Before the first frame of a fresh decoder nothing starts earlier: show the first.
    if (!showing && !held && codec->nextFrame) {
        showing = codec->nextFrame;
        codec->nextFrame = nullptr;
    }
    if (!showing) {
        return true;
    }
    auto *record = new (std::nothrow) Frame();
    if (!record) {
        THEORAPLAY_freeVideo(showing);
        return false;
    }
    record->video = showing;
    record->position = showing->position;
    while (THEORAPLAY_AudioPacket *packet = THEORAPLAY_getAudio(decoder)) {
        THEORAPLAY_freeAudio(packet);
    }
    if (held) {
        freeFrame(held);
    }
    codec->currentFrame = record;
    return true;
}

int64_t VideoFileTheora::getShownFrameTimeMs() const {
    if (!codec || !codec->currentFrame || !codec->currentFrame->video) {
        return -1;
    }
    return codec->currentFrame->video->timeMs;
}

void VideoFileTheora::freeFrame(Frame *frame) {
    if (!frame) {
        return;
    }
    THEORAPLAY_freeVideo(frame->video);
    THEORAPLAY_freeAudio(frame->audio);
    delete frame;
}

void VideoFileTheora::stopDecoder() {
    THEORAPLAY_freeVideo(codec->nextFrame);
    codec->nextFrame = nullptr;
    THEORAPLAY_stopDecode(codec->decoder);
    codec->decoder = nullptr;
}

void VideoFileTheora::reset() {
    if (codec) {
        freeFrame(codec->currentFrame);
        codec->currentFrame = nullptr;
        stopDecoder();
        codec.reset();
    }
    startTime = 0.0f;
    pauseStart = 0.0f;
    loopLength = 0.0f;
    state = STOPPED;
    fps = 0.0;
    speed = 1.0;
    frameIndex = 0;
    loop = false;
    codecType = 0;
    loopIteration = 0;
    drawnTime = 0.0;
    lastFrameStart = -1.0;
}

double VideoFileTheora::demoTime() const { return videoClock ? videoClock->getTimeInSeconds() : 0.0; }
