// The player with music: the song starts with the first frame shown, gives the demo its length
// and drives the clock; the spectrum texture exists from the demo's load on.
#include "audio/AudioFileOgg.h"
#include "audio/AudioSdl.h"
#include "audio/Spectrum.h"
#include "graphics/TextureOpenGl.h"
#include "support/PlayerTestSupport.h"
#include "support/SlowVideoLog.h"
#include "support/AudioTestSupport.h"
#include "support/VideoFixtures.h"

#include <algorithm>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {

class PlayerMusicTest : public PlayerTest {};

TEST_F(PlayerMusicTest, TheSongPlaysFromTheFirstFrameAndSetsTheLength) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    makeOgg(scratch->path() + "/music.ogg", 44100, 2, "2 sine 440");
    TinyProject project;
    project.length = -1.0;
    project.settings["song"] = "music.ogg";
    AudioSettings::getInstance().timeSource = true;
    startPlayer(project);
    EXPECT_EQ(getFftTexture(), nullptr);

    player().scheduleLoad();
    player().processFrame();
    AudioFile *music = AudioSdl::getInstance().getAudioFile();
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(music->getFilePath(), scratch->path() + "/music.ogg");
    EXPECT_NEAR(DemoSettings::getInstance().length, 2.0, 0.01);
    EXPECT_NE(getFftTexture(), nullptr);

    // The clock reads the music's position: once the device has played, the clock lies
    // between two reads of the position, however slowly the machine runs.
    AudioSdl &audio = AudioSdl::getInstance();
    for (int i = 0; i < 6000 && audio.getPosition() <= 0.0; i++) {
        SystemTime::sleepInMilliseconds(5);
    }
    const double before = audio.getPosition();
    player().getTimer().update();
    const double after = audio.getPosition();
    EXPECT_GT(player().getTimer().getTimeInMilliseconds(), 0u);
    EXPECT_GE(player().getTimer().getTimeInMilliseconds(), static_cast<uint64_t>(before * 1000.0));
    EXPECT_LE(player().getTimer().getTimeInMilliseconds(), static_cast<uint64_t>(after * 1000.0) + 1);
}

// Scripts reach the spectrum as the image "fft0", the device list and the audio output.
TEST_F(PlayerMusicTest, ScriptsSeeTheSpectrumTheDevicesAndTheMusic) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    makeOgg(scratch->path() + "/music.ogg", 44100, 2, "2 sine 440");
    TinyProject project;
    project.settings["song"] = "music.ogg";
    startPlayer(project);
    player().scheduleLoad();
    player().processFrame();

    const TextureOpenGl *spectrum = dynamic_cast<const TextureOpenGl *>(getFftTexture());
    ASSERT_NE(spectrum, nullptr);
    EXPECT_EQ(scriptValue("var fft = imageLoadImage('fft0'); [fft.id, fft.width, fft.height].join()"),
              std::to_string(spectrum->getId()) + ",64,36");

    std::string devices;
    for (const std::string &device : AudioSdl::getInstance().getAudioDevices()) {
        devices += (devices.empty() ? "" : ",") + device;
    }
    EXPECT_FALSE(devices.empty());
    EXPECT_EQ(scriptValue("getAudioDevices().join()"), devices);

    EXPECT_EQ(scriptValue("audioStop(); 'stopped'"), "stopped");
    EXPECT_EQ(AudioSdl::getInstance().getAudioFile(), nullptr);
    EXPECT_EQ(scriptValue("audioPlay('music.ogg'); 'playing'"), "playing");
    EXPECT_NE(AudioSdl::getInstance().getAudioFile(), nullptr);
}

