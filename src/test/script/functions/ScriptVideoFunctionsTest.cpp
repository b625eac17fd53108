// The video functions on the real player: a video loaded, set up, played and drawn
// from script shows the frame of the demo time in its texture; the functions leave
// quads of other things and none alone; missing and bad files give empty objects; the
// player's exit stops every video.
#include "support/PlayerTestSupport.h"
#include "support/GlTestProgram.h"
#include "support/VideoFixtures.h"

#include "graphics/video/VideoFileTheora.h"
#include "io/MemoryManager.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace {

class ScriptVideoFunctionsTest : public PlayerTest {
protected:
    void copyFixture(const std::string &name) {
        std::filesystem::copy_file(videoFixture(name), scratch->path() + "/" + name);
    }

    static void freezeDemoTime(double seconds) {
        Timer &timer = player().getTimer();
        timer.pause(true);
        // Seeks count from the time of the last update, as in the frame loop.
        timer.update();
        timer.setTime(seconds);
    }

    static int shownFrame(const std::string &object) {
        const auto id = static_cast<GLuint>(std::stoul(scriptValue(object + ".id")));
        std::vector<uint8_t> rgba = readTexturePixels(id, FRAMES_WIDTH, FRAMES_HEIGHT);
        return paintedFrameNumber(rgba.data(), 4);
    }

    static VideoFileTheora *video(const std::string &name) {
        return dynamic_cast<VideoFileTheora *>(MemoryManager<VideoFile>::getInstance().getResource(name, false));
    }
};

TEST_F(ScriptVideoFunctionsTest, ScriptPlaysAVideoThroughItsQuad) {
    copyFixture("frames.ogv");
    startPlayer();
    EXPECT_EQ(scriptValue("var v = videoLoad('frames.ogv'); v.width + 'x' + v.height"), "64x48");
    EXPECT_NE(scriptValue("v.id"), "0");
    VideoFileTheora *frames = video("frames.ogv");
    ASSERT_NE(frames, nullptr);
    EXPECT_EQ(shownFrame("v"), 0);

    freezeDemoTime(1.25);
    scriptValue("videoSetSpeed(v.ptr, 2); videoSetFps(v.ptr, 10); videoSetStartTime(v.ptr, 0.5);"
                "videoPlay(v.ptr); videoDraw(v.ptr)");
    EXPECT_EQ(frames->getState(), VideoFileTheora::PLAYING);
    EXPECT_DOUBLE_EQ(frames->getSpeed(), 2.0);
    EXPECT_FLOAT_EQ(frames->getStartTime(), 0.5f);
    EXPECT_EQ(shownFrame("v"), 15);

    // Only the number 1 turns looping on.
    scriptValue("videoSetLoop(v.ptr, true)");
    EXPECT_FALSE(frames->isLooping());
    scriptValue("videoSetLoop(v.ptr, 1)");
    EXPECT_TRUE(frames->isLooping());

    // Each load gives a new quad of the same video.
    EXPECT_EQ(scriptValue("var w = videoLoad('frames.ogv'); (w.ptr !== v.ptr) + ',' + (w.id === v.id)"), "true,true");
}

// A 25 fps video moved back with videoSetStartTime. Past half a second, every frame
// drawn from then on, the first one included, shows the video frame of the new time;
// by half a second or less the picture shown stays until the time has caught up with
// it, and then the frames of the time follow.
TEST_F(ScriptVideoFunctionsTest, AStepBackPastHalfASecondShowsTheNewTimesFrameFromTheFirstDraw) {
    copyFixture("frames25.ogv");
    startPlayer();
    scriptValue("var v = videoLoad('frames25.ogv'); videoPlay(v.ptr)");
    for (const double step : {0.04, 0.2, 0.5, 0.55, 0.6, 1.0}) {
        // Played up to 2.5 s, drawn every 20 ms as a demo would.
        scriptValue("videoSetStartTime(v.ptr, 0)");
        for (int ms = 0; ms <= 2500; ms += 20) {
            freezeDemoTime(ms / 1000.0);
            scriptValue("videoDraw(v.ptr)");
        }
        ASSERT_EQ(shownFrame("v"), 62) << step;
        scriptValue("videoSetStartTime(v.ptr, " + std::to_string(step) + ")");
        for (int ms = 2510; ms < 2900; ms += 20) {
            const double time = ms / 1000.0;
            freezeDemoTime(time);
            scriptValue("videoDraw(v.ptr)");
            // Frame n shows from n / 25 s; a tenth of a frame keeps clear of the boundary.
            const double frame = (time - step) * 25.0;
            if (std::fabs(frame - std::round(frame)) > 0.1) {
                const int expected = static_cast<int>(std::floor(frame));
                EXPECT_EQ(shownFrame("v"), step > 0.5 ? expected : std::max(expected, 62))
                    << "back " << step << " s, at " << time << " s";
            }
        }
    }
}

// Speeds so large that a looping video's passes outnumber a 64-bit count, or its time
// is no longer a number: the picture stays a frame of the video.
TEST_F(ScriptVideoFunctionsTest, ALoopingVideoAtAHugeSpeedKeepsShowingOneOfItsFrames) {
    copyFixture("frames.ogv");
    startPlayer();
    scriptValue("var v = videoLoad('frames.ogv'); videoSetLoop(v.ptr, 1); videoPlay(v.ptr)");
    for (const char *speed : {"1e20", "1e300", "1.7e308"}) {
        scriptValue(std::string("videoSetStartTime(v.ptr, 0); videoSetSpeed(v.ptr, ") + speed + ")");
        for (const double time : {0.5, 2.0, 1e6}) {
            freezeDemoTime(time);
            scriptValue("videoDraw(v.ptr)");
            const int shown = shownFrame("v");
            EXPECT_GE(shown, 0) << speed << " at " << time;
            EXPECT_LT(shown, 25) << speed << " at " << time;
        }
    }
}

TEST_F(ScriptVideoFunctionsTest, OtherQuadsNoneAndBadFilesAreLeftAlone) {
    writeFileBytes(scratch->path() + "/text.ogv", {'n', 'o', '\n'});
    startPlayer();
    const std::string log = captureStandardOutput([] {
        EXPECT_EQ(scriptValue("var i = videoLoad('_embedded/defaultWhite.png'); typeof i.ptr"), "pointer");
        EXPECT_EQ(scriptValue("videoPlay(i.ptr); videoSetSpeed(i.ptr, 2); videoDraw(i.ptr); videoDraw(undefined);"
                              "videoSetLoop({}, 1)"),
                  "undefined");
        EXPECT_EQ(scriptValue("JSON.stringify(videoLoad('missing.ogv'))"), "{}");
        EXPECT_EQ(scriptValue("JSON.stringify(videoLoad('text.ogv'))"), "{}");
    });
    EXPECT_NE(log.find("Could not initialize video!"), std::string::npos) << log;
    EXPECT_NE(log.find("Error in initializing image 'text.ogv'"), std::string::npos) << log;
    EXPECT_NE(log.find("Error in initializing image 'missing.ogv'"), std::string::npos) << log;
}

TEST_F(ScriptVideoFunctionsTest, ExitReleasesEveryVideo) {
    copyFixture("frames.ogv");
    startPlayer();
    scriptValue("var v = videoLoad('frames.ogv'); videoPlay(v.ptr)");
    ASSERT_EQ(MemoryManager<VideoFile>::getInstance().getResources().size(), 1u);
    EXPECT_TRUE(video("frames.ogv")->hasDecoder());
    player().exit();
    started = false;
    EXPECT_TRUE(MemoryManager<VideoFile>::getInstance().getResources().empty());
}

}  // namespace
