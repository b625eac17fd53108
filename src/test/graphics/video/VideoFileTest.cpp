// Theora videos on real OpenGL, on a demo clock the test moves by hand: the frame in
// the texture at several demo times for speeds 1 and 2, looping, a future start time,
// pause twice, steps of the video time back (up to and past half a second) and forward,
// reloads, odd sizes, the settings refused, and the bad files each refused with its log
// entry.
#include "support/GlTestFixture.h"
#include "support/GlTestProgram.h"
#include "support/TestSupport.h"
#include "support/VideoFixtures.h"

#include "Logger.h"
#include "Settings.h"
#include "graphics/TextureOpenGl.h"
#include "graphics/video/TheoraPlay.h"
#include "graphics/video/VideoFileTheora.h"
#include "time/Timer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

size_t count(const std::string &text, const std::string &what) {
    size_t found = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        found++;
    }
    return found;
}

// Every picture of a video as a decoder of its own gives it (RGB, bottom row first),
// asked for one frame time after the other.
std::vector<std::vector<uint8_t>> decodedFrames(const std::string &path) {
    std::vector<std::vector<uint8_t>> frames;
    THEORAPLAY_Decoder *decoder = THEORAPLAY_startDecodeFile(path.c_str(), 65535, THEORAPLAY_VIDFMT_RGB);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (decoder && std::chrono::steady_clock::now() < until) {
        if (THEORAPLAY_VideoFrame *frame = THEORAPLAY_getVideo(decoder)) {
            frames.emplace_back(frame->pixels, frame->pixels + size_t{frame->width} * frame->height * 3);
            THEORAPLAY_setCurrentTime(decoder, (frame->timeMs + 1) / 1000.0);
            THEORAPLAY_freeVideo(frame);
        } else if (!THEORAPLAY_isDecoding(decoder) && THEORAPLAY_availableVideo(decoder) == 0) {
            break;
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    THEORAPLAY_stopDecode(decoder);
    return frames;
}

class VideoFileTest : public GlTestFixture {
protected:
    void SetUp() override {
        GlTestFixture::SetUp();
        LoggerSettings::getInstance().logLevel = LOG_LEVEL_TRACE;
        fakeclock::set(fakeclock::START);
        timer = std::make_unique<Timer>(fakeclock::now);
        timer->start();
        previousClock = VideoFile::getClock();
        VideoFile::setClock(timer.get());
        scratch = std::make_unique<ScratchDirectory>();
    }
    void TearDown() override {
        VideoFile::setClock(previousClock);
        scratch.reset();
        GlTestFixture::TearDown();
    }

    void setDemoTime(double seconds) {
        fakeclock::set(fakeclock::START + static_cast<uint64_t>(std::llround(seconds * 1000.0)));
        timer->update();
    }

    std::unique_ptr<VideoFileTheora> loaded(const std::string &path) {
        std::unique_ptr<VideoFileTheora> video(VideoFileTheora::newInstance(path));
        EXPECT_NE(video, nullptr);
        if (video) {
            EXPECT_TRUE(video->load(false));
        }
        return video;
    }

    // The frame number painted in the picture the video's texture shows now.
    static int shownFrame(const VideoFile &video) {
        auto *texture = dynamic_cast<TextureOpenGl *>(video.getTexture());
        if (!texture) {
            ADD_FAILURE() << "no texture";
            return -1;
        }
        std::vector<uint8_t> rgba = readTexturePixels(texture->getId(), FRAMES_WIDTH, FRAMES_HEIGHT);
        return paintedFrameNumber(rgba.data(), 4);
    }

    // Draws at each demo time and gives the frame numbers shown.
    std::vector<int> framesAt(VideoFileTheora &video, const std::vector<double> &times) {
        std::vector<int> shown;
        for (double time : times) {
            setDemoTime(time);
            video.draw();
            shown.push_back(shownFrame(video));
        }
        return shown;
    }

    std::unique_ptr<Timer> timer;
    Timer *previousClock = nullptr;
    std::unique_ptr<ScratchDirectory> scratch;
};

TEST_F(VideoFileTest, LoadShowsTheFirstFrameUprightInAnRgbTexture) {
    auto video = loaded(videoFixture("frames.ogv"));
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->getWidth(), 64);
    EXPECT_EQ(video->getHeight(), 48);
    EXPECT_DOUBLE_EQ(video->getFps(), 10.0);
    EXPECT_FLOAT_EQ(video->getLoopLength(), 3.0f);
    EXPECT_EQ(video->getState(), VideoFileTheora::STOPPED);
    auto *texture = dynamic_cast<TextureOpenGl *>(video->getTexture());
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getFormat(), TEXTURE_FORMAT_RGB);
    std::vector<uint8_t> rgba = readTexturePixels(texture->getId(), 64, 48);
    EXPECT_EQ(paintedFrameNumber(rgba.data(), 4), 0);
    // Texture row 8 is near the bottom of the picture: the red block on the left.
    const uint8_t *red = &rgba[(8 * 64 + 10) * 4];
    EXPECT_GT(red[0], 240);
    EXPECT_LT(red[1], 15);
    EXPECT_LT(red[2], 15);
    // A stopped video keeps its picture whatever the time.
    setDemoTime(2.0);
    video->draw();
    EXPECT_EQ(shownFrame(*video), 0);
}