// A demo that names no song opens the output with its first sound.
TEST_F(PlayerMusicTest, SoundsPlayWithoutASong) {
    const std::string output = scratch->path() + "/output.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "2", 1);
    makeOgg(scratch->path() + "/beep.ogg", 44100, 2, "0.3 sine 880");
    TinyProject project;
    project.length = 10.0;
    project.demo = "var loaded = false;\n"
                   "Demo.prototype.init = function() {\n"
                   "    audioLoad('beep.ogg'); audioPlay('beep.ogg'); loaded = true;\n"
                   "};\n"
                   "Demo.prototype.postInit = function() {};\n"
                   "Demo.prototype.run = function() {};\n";
    startPlayer(project);
    player().scheduleLoad();
    player().processFrame();
    EXPECT_EQ(scriptValue("loaded"), "true");
    EXPECT_TRUE(AudioSdl::getInstance().isOutputOpen());

    const std::vector<char> pcm = oggdecPcm(scratch->path() + "/beep.ogg");
    const std::vector<char> heard = soundAfterSilence(output, pcm.size());
    ASSERT_EQ(heard.size(), pcm.size());
    EXPECT_TRUE(heard == pcm);
}

class PlayerStartChannelTest : public PlayerMusicTest, public ::testing::WithParamInterface<double> {};

// The start position seeks the song as the clock's other seeks do: a song with its
// tone on the left channel only, started at 1.0000114 s (sample 88,201 of the
// interleaved stereo, inside a frame), plays on from the frame that time falls in, and
// stays on the left; so does one started on a whole frame (1 s).
TEST_P(PlayerStartChannelTest, AStartPositionKeepsTheChannelsInPlace) {
    const double start = GetParam();
    const std::string output = scratch->path() + "/output.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "2", 1);
    makeOgg(scratch->path() + "/left.ogg", 44100, 2, "3 sine 440 vol 0.5 remix 1 0");
    TinyProject project;
    project.length = 10.0;
    project.settings["song"] = "left.ogg";
    GuiSettings::getInstance().startPosition = start;
    startPlayer(project);
    player().scheduleLoad();
    player().processFrame();

    // The song from its start may come first (the device runs from the moment it
    // opens), then the song from the frame of the start position on.
    constexpr size_t SECOND = 44100 * 4;
    const std::vector<char> pcm = oggdecPcm(scratch->path() + "/left.ogg");
    const size_t frame = static_cast<size_t>(44100.0 * start);
    const std::vector<char> fromStart(pcm.begin() + static_cast<long>(frame * 4),
                                      pcm.begin() + static_cast<long>(frame * 4 + SECOND / 4));
    const std::vector<char> written = waitForBytes(output, 4 * SECOND);
    EXPECT_NE(std::search(written.begin(), written.end(), fromStart.begin(), fromStart.end()), written.end())
        << "the song is not played from frame " << frame;
    int right = 0;
    for (size_t at = 2; at + 2 <= written.size(); at += 4) {
        int16_t sample;
        memcpy(&sample, written.data() + at, 2);
        right = std::max(right, std::abs(static_cast<int>(sample)));
    }
    EXPECT_LT(right, 100) << "the right channel's peak";
}

INSTANTIATE_TEST_SUITE_P(PlayerMusic, PlayerStartChannelTest, ::testing::Values(1.0, 1.0000114),
                         [](const ::testing::TestParamInfo<double> &info) {
                             return info.param == 1.0 ? std::string("WholeSecond") : std::string("InsideAFrame");
                         });

// The demo's frame times, in the order drawn.
std::vector<double> frameTimes(const std::string &list) {
    std::vector<double> times;
    std::istringstream numbers(list);
    for (double time = 0.0; numbers >> time;) {
        times.push_back(time);
    }
    return times;
}

// How many frames, and the times of the last few.
std::string lastFrames(const std::vector<double> &times) {
    std::ostringstream text;
    text << times.size() << " frames, the last at";
    for (size_t i = times.size() > 5 ? times.size() - 5 : 0; i < times.size(); i++) {
        text << " " << times[i];
    }
    return text.str();
}

const char *const TIMED_DEMO = "var times = [];\n"
                               "Demo.prototype.init = function() {};\n"
                               "Demo.prototype.postInit = function() {};\n"
                               "Demo.prototype.run = function() { times.push(getSceneTimeFromStart()); };\n";

// A looping song ("songLoop") with each clock. The music's clock goes back to 0 whenever
// the song starts over: a length past the song's end is never reached, and the demo plays
// its first half second again and again until it is ended (here by a quit event after
// 2.5 s). The own clock runs on to the length, the song looping under it, and the demo
// ends there. A length at the song's end ("length" -1) ends the demo on the music's clock
// too, although no frame's time reaches it: this song is 14 whole buffers of 4096 frames
// of the output, so the position read before the start-over falls short of its end.
struct LoopingSongCase {
    const char *name;
    bool musicClock;
    double length;
    const char *song;
    bool ends;
};

