// The demo clock as the frames of a playing demo see it: with the music as the clock,
// across pauses and resumes, no frame shows a time below the frame before and the song
// is heard once; a video that is slow to decode holds a clock of its own at its frame
// and then plays on; a long video played with the music as the clock on a busy machine
// never starts its decoder again.
#include "audio/AudioSdl.h"
#include "support/AudioTestSupport.h"
#include "support/BusyLoops.h"
#include "support/PlayerTestSupport.h"
#include "support/SlowVideoLog.h"
#include "support/VideoFixtures.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The numbers of a comma-separated list.
std::vector<double> numbersOf(const std::string &text) {
    std::vector<double> numbers;
    std::stringstream stream(text);
    std::string item;
    while (std::getline(stream, item, ',')) {
        numbers.push_back(std::stod(item));
    }
    return numbers;
}

// The demo times that the log entries "<prefix><seconds>" give, in the order logged.
std::vector<double> loggedTimes(const std::string &log, const std::string &prefix) {
    std::vector<double> times;
    for (size_t at = log.find(prefix); at != std::string::npos; at = log.find(prefix, at + 1)) {
        double time = 0.0;
        if (sscanf(log.c_str() + at + prefix.size(), "%lf", &time) == 1) {
            times.push_back(time);
        }
    }
    return times;
}

size_t count(const std::string &text, const std::string &what) {
    size_t found = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        found++;
    }
    return found;
}

// Where a list of times first goes down: "frame i: a after b", or empty.
std::string firstStepBack(const std::vector<double> &times) {
    for (size_t i = 1; i < times.size(); i++) {
        if (times[i] < times[i - 1]) {
            return "frame " + std::to_string(i) + ": " + std::to_string(times[i]) + " s after " +
                   std::to_string(times[i - 1]) + " s";
        }
    }
    return "";
}

struct MusicClockCase {
    const char *name;
    const char *driver;
};

class MusicClockTest : public PlayerTest, public ::testing::WithParamInterface<MusicClockCase> {};