TEST_F(VideoFileTest, ShowsTheFrameOfTheDemoTimeAtItsSpeed) {
    const struct {
        double speed;
        bool loop;
        std::vector<double> times;
        std::vector<int> frames;
    } cases[] = {
        {1.0, false, {0.05, 0.35, 1.25, 1.26, 2.95, 3.6}, {0, 3, 12, 12, 29, 29}},
        {2.0, false, {0.02, 0.36, 1.25, 1.42}, {0, 7, 25, 28}},
        // The loop length is the video's duration: 3 s of video.
        {1.0, true, {2.95, 3.45, 6.15}, {29, 4, 1}},
        {2.0, true, {1.25, 1.56, 3.08}, {25, 1, 1}},
    };
    for (const auto &entry : cases) {
        setDemoTime(0.0);
        auto video = loaded(videoFixture("frames.ogv"));
        ASSERT_NE(video, nullptr);
        video->setSpeed(entry.speed);
        video->setLoop(entry.loop);
        video->play();
        EXPECT_EQ(framesAt(*video, entry.times), entry.frames) << "speed " << entry.speed << " loop " << entry.loop;
    }
}

// One frame a second (frames 4, 14 and 24 of "frames.ogv"): every drawn frame shows the
// video frame of its time, through loop passes and after seeks back, run after run (the
// decoder's thread starts afresh at each pass and each seek back).
TEST_F(VideoFileTest, AVideoOfOneFrameASecondShowsTheFrameOfEachTime) {
    const std::vector<double> times = {0.0, 0.3, 1.2, 2.5, 3.1, 4.4, 5.7, 6.2, 7.05, 2.2, 0.5, 1.5, 9.9};
    const std::vector<int> frames = {4, 4, 14, 24, 4, 14, 24, 4, 14, 24, 4, 14, 4};
    for (int run = 0; run < 15; run++) {
        setDemoTime(0.0);
        auto video = loaded(videoFixture("one-fps.ogv"));
        ASSERT_NE(video, nullptr);
        EXPECT_DOUBLE_EQ(video->getFps(), 1.0);
        video->setLoop(true);
        video->play();
        EXPECT_EQ(framesAt(*video, times), frames) << "run " << run;
    }
}

TEST_F(VideoFileTest, FpsZeroStaysOnTheFirstFrame) {
    auto video = loaded(videoFixture("frames.ogv"));
    video->setFps(0.0);
    video->play();
    EXPECT_EQ(framesAt(*video, {0.5, 1.5}), (std::vector<int>{0, 0}));
}