void PrintTo(const LoopingSongCase &c, std::ostream *out) {
    *out << c.name;
}

class LoopingSongTest : public PlayerTest, public testing::WithParamInterface<LoopingSongCase> {};

TEST_P(LoopingSongTest, TheMusicClockGoesBackWithTheLoop) {
    const LoopingSongCase &c = GetParam();
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    makeOgg(scratch->path() + "/music.ogg", 44100, 2, c.song);
    TinyProject project;
    project.length = c.length;
    project.settings = {{"song", "music.ogg"}, {"songLoop", true}};
    project.demo = TIMED_DEMO;
    AudioSettings::getInstance().timeSource = c.musicClock;
    startPlayer(project);
    const bool ended = runDemo(c.ends ? 10000 : 2500);
    const std::vector<double> times = frameTimes(scriptValue("times.join(' ')"));
    const std::string list = lastFrames(times);
    ASSERT_GE(times.size(), 2u) << list;
    size_t stepsBack = 0;
    for (size_t i = 1; i < times.size(); i++) {
        stepsBack += times[i] < times[i - 1] ? 1 : 0;
    }
    const double length = DemoSettings::getInstance().length;
    EXPECT_EQ(ended, c.ends) << list;
    if (c.ends) {
        EXPECT_EQ(stepsBack, 0u) << list;
        EXPECT_GT(times.back(), length - 0.3) << list;
    } else {
        EXPECT_GE(stepsBack, 2u) << list;
        EXPECT_LT(*std::max_element(times.begin(), times.end()), length) << list;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Clocks, LoopingSongTest,
    testing::Values(LoopingSongCase{"MusicClockNeverReachesALengthPastTheSong", true, 1.2, "0.5 sine 440", false},
                    LoopingSongCase{"OwnClockReachesTheLength", false, 1.2, "0.5 sine 440", true},
                    LoopingSongCase{"MusicClockEndsAtTheSongsOwnLength", true, -1.0, "1.3003174603 sine 440", true}),
    [](const testing::TestParamInfo<LoopingSongCase> &info) { return info.param.name; });

// The music's clock after the song has ended (a demo longer than its song): it follows the
// sound a script still plays (audioPlay). The time holds where the song left it while the
// sound's position is behind that, then is the sound's position; once the sound has ended
// too it runs on by itself; audioStop() and audioPlay() of the sound take it back to the
// sound's start. The sound starts half a second after the song: at the song's end it is
// half a second behind. (Between two audio buffers the position is estimated from the
// wall clock, so it is compared within a fifth of a second.)
TEST_F(PlayerMusicTest, AfterTheSongTheMusicClockFollowsASoundThatStillPlays) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    makeOgg(scratch->path() + "/music.ogg", 44100, 2, "0.9 sine 440");
    makeOgg(scratch->path() + "/sound.ogg", 44100, 2, "1.5 sine 880");
    TinyProject project;
    project.length = 30.0;
    project.settings["song"] = "music.ogg";
    project.demo = "var started = false;\n"
                   "Demo.prototype.init = function() { audioLoad('sound.ogg'); };\n"
                   "Demo.prototype.postInit = function() {};\n"
                   "Demo.prototype.run = function() {\n"
                   "    if (!started && getSceneTimeFromStart() >= 0.5) { audioPlay('sound.ogg'); started = true; }\n"
                   "};\n";
    AudioSettings::getInstance().timeSource = true;
    startPlayer(project);
    AudioSdl &audio = AudioSdl::getInstance();
    Timer &timer = player().getTimer();
    player().processFrame();
    const AudioFile *song = audio.getAudioFile();
    ASSERT_NE(song, nullptr);
    const uint64_t deadline = SystemTime::getMonotonicTimeInMilliseconds() + 30000;
    while (audio.getAudioFile() == song && SystemTime::getMonotonicTimeInMilliseconds() < deadline) {
        player().processFrame();
    }
    const AudioFile *sound = audio.getAudioFile();
    ASSERT_NE(sound, nullptr) << "the sound did not outlast the song";
    ASSERT_NE(sound, song);
    const double songEnd = timer.getTimeInSeconds();

    bool held = false;
    bool followed = false;
    double previous = songEnd;
    while (audio.getAudioFile() == sound && SystemTime::getMonotonicTimeInMilliseconds() < deadline) {
        player().processFrame();
        const double position = audio.getPosition();
        const double now = timer.getTimeInSeconds();
        if (audio.getAudioFile() != sound) {
            break;
        }
        EXPECT_GE(now, previous) << "a step back";
        previous = now;
        if (position < songEnd - 0.2) {
            held = true;
            EXPECT_EQ(now, songEnd) << "the sound at " << position << " s";
        } else if (position > songEnd + 0.2) {
            followed = true;
            EXPECT_NEAR(now, position, 0.2);
        }
    }
    EXPECT_TRUE(held);
    EXPECT_TRUE(followed);
    ASSERT_EQ(audio.getAudioFile(), nullptr) << "the sound did not end";

    // Nothing plays: the clock runs on from where the sound ended.
    const double ended = timer.getTimeInSeconds();
    const uint64_t later = SystemTime::getMonotonicTimeInMilliseconds() + 200;
    while (SystemTime::getMonotonicTimeInMilliseconds() < later) {
        player().processFrame();
    }
    EXPECT_GT(timer.getTimeInSeconds(), ended + 0.1);

    EXPECT_EQ(scriptValue("audioStop(); audioPlay('sound.ogg'); 'again'"), "again");
    player().processFrame();
    EXPECT_LT(timer.getTimeInSeconds(), 0.3);
}