// Tool mode with the music as the clock, on SDL's dummy driver and on its disk driver at
// a sound card's pace. The demo is paused and resumed again and again, by Ctrl+3, by a
// warning of its own (30 ms into drawing a frame) and by the clock itself, with a
// stretch of play between. No frame shows a time below the frame before it; a pause
// shows the time of the frame on the screen; and the disk driver gets the song's
// samples in order, none repeated or skipped.
TEST_P(MusicClockTest, NoFrameShowsATimeBelowTheFrameBeforeAndTheSongIsHeardOnce) {
    const MusicClockCase &c = GetParam();
    const std::string output = scratch->path() + "/output.raw";
    setenv("SDL_AUDIODRIVER", c.driver, 1);
    setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
    unsetenv("SDL_DISKAUDIODELAY");
    GuiSettings::getInstance().tool = true;
    LoggerSettings::getInstance().showMessageBox = false;
    makeOgg(scratch->path() + "/music.ogg", 44100, 2, "20 sine 200-4000");
    TinyProject project;
    project.length = 100.0;
    project.settings["song"] = "music.ogg";
    AudioSettings::getInstance().timeSource = true;
    project.demo = R"(
var times = [], warnAfterMs = 0, warnings = 0;
Demo.prototype.init = function() {};
Demo.prototype.postInit = function() {};
Demo.prototype.run = function() {
    times.push(getSceneTimeFromStart());
    if (warnAfterMs > 0) {
        var end = Date.now() + warnAfterMs;
        while (Date.now() < end) {}
        warnAfterMs = 0;
        // Each one its own: the logger passes over a message that repeats.
        loggerWarning('Stopped to look, ' + ++warnings);
    }
};
Demo.prototype.deinit = function() {};
)";
    startPlayer(project);
    player().scheduleLoad();
    player().processFrame();
    Timer &timer = player().getTimer();

    for (int round = 0; round < 6; round++) {
        SCOPED_TRACE("pause " + std::to_string(round + 1));
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(250 + 37 * round);
        while (std::chrono::steady_clock::now() < until) {
            player().processFrame();
        }
        ASSERT_FALSE(timer.isPaused());
        const size_t drawn = std::stoul(scriptValue("times.length"));
        switch (round % 3) {
        case 0:
            pushShortcut(SDLK_3);
            break;
        case 1:
            scriptValue("warnAfterMs = 30");
            break;
        default:
            timer.pause(true);
            break;
        }
        for (int frame = 0; frame < 3; frame++) {
            player().processFrame();
        }
        ASSERT_TRUE(timer.isPaused());
        // The frame of the pass that paused (Ctrl+3's, or the one that warned) stays the
        // time of every frame drawn after it; a pause between two passes keeps the time
        // of the frame before it.
        const std::vector<double> times = numbersOf(scriptValue("times.join()"));
        const size_t shown = round % 3 == 2 ? drawn - 1 : drawn;
        ASSERT_GT(times.size(), shown);
        for (size_t frame = shown + 1; frame < times.size(); frame++) {
            EXPECT_EQ(times[frame], times[shown]) << "paused frame " << frame;
        }
        EXPECT_EQ(timer.getTimeInSeconds(), times.back());
        timer.pause(false);
    }
    const std::vector<double> times = numbersOf(scriptValue("times.join()"));
    EXPECT_EQ(firstStepBack(times), "") << times.size() << " frames";
    EXPECT_GT(times.back(), 1.0);

    if (std::string(c.driver) == "disk") {
        // Whole buffers of 4096 stereo frames: those of silence are the pauses (and the
        // time before the song); the others are the song, in order from its start.
        constexpr size_t BUFFER = 4096 * 4;
        const std::vector<char> written = readBytes(output);
        std::vector<char> heard;
        for (size_t at = 0; at + BUFFER <= written.size(); at += BUFFER) {
            const auto begin = written.begin() + static_cast<long>(at);
            if (std::any_of(begin, begin + BUFFER, [](char byte) { return byte != 0; })) {
                heard.insert(heard.end(), begin, begin + BUFFER);
            }
        }
        const std::vector<char> pcm = oggdecPcm(scratch->path() + "/music.ogg");
        ASSERT_GT(heard.size(), 10 * BUFFER);
        ASSERT_LE(heard.size(), pcm.size());
        EXPECT_TRUE(std::equal(heard.begin(), heard.end(), pcm.begin()))
            << "the sound is not the song's first " << heard.size() << " bytes";
    }
}

INSTANTIATE_TEST_SUITE_P(Drivers, MusicClockTest,
                         ::testing::Values(MusicClockCase{"Dummy", "dummy"}, MusicClockCase{"Disk", "disk"}),
                         [](const ::testing::TestParamInfo<MusicClockCase> &info) { return info.param.name; });

// The demo that draws a video filling its canvas every frame and logs each frame's demo
// and wall-clock time; it draws the video from its second frame on when asked.
std::string videoDemo(const std::string &video, bool fromSecondFrame = false) {
    return std::string("var v, skip = ") + (fromSecondFrame ? "1" : "0") + ";\n"
           "Demo.prototype.init = function() {\n"
           "    v = videoLoad('" + video + "');\n"
           "    videoPlay(v.ptr);\n"
           "};\n"
           "Demo.prototype.postInit = function() {};\n"
           "Demo.prototype.run = function() {\n"
           "    " + LOG_FRAME_SCRIPT +
           "    if (skip-- > 0) {\n"
           "        return;\n"
           "    }\n"
           "    videoDraw(v.ptr);\n"
           "    drawTexture(v.ptr);\n"
           "};\n"
           "Demo.prototype.deinit = function() {};\n";
}