TEST_F(VideoFileTest, FutureStartTimeWaitsWithoutADecoderThenStartsFromTheBeginning) {
    auto video = loaded(videoFixture("frames.ogv"));
    video->setStartTime(2.0f);
    video->play();
    setDemoTime(1.0);
    video->draw();
    EXPECT_FALSE(video->hasDecoder());
    EXPECT_EQ(shownFrame(*video), 0);
    EXPECT_EQ(framesAt(*video, {2.55, 3.25}), (std::vector<int>{5, 12}));
    EXPECT_TRUE(video->hasDecoder());
}

TEST_F(VideoFileTest, PauseTwiceContinuesWhereItStopped) {
    auto video = loaded(videoFixture("frames.ogv"));
    video->play();
    EXPECT_EQ(framesAt(*video, {1.05}), (std::vector<int>{10}));
    video->pause();
    EXPECT_EQ(video->getState(), VideoFileTheora::PAUSED);
    EXPECT_EQ(framesAt(*video, {2.0}), (std::vector<int>{10}));
    video->pause();
    EXPECT_EQ(video->getState(), VideoFileTheora::PLAYING);
    EXPECT_NEAR(video->getStartTime(), 0.95f, 1e-4);
    EXPECT_EQ(framesAt(*video, {2.0, 2.25}), (std::vector<int>{10, 13}));
}

// A step back by more than half a second shows the frame of the new time at once, which
// takes a new decoder from the start of the file; a shorter one keeps the picture and
// the decoder, and a step forward goes on with the decoder running.
TEST_F(VideoFileTest, SeekingBackPastHalfASecondRestartsDecodingAndSeekingForwardGoesOn) {
    auto video = loaded(videoFixture("frames.ogv"));
    video->play();
    std::vector<int> shown;
    const std::string forward = captureStandardOutput([&] { shown = framesAt(*video, {1.05, 2.05, 2.55}); });
    EXPECT_EQ(shown, (std::vector<int>{10, 20, 25}));
    EXPECT_EQ(count(forward, "Start decode again"), 0u) << forward;

    const std::string back = captureStandardOutput([&] { shown = framesAt(*video, {2.45, 1.75, 0.25}); });
    EXPECT_EQ(shown, (std::vector<int>{25, 17, 2}));
    EXPECT_EQ(count(back, "Start decode again"), 2u) << back;
}