// The program itself, as a child process: a song that is not there is FATAL.
TEST(PlayerMusicProgramTest, AMissingSongEndsTheProgram) {
    ScratchDirectory scratch;
    TinyProject project;
    project.settings["song"] = "missing.ogg";
    writeTinyProject(scratch.path(), project);
    writeTextFile("settings.json", R"({"logger": {"showMessageBox": false}})");
    const ProcessResult result =
        runEngine({"--log-file=", "--resolution=64x36", "--fullscreen=false", "--vertical-sync=false",
                   "--project-path=" + scratch.path()});
    EXPECT_EQ(result.status, 1) << result.out;
    EXPECT_NE(result.out.find("FATAL:\nFile not found: 'missing.ogg'. It is the \"song\" of script.json."),
              std::string::npos)
        << result.out;
}

// A demo whose length is its music's ("length" -1) ends after the last sample has gone
// to the device, although the clock runs ahead of what is heard: by a buffer or so, or
// by seconds when the output cannot keep up (a loaded machine, a recording's disk).
TEST(PlayerMusicProgramTest, ADemoAsLongAsItsSongEndsAfterTheLastSample) {
    struct Case {
        const char *seconds;
        // Milliseconds the device takes per buffer of 4096 frames, which last 93 ms: a
        // little longer falls behind the clock as a sound card's own clock and its start
        // may; twice as long, as a starved output does.
        const char *delay;
    };
    for (const Case &c : {Case{"1.05", "100"}, Case{"3", "186"}}) {
        ScratchDirectory scratch;
        makeOgg(scratch.path() + "/music.ogg", 44100, 2, std::string(c.seconds) + " sine 200-4000");
        TinyProject project;
        project.length = -1.0;
        project.settings["song"] = "music.ogg";
        writeTinyProject(scratch.path(), project);
        writeTextFile("settings.json", R"({"logger": {"showMessageBox": false}})");
        const std::string output = scratch.path() + "/output.raw";
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
        setenv("SDL_DISKAUDIODELAY", c.delay, 1);
        const ProcessResult result =
            runEngine({"--log-file=", "--resolution=64x36", "--fullscreen=false", "--vertical-sync=false",
                       "--project-path=" + scratch.path()});
        ASSERT_EQ(result.status, 0) << result.out;

        const std::vector<char> pcm = oggdecPcm(scratch.path() + "/music.ogg");
        const std::vector<char> written = readBytes(output);
        const auto first = std::find_if(written.begin(), written.end(), [](char c) { return c != 0; });
        ASSERT_NE(first, written.end());
        // Sound starts with a device buffer of 4096 stereo frames.
        const size_t start = static_cast<size_t>(first - written.begin()) / (4096 * 4) * (4096 * 4);
        ASSERT_GE(written.size(), start + pcm.size())
            << c.seconds << " s: missing " << start + pcm.size() - written.size() << " bytes";
        EXPECT_TRUE(std::equal(pcm.begin(), pcm.end(), written.begin() + static_cast<long>(start))) << c.seconds;
    }
}

