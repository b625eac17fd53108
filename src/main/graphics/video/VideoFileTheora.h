// Ogg Theora videos through the Theora decoder: one decoder per video, paced by the
// video's time, and one RGB texture updated in place with the frame of that time.
#pragma once

#include "graphics/video/TheoraPlay.h"
#include "graphics/video/VideoFile.h"
#include "io/MemoryManager.h"

#include <cstdint>
#include <memory>

class VideoFileTheora : public VideoFile {
public:
    // A new, unloaded video; none for a name that is not an ".ogv" or ".ogg" file.
    static VideoFileTheora *newInstance(const std::string &name);
    ~VideoFileTheora() override;

    bool isSupported() const override;
    // Starts decoding from the beginning and shows the first frame. A reload resets
    // every setting but keeps the texture object, so quads that show it stay valid.
    bool load(bool rollback) override;

    void setSpeed(double newSpeed) override;
    void setFps(double newFps) override;
    void setLoop(bool newLoop) override { loop = newLoop; }
    void play() override { state = PLAYING; }
    void setStartTime(float seconds) override;
    void setTime(float seconds) override;
    void stop() override;
    void pause() override;
    void draw() override;

    enum State : int32_t { STOPPED = 0, PLAYING = 1, PAUSED = 2 };
    State getState() const { return state; }
    float getStartTime() const { return startTime; }
    double getSpeed() const { return speed; }
    double getFps() const { return fps; }
    bool isLooping() const { return loop; }
    int32_t getFrameIndex() const { return frameIndex; }
    // Seconds of video after which a looping video starts again (its duration).
    float getLoopLength() const { return loopLength; }
    bool hasDecoder() const { return codec && codec->decoder; }
    // Time in milliseconds of the frame the texture shows; -1 without one.
    int64_t getShownFrameTimeMs() const;

private:
    explicit VideoFileTheora(const std::string &name);

    struct Frame {
        THEORAPLAY_VideoFrame *video = nullptr;
        THEORAPLAY_AudioPacket *audio = nullptr;
        uint32_t position = 0;
    };
    struct Codec {
        THEORAPLAY_Decoder *decoder = nullptr;
        Frame *currentFrame = nullptr;
        // The first frame taken that lies after the time asked for: it is shown later.
        THEORAPLAY_VideoFrame *nextFrame = nullptr;
    };

    bool loadVideoTheora();
    bool loadVideoTheoraFrame(double target);
    // Whether the frame held starts more than half a second after `target`: the time
    // went back by more than the decoder goes on from.
    bool heldFrameIsAhead(double target) const;
    bool videoRefreshFrame();
    void freeFrame(Frame *frame);
    void stopDecoder();
    void reset();
    double demoTime() const;

    float startTime = 0.0f;
    float pauseStart = 0.0f;
    float loopLength = 0.0f;
    State state = STOPPED;
    double fps = 0.0;
    double speed = 1.0;
    int32_t frameIndex = 0;
    bool loop = false;
    int32_t codecType = 0;
    std::unique_ptr<Codec> codec;
    // Which pass of a looping video was shown last.
    int64_t loopIteration = 0;
    // The video time of the last draw while playing.
    double drawnTime = 0.0;
    // The time of the last frame, which a video that does not loop shows past its end;
    // negative when the file does not tell its duration.
    double lastFrameStart = -1.0;
};

// The video manager creates Theora videos.
template <> struct MemoryManagerTraits<VideoFile> {
    static constexpr const char *name = "VideoFile";
    static VideoFile *newInstance(const std::string &name) { return VideoFileTheora::newInstance(name); }
};