// The video time moved back or forward by moving the start time while the demo draws
// every 20 ms, on a 25 fps video. A step back by more than half a second decodes again
// from the start of the file, once, and from the first draw after it each draw shows the
// whole picture the decoder gives for the new time. A step back of at most half a second
// goes on with the decoder's next frames: the picture shown at the step stays until the
// time has caught up with it, then the pictures of the time follow. A step forward shows
// the new time's pictures with the decoder running.
TEST_F(VideoFileTest, AStepBackPastHalfASecondShowsTheNewTimesFrameAndAShorterOneHoldsThePicture) {
    const std::string path = videoFixture("frames25.ogv");
    const std::vector<std::vector<uint8_t>> reference = decodedFrames(path);
    ASSERT_EQ(reference.size(), 75u);
    const struct {
        float start;   // the demo time at which the video starts
        int stepAtMs;  // the demo time at which the start time moves
        double step;   // seconds of video time, negative back
    } cases[] = {
        // One frame back with the last draw late in its frame, then early in it.
        {0.0f, 2000, -0.04}, {0.0f, 2020, -0.04},
        {0.0f, 2000, -0.1}, {0.0f, 2000, -0.2}, {0.0f, 2000, -0.4}, {0.0f, 2000, -0.5},
        {0.0f, 1000, -0.4}, {0.0f, 1000, -0.2},
        {0.0f, 2000, -0.55}, {0.0f, 2000, -0.7}, {0.0f, 2000, -1.0}, {0.0f, 1000, -0.7},
        {1.0f, 2000, 0.04}, {1.0f, 2000, 0.1}, {1.0f, 2020, 0.5}, {1.0f, 2000, 1.0},
    };
    for (const auto &entry : cases) {
        const std::string name = "step " + std::to_string(entry.step) + " s at " + std::to_string(entry.stepAtMs) +
                                 " ms, start " + std::to_string(entry.start);
        auto video = loaded(path);
        ASSERT_NE(video, nullptr);
        video->setStartTime(entry.start);
        video->play();
        // Drawn 7 ms into every 20 ms, clear of the frames' 40 ms boundaries.
        const int firstMs = static_cast<int>(entry.start * 1000.0f) + 7;
        int lastMs = firstMs;
        for (int ms = firstMs; ms < entry.stepAtMs; ms += 20) {
            setDemoTime(ms / 1000.0);
            video->draw();
            lastMs = ms;
        }
        // The frame shown at the step, which a short step back keeps.
        const auto held = static_cast<size_t>(std::floor((lastMs - 1000.0 * entry.start) / 40.0));
        const bool restarts = entry.step < -0.5;
        video->setStartTime(static_cast<float>(entry.start - entry.step));
        std::string wrong;
        const std::string log = captureStandardOutput([&] {
            for (int ms = entry.stepAtMs + 7; ms < entry.stepAtMs + 600; ms += 20) {
                setDemoTime(ms / 1000.0);
                video->draw();
                const double videoMs = ms - 1000.0 * static_cast<double>(video->getStartTime());
                auto expected = static_cast<size_t>(std::min(std::floor(videoMs / 40.0), 74.0));
                if (entry.step < 0 && !restarts) {
                    expected = std::max(expected, held);
                }
                auto *texture = dynamic_cast<TextureOpenGl *>(video->getTexture());
                ASSERT_NE(texture, nullptr);
                const std::vector<uint8_t> rgba = readTexturePixels(texture->getId(), FRAMES_WIDTH, FRAMES_HEIGHT);
                bool same = true;
                for (size_t pixel = 0; pixel < reference[expected].size() / 3 && same; pixel++) {
                    same = std::equal(&rgba[pixel * 4], &rgba[pixel * 4 + 3], &reference[expected][pixel * 3]);
                }
                if (!same) {
                    wrong += " at " + std::to_string(ms) + " ms frame " +
                             std::to_string(paintedFrameNumber(rgba.data(), 4)) + " for " + std::to_string(expected);
                }
            }
        });
        EXPECT_EQ(wrong, "") << name;
        EXPECT_EQ(count(log, "Start decode again"), restarts ? 1u : 0u) << name << "\n" << log;
    }
}

// Small steps back, in one move or in several, none of them past half a second from the
// time drawn before: the frame shown and its decoder stay, and the next frame follows.
TEST_F(VideoFileTest, SmallStepsBackKeepTheFrameAndTheDecoder) {
    const struct {
        std::vector<double> times;
        std::vector<int> frames;
    } cases[] = {
        {{1.003, 0.996, 1.012, 1.041}, {25, 25, 25, 26}},
        {{1.003, 0.996, 0.991, 0.986, 1.003}, {25, 25, 25, 25, 25}},
        {{1.003, 0.991, 0.7, 0.55, 1.0, 1.04}, {25, 25, 25, 25, 25, 26}},
    };
    for (const auto &entry : cases) {
        auto video = loaded(videoFixture("frames25.ogv"));
        ASSERT_NE(video, nullptr);
        video->play();
        std::vector<int> shown;
        const std::string log = captureStandardOutput([&] { shown = framesAt(*video, entry.times); });
        EXPECT_EQ(shown, entry.frames) << entry.times.size();
        EXPECT_EQ(count(log, "Start decode again"), 0u) << log;
    }
}