// A video that cannot keep up with the demo (on a machine so loaded that a frame takes
// a second or two and the decoder gets little of it) makes the demo wait for it by
// holding the clock at the time of the frame that waits. A clock that follows its music
// took the song back with it, and the song played part of itself again: such a clock is
// never set back, and the video catches up with the music instead. A clock of its own
// still waits, at its frame's time. The demo's frames stall for one to two seconds, and
// after each stall its video has a whole file to decode, seconds of work on any machine:
// gray-keyframes-1080p.ogv is 600 key frames of 1920 x 1080 grey (ffmpeg -f lavfi -i
// color=c=gray:size=1920x1080:rate=25:duration=24 -c:v libtheora -q:v 0 -g 1).
TEST(PlayerMusicProgramTest, AVideoFallingBehindStalledFramesNeverTakesTheSongBack) {
    // Once the clock has run for a second and a half, the video starts again from its
    // first frame and the frame stalls. In the next frame the video, at a thousand times
    // its speed, is far past its end: that frame logs the clock before and after the
    // video's draw. After two stalls the demo shows no more of the video.
    const std::string demo = "var frames = 0, v;\n"
                             "Demo.prototype.init = function() {\n"
                             "    v = videoLoad('slow.ogv');\n"
                             "    videoSetSpeed(v.ptr, 1000);\n"
                             "    videoPlay(v.ptr);\n"
                             "};\n"
                             "Demo.prototype.postInit = function() {};\n"
                             "Demo.prototype.run = function() {\n"
                             "    " + std::string(LOG_FRAME_SCRIPT) +
                             "    if (frames == 4 || (frames == 0 && getSceneTimeFromStart() < 1.5)) {\n"
                             "        return;\n"
                             "    }\n"
                             "    frames++;\n"
                             "    if (frames % 2 == 1) {\n"
                             "        videoSetStartTime(v.ptr, getSceneTimeFromStart());\n"
                             "        videoDraw(v.ptr);\n"
                             "        var end = Date.now() + 1000 + 250 * frames;\n"
                             "        while (Date.now() < end) {}\n"
                             "    } else {\n"
                             "        var before = getSceneTimeFromStart();\n"
                             "        videoDraw(v.ptr);\n"
                             "        loggerInfo('after a stall ' + before + ' ' + getSceneTimeFromStart());\n"
                             "    }\n"
                             "};\n"
                             "Demo.prototype.deinit = function() {};\n";
    for (const bool audioDrivesTime : {true, false}) {
        SCOPED_TRACE(audioDrivesTime ? "the clock follows the music" : "the clock runs on its own");
        ScratchDirectory scratch;
        makeOgg(scratch.path() + "/music.ogg", 44100, 2, "6 sine 200-4000");
        writeFileBytes(scratch.path() + "/slow.ogv", readFileBytes(videoFixture("gray-keyframes-1080p.ogv")));
        TinyProject project;
        project.length = -1.0;
        project.settings["song"] = "music.ogg";
        project.demo = demo;
        writeTinyProject(scratch.path(), project);
        writeTextFile("settings.json", R"({"logger": {"showMessageBox": false}})");
        // The output at a sound card's pace.
        const std::string output = scratch.path() + "/output.raw";
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
        unsetenv("SDL_DISKAUDIODELAY");
        const ProcessResult result = runEngine(
            {"--log-file=", "--log-level=2", "--resolution=64x36", "--fullscreen=false", "--vertical-sync=false",
             std::string("--audio-timer-source=") + (audioDrivesTime ? "true" : "false"),
             "--project-path=" + scratch.path()});
        ASSERT_EQ(result.status, 0) << result.out;
        // The video did fall behind.
        ASSERT_NE(result.out.find("Slowness... video:"), std::string::npos) << result.out;

        // The clock of each frame after a stall, before and after the video's draw.
        int stalls = 0;
        double largestStepBack = 0.0;
        for (size_t at = result.out.find("after a stall "); at != std::string::npos;
             at = result.out.find("after a stall ", at + 1)) {
            double before = 0.0;
            double after = 0.0;
            ASSERT_EQ(sscanf(result.out.c_str() + at, "after a stall %lf %lf", &before, &after), 2);
            largestStepBack = std::max(largestStepBack, before - after);
            stalls++;
        }
        ASSERT_GT(stalls, 0) << result.out;
        if (!audioDrivesTime) {
            // The demo waited for the video at the time of its frame: the clock was set
            // to that time, not back before it, and stood still for most of the
            // decode, over a second (run on, it would go as far as the wall clock).
            EXPECT_NEAR(largestStepBack, 0.0, 1e-6) << result.out;
            const std::vector<double> standstills = clockStandstillsOverSlowDecodes(loggedFrames(result.out));
            ASSERT_FALSE(standstills.empty()) << result.out;
            for (double standstill : standstills) {
                EXPECT_GT(standstill, 0.5) << result.out;
            }
            continue;
        }
        EXPECT_LE(largestStepBack, 0.0) << result.out;
        // The song exactly once, whole and in order, with nothing but silence before and
        // after it.
        const std::vector<char> pcm = oggdecPcm(scratch.path() + "/music.ogg");
        const std::vector<char> written = readBytes(output);
        const auto song = std::search(written.begin(), written.end(), pcm.begin(), pcm.end());
        ASSERT_NE(song, written.end()) << "the song was not played whole and in order\n" << result.out;
        auto sound = [](char c) { return c != 0; };
        EXPECT_TRUE(std::none_of(written.begin(), song, sound)) << "part of the song before it played whole\n"
                                                                << result.out;
        EXPECT_TRUE(std::none_of(song + static_cast<long>(pcm.size()), written.end(), sound))
            << "more of the song after its end\n"
            << result.out;
    }
}