// A demo with a clock of its own starts late in a video whose frames take long to decode
// (gray-keyframes-1080p.ogv, 24 s of 1920 x 1080 key frames): its first draw of the video
// decodes 20 s of them, seconds of work. It comes in the demo's second frame: the clock
// starts with the first frame shown, however long that one takes. The clock holds at
// the time of that frame and then runs on, so that the video plays to its end from there
// without starting its decoder again.
// Before, the clock was set back by the time the decoder took: a step back past half a
// second, which started the decoder again from the file's start, slow again, and the
// demo walked backwards.
TEST(PlayerClockProgramTest, ASlowVideoHoldsItsOwnClockAtItsFrameAndPlaysOn) {
    ScratchDirectory scratch;
    writeFileBytes(scratch.path() + "/slow.ogv", readFileBytes(videoFixture("gray-keyframes-1080p.ogv")));
    TinyProject project;
    project.length = 24.0;
    project.demo = videoDemo("slow.ogv", true);
    writeTinyProject(scratch.path(), project);
    writeTextFile("settings.json", R"({"logger": {"showMessageBox": false}})");
    const ProcessResult result =
        runEngine({"--log-file=", "--log-level=1", "--resolution=64x36", "--fullscreen=false",
                   "--vertical-sync=false", "--start-position=20", "--project-path=" + scratch.path()});
    ASSERT_EQ(result.status, 0) << result.out;
    ASSERT_NE(result.out.find("Slowness... video:"), std::string::npos) << "the decode was not slow\n" << result.out;
    const std::vector<double> times = loggedTimes(result.out, "frame at ");
    // The frame after the slow one is where the clock went back; every 1080p frame is
    // slow to decode under a sanitizer, which draws as few as ten in the 4 s left.
    ASSERT_GE(times.size(), 3u) << result.out;
    EXPECT_GE(*std::min_element(times.begin(), times.end()), 20.0) << result.out;
    // The frame after a slow decode shows the time of the frame that waited for it, and
    // later only by what came after the decode: the clock stood still for most of
    // it, over a second. Run on, it would have gone as far as the wall clock.
    const std::vector<double> standstills = clockStandstillsOverSlowDecodes(loggedFrames(result.out));
    ASSERT_FALSE(standstills.empty()) << result.out;
    for (double standstill : standstills) {
        EXPECT_GT(standstill, 0.5) << result.out;
    }
    EXPECT_EQ(firstStepBack(times), "") << result.out;
    EXPECT_GE(times.back(), 23.5) << result.out;
    // Once when the video loads, never again.
    EXPECT_EQ(count(result.out, "Start decode again"), 1u) << result.out;
    std::cout << times.size() << " frames from " << times.front() << " s to " << times.back() << " s, "
              << count(result.out, "Slowness... video:") << " slow decodes, the clock stood still "
              << standstills.front() << " s over the first one in a frame\n";
}

// A long video played to its end with the music as the clock, on a machine whose
// processors are all busy: audio callbacks come late, and before, the clock went back
// with them and each step back started the video's decoder again from the start of the
// file. Now the clock goes only forward and the decoder runs once from start to end.
TEST(PlayerClockProgramTest, ALongVideoPlaysToItsEndWithTheMusicAsTheClockWithoutARestart) {
    ScratchDirectory scratch;
    ASSERT_TRUE(runCommand("ffmpeg -nostdin -loglevel error -f lavfi -i testsrc2=size=160x90:rate=25 -t 15 "
                           "-pix_fmt yuv420p -c:v libtheora -q:v 5 '" +
                           scratch.path() + "/long.ogv'"));
    makeOgg(scratch.path() + "/music.ogg", 44100, 2, "15 sine 200-4000");
    TinyProject project;
    project.length = -1.0;
    project.settings["song"] = "music.ogg";
    project.demo = videoDemo("long.ogv");
    writeTinyProject(scratch.path(), project);
    writeTextFile("settings.json", R"({"logger": {"showMessageBox": false}})");
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ProcessResult result;
    {
        BusyLoops busy(BusyLoops::loadingCount());
        result = runEngine({"--log-file=", "--log-level=1", "--resolution=64x36", "--fullscreen=false",
                            "--vertical-sync=false", "--audio-timer-source=true", "--project-path=" + scratch.path()});
    }
    ASSERT_EQ(result.status, 0) << result.out;
    const std::vector<double> times = loggedTimes(result.out, "frame at ");
    ASSERT_GT(times.size(), 10u) << result.out;
    EXPECT_EQ(firstStepBack(times), "") << result.out;
    EXPECT_GE(times.back(), 14.5) << result.out;
    EXPECT_EQ(count(result.out, "Start decode again"), 1u) << result.out;
    std::cout << times.size() << " frames from " << times.front() << " s to " << times.back() << " s\n";
}

}  // namespace