// A video that does not loop shows its last frame past its end (frames25.ogv: frame 74
// from 2.96 s): a first draw there shows it, and so does a decoder started there; a
// step back whose time stays past the end starts nothing again. The rules inside the
// video are kept, measured from the last frame's time: a step back of at most half a
// second from it holds the picture, a longer one starts the decoder once and shows the
// new time's frame at once; a looping video wraps at its duration instead.
TEST_F(VideoFileTest, PastItsEndAVideoShowsItsLastFrameAndAStepBackThereRestartsNothing) {
    const struct {
        const char *name;
        bool loop;
        float start;                // the demo time at which the video starts
        std::vector<double> before;  // demo times drawn first
        std::vector<double> times;   // demo times drawn then
        std::vector<int> frames;     // the frames those show
        size_t restarts;             // decoders started again meanwhile
    } cases[] = {
        {"back 1 s past the end", false, 0.0f, {5.0}, {4.0, 4.02, 3.5, 3.0}, {74, 74, 74, 74}, 0},
        {"back into the last half second", false, 0.0f, {5.0}, {2.9, 2.95, 3.1}, {74, 74, 74}, 0},
        {"back more than half a second into the video", false, 0.0f, {5.0}, {2.0, 2.1, 6.0}, {50, 52, 74}, 1},
        {"a decoder started past the end", false, 2.0f, {0.0, 1.0}, {6.0, 5.0}, {74, 74}, 1},
        {"a first frame inside the video", false, 0.0f, {}, {1.0, 2.96, 7.0}, {25, 74, 74}, 0},
        {"a looping video wraps", true, 0.0f, {5.0}, {4.0, 5.0}, {25, 50}, 1},
    };
    for (const auto &entry : cases) {
        setDemoTime(0.0);
        auto video = loaded(videoFixture("frames25.ogv"));
        ASSERT_NE(video, nullptr);
        video->setStartTime(entry.start);
        video->setLoop(entry.loop);
        video->play();
        const std::vector<int> first = framesAt(*video, entry.before);
        std::vector<int> shown;
        const std::string log = captureStandardOutput([&] { shown = framesAt(*video, entry.times); });
        EXPECT_EQ(shown, entry.frames) << entry.name;
        EXPECT_EQ(count(log, "Start decode again"), entry.restarts) << entry.name << "\n" << log;
        if (!entry.before.empty() && entry.before.back() >= entry.start + 2.96) {
            EXPECT_EQ(first.back(), entry.loop ? 50 : 74) << entry.name;
        }
    }
}

TEST_F(VideoFileTest, ReloadWhilePlayingResetsSettingsAndKeepsTheTexture) {
    auto video = loaded(videoFixture("frames.ogv"));
    video->setSpeed(2.0);
    video->setLoop(true);
    video->setStartTime(0.5f);
    video->play();
    EXPECT_EQ(framesAt(*video, {1.07}), (std::vector<int>{11}));
    Texture *texture = video->getTexture();
    const GLuint id = dynamic_cast<TextureOpenGl *>(texture)->getId();

    ASSERT_TRUE(video->load(false));
    EXPECT_EQ(video->getTexture(), texture);
    EXPECT_EQ(dynamic_cast<TextureOpenGl *>(texture)->getId(), id);
    EXPECT_EQ(video->getState(), VideoFileTheora::STOPPED);
    EXPECT_DOUBLE_EQ(video->getSpeed(), 1.0);
    EXPECT_FLOAT_EQ(video->getStartTime(), 0.0f);
    EXPECT_FALSE(video->isLooping());
    EXPECT_EQ(shownFrame(*video), 0);
    video->play();
    EXPECT_EQ(framesAt(*video, {1.35}), (std::vector<int>{13}));
}