// The song starts once the demo's first frame is on the screen: a first frame that takes
// long (shaders compile on first use, a loaded machine) neither lets the song run ahead
// of the picture nor makes the demo skip its opening.
TEST_F(PlayerMusicTest, TheSongStartsWithTheFirstFrameShown) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    makeOgg(scratch->path() + "/music.ogg", 44100, 2, "3 sine 440");
    TinyProject project;
    project.length = -1.0;
    project.settings["song"] = "music.ogg";
    // Each pass notes the clock; the first one takes a second.
    project.demo = "var passes = [];\n"
                   "Demo.prototype.init = function() {};\n"
                   "Demo.prototype.postInit = function() {};\n"
                   "Demo.prototype.run = function() {\n"
                   "    passes.push(new Timer().getTimeInSeconds());\n"
                   "    if (passes.length == 1) { var end = Date.now() + 1000; while (Date.now() < end) {} }\n"
                   "};\n"
                   "Demo.prototype.deinit = function() {};\n";
    AudioSettings::getInstance().timeSource = true;
    // Small buffers: the clock follows the song in steps of one.
    AudioSettings::getInstance().samples = 512;
    startPlayer(project);

    player().scheduleLoad();
    player().processFrame();
    ASSERT_EQ(scriptValue("passes.length"), "1");
    EXPECT_LT(std::stod(scriptValue("passes[0]")), 0.05);
    // The song plays from the end of that frame on; the demo's length is the song's.
    EXPECT_NE(AudioSdl::getInstance().getAudioFile(), nullptr);
    EXPECT_NEAR(DemoSettings::getInstance().length, 3.0, 0.01);

    // The next frame follows the first one closely in demo time, and so does the song:
    // the slow first frame is no part of either.
    player().processFrame();
    ASSERT_EQ(scriptValue("passes.length"), "2");
    EXPECT_LT(std::stod(scriptValue("passes[1]")), 0.5);
    EXPECT_LT(AudioSdl::getInstance().getPosition(), 0.5);
}

}  // namespace