TEST_F(VideoFileTest, InvalidSettingsAreRefusedAndLeftUnchanged) {
    auto video = loaded(videoFixture("frames.ogv"));
    const std::string log = captureStandardOutput([&] {
        video->setSpeed(-1.0);
        video->setFps(-2.0);
        video->setStartTime(-3.0f);
        // What a script's missing number reads as.
        video->setSpeed(NAN);
        video->setFps(INFINITY);
        video->setTime(1.0f);
    });
    EXPECT_DOUBLE_EQ(video->getSpeed(), 1.0);
    EXPECT_DOUBLE_EQ(video->getFps(), 10.0);
    EXPECT_FLOAT_EQ(video->getStartTime(), 0.0f);
    EXPECT_NE(log.find("invalidSpeedValue:-1.000000"), std::string::npos) << log;
    EXPECT_NE(log.find("invalidSpeedValue:nan"), std::string::npos) << log;
    EXPECT_NE(log.find("invalidFpsValue:-2.000000"), std::string::npos) << log;
    EXPECT_NE(log.find("invalidStartTimeValue:-3.000000"), std::string::npos) << log;
    EXPECT_NE(log.find("You can't rewind video"), std::string::npos) << log;

    // Playing, setTime puts the video at that time now.
    video->play();
    setDemoTime(5.0);
    video->setTime(1.0f);
    EXPECT_FLOAT_EQ(video->getStartTime(), 4.0f);
    video->draw();
    EXPECT_EQ(shownFrame(*video), 10);
    video->stop();
    EXPECT_EQ(video->getState(), VideoFileTheora::STOPPED);
    EXPECT_FLOAT_EQ(video->getStartTime(), 0.0f);
}

// Rows of 161 RGB pixels are not 4-byte aligned: the whole picture still arrives.
TEST_F(VideoFileTest, OddSizedFramesUploadWhole) {
    auto video = loaded(videoFixture("odd.ogv"));
    ASSERT_NE(video, nullptr);
    ASSERT_EQ(video->getWidth(), ODD_WIDTH);
    ASSERT_EQ(video->getHeight(), ODD_HEIGHT);
    const std::vector<uint8_t> reference = readFileBytes(videoFixture("odd-frame0.yuv"));
    auto *texture = dynamic_cast<TextureOpenGl *>(video->getTexture());
    ASSERT_NE(texture, nullptr);
    std::vector<uint8_t> rgba = readTexturePixels(texture->getId(), ODD_WIDTH, ODD_HEIGHT);
    int mismatches = 0;
    for (int y = 0; y < ODD_HEIGHT; y++) {
        for (int x = 0; x < ODD_WIDTH; x++) {
            const Rgb8 expected = yuv420PixelToRgb(reference, ODD_WIDTH, ODD_HEIGHT, x, y);
            const uint8_t *pixel = &rgba[static_cast<size_t>((ODD_HEIGHT - 1 - y) * ODD_WIDTH + x) * 4];
            mismatches += std::abs(pixel[0] - expected.r) > 1 || std::abs(pixel[1] - expected.g) > 1 ||
                          std::abs(pixel[2] - expected.b) > 1;
        }
    }
    EXPECT_EQ(mismatches, 0);
}

TEST_F(VideoFileTest, OnlyOggAndOgvNamesAreVideos) {
    for (const char *name : {"a.ogv", "b.OGG", "c.Ogv"}) {
        std::unique_ptr<VideoFileTheora> video(VideoFileTheora::newInstance(name));
        EXPECT_NE(video, nullptr) << name;
    }
    for (const char *name : {"a.png", "b.ogv.txt", "noextension"}) {
        std::unique_ptr<VideoFileTheora> video(VideoFileTheora::newInstance(name));
        EXPECT_EQ(video, nullptr) << name;
    }
}

// Each refusal says why. The frame of 16384 x 16384 that a few kilobytes claim is
// refused before the decoder takes memory for it (it would take gigabytes and minutes).
TEST_F(VideoFileTest, BadFilesAreRefusedWithTheirEntry) {
    const std::vector<uint8_t> frames = readFileBytes(videoFixture("frames.ogv"));
    const std::string dir = scratch->path() + "/";
    writeFileBytes(dir + "cut.ogv", std::vector<uint8_t>(frames.begin(), frames.begin() + 300));
    writeTextFile(dir + "text.ogv", "not an Ogg file\n");
    writeFileBytes(dir + "422.ogv", withIdentificationHeader(frames, [](uint8_t *body) {
                       body[THEORA_PIXEL_FORMAT_BYTE] = static_cast<uint8_t>((body[THEORA_PIXEL_FORMAT_BYTE] & ~0x18) | 0x10);
                   }));
    writeFileBytes(dir + "huge.ogv", withFrameSize(frames, 16384, 16384));
    writeFileBytes(dir + "slow.ogv", withFrameRate(frames, 1, 4294967295u));
    const struct {
        std::string path;
        std::string entry;
    } cases[] = {
        {videoFixture("audio-only.ogg"), "Could not initialize video! '" + videoFixture("audio-only.ogg") +
                                             "': no Theora stream"},
        {videoFixture("yuv444.ogv"), "': pixel format 4:4:4 not supported"},
        {dir + "422.ogv", "Could not initialize video! '" + dir + "422.ogv': pixel format 4:2:2 not supported"},
        {dir + "huge.ogv", "': frame size 16384x16384 is larger than 8192 pixels a side"},
        {dir + "slow.ogv", "': frame rate 1/4294967295 is below one frame in 49.7 days"},
        {dir + "cut.ogv", "Could not initialize video!"},
        {dir + "text.ogv", "Could not initialize video!"},
        {dir + "missing.ogv", "Not a file."},
    };
    for (const auto &entry : cases) {
        std::unique_ptr<VideoFileTheora> video(VideoFileTheora::newInstance(entry.path));
        ASSERT_NE(video, nullptr);
        bool result = true;
        const std::string log = captureStandardOutput([&] { result = video->load(false); });
        EXPECT_FALSE(result) << entry.path;
        EXPECT_NE(log.find(entry.entry), std::string::npos) << log;
        EXPECT_FALSE(video->hasDecoder()) << entry.path;
        EXPECT_EQ(video->getTexture(), nullptr);
        video->play();
        video->draw();
    }
}

// The load entry names a Vorbis stream beside the picture and says it is not played;
// a stray byte in front of the first page is skipped.
TEST_F(VideoFileTest, AVorbisStreamIsNamedAndAStrayByteSkipped) {
    std::unique_ptr<VideoFileTheora> video(VideoFileTheora::newInstance(videoFixture("audio-first.ogv")));
    ASSERT_NE(video, nullptr);
    bool result = false;
    std::string log = captureStandardOutput([&] { result = video->load(false); });
    EXPECT_TRUE(result);
    EXPECT_NE(log.find("audio:ignored (the Vorbis stream is not played), video:true"), std::string::npos) << log;

    std::vector<uint8_t> stray = readFileBytes(videoFixture("frames.ogv"));
    stray.insert(stray.begin(), 0x55);
    writeFileBytes(scratch->path() + "/stray.ogv", stray);
    auto skipped = loaded(scratch->path() + "/stray.ogv");
    ASSERT_NE(skipped, nullptr);
    EXPECT_EQ(shownFrame(*skipped), 0);
    EXPECT_FLOAT_EQ(skipped->getLoopLength(), 3.0f);
    log = captureStandardOutput([&] { result = loaded(videoFixture("frames.ogv")) != nullptr; });
    EXPECT_NE(log.find("audio:false, video:true"), std::string::npos) << log;
}

// A good video whose file turns bad keeps its texture object and last picture.
TEST_F(VideoFileTest, FailedReloadKeepsTheLastPicture) {
    const std::string path = scratch->path() + "/video.ogv";
    writeFileBytes(path, readFileBytes(videoFixture("frames.ogv")));
    auto video = loaded(path);
    Texture *texture = video->getTexture();
    writeTextFile(path, "broken\n");
    EXPECT_FALSE(video->load(false));
    EXPECT_FALSE(video->hasDecoder());
    EXPECT_EQ(video->getTexture(), texture);
    EXPECT_EQ(shownFrame(*video), 0);
}

}  // namespace
