// Video export in the real player: raw RGB24 frames of the demo's image at fixed demo
// times, the encoder fed through a pipe with the song as a whole argument, and the
// failures that must leave the player as it was.
#include "support/PlayerTestSupport.h"

#include "audio/AudioSdl.h"
#include "editor/Recorder.h"
#include "graphics/FboOpenGl.h"
#include "io/MemoryManager.h"
#include "support/AudioTestSupport.h"
#include "time/SystemTime.h"
#include "ui/Input.h"

#include <cstdio>

namespace {

// Bottom half green, top half red; every drawn demo time in milliseconds is recorded.
const char *const HALVES_DEMO = R"(
var times = [];
Demo.prototype.postInit = function() {};
Demo.prototype.run = function() {
    times.push(Math.round(getSceneTimeFromStart() * 1000));
    gl.enable(gl.SCISSOR_TEST);
    gl.scissor(0, 0, 64, 18); gl.clearColor(0, 1, 0, 1); gl.clear(gl.COLOR_BUFFER_BIT);
    gl.scissor(0, 18, 64, 18); gl.clearColor(1, 0, 0, 1); gl.clear(gl.COLOR_BUFFER_BIT);
    gl.disable(gl.SCISSOR_TEST);
};
)";

constexpr size_t FRAME_SIZE = 64 * 36 * 3;

std::vector<double> numbersOf(const std::string &commaSeparated) {
    std::vector<double> numbers;
    size_t position = 0;
    while (position < commaSeparated.size()) {
        size_t end = commaSeparated.find(',', position);
        if (end == std::string::npos) {
            end = commaSeparated.size();
        }
        numbers.push_back(std::stod(commaSeparated.substr(position, end - position)));
        position = end + 1;
    }
    return numbers;
}

std::string commandOutput(const std::string &command) {
    std::string output;
    FILE *pipe = popen(command.c_str(), "r");
    if (!pipe) {
        return output;
    }
    char buffer[256];
    size_t count;
    while ((count = fread(buffer, 1, sizeof(buffer), pipe)) > 0) {
        output.append(buffer, count);
    }
    pclose(pipe);
    return output;
}

class RecorderTest : public PlayerTest {
protected:
    void startDemo(const TinyProject &project) {
        startPlayer(project);
        player().scheduleLoad();
        player().processFrame();
        player().processFrame();
        scriptValue("times = []");
    }

    Fbo &output() { return *MemoryManager<Fbo>::getInstance().getResource("mainOutputFbo", false); }

    static TinyProject halvesProject() {
        TinyProject project;
        project.length = 10.0;
        project.demo = HALVES_DEMO;
        // Without the spectrum, each frame needs no wait for the audio thread.
        project.settings["fft"] = {{"enable", false}};
        return project;
    }
};

struct RangeCase {
    const char *name;
    double start, end, fps;
    std::vector<double> times;
};

void PrintTo(const RangeCase &c, std::ostream *out) {
    *out << c.name;
}

class RecorderRangeTest : public RecorderTest, public testing::WithParamInterface<RangeCase> {};

TEST_P(RecorderRangeTest, RawFramesShowTheDemoAtEachFrameTimeTopRowFirst) {
    const RangeCase &c = GetParam();
    startDemo(halvesProject());
    Timer &timer = player().getTimer();
    ASSERT_FALSE(timer.isPaused());
    const uint64_t before = timer.getTimeInMilliseconds();

    Recorder recorder;
    recorder.setEncodeOutput(false);
    recorder.setStartTime(c.start);
    recorder.setEndTime(c.end);
    recorder.setFps(c.fps);
    ASSERT_TRUE(recorder.capture(output()));

    // The clock keeps milliseconds: a frame time may land one short.
    std::vector<double> drawn = numbersOf(scriptValue("times.join()"));
    ASSERT_EQ(drawn.size(), c.times.size());
    for (size_t i = 0; i < drawn.size(); i++) {
        EXPECT_NEAR(drawn[i], c.times[i], 1.0) << i;
    }
    std::vector<char> bytes = readBytes("engine_rawvideo_64x36.rgb24");
    const size_t frames = c.times.size();
    ASSERT_EQ(bytes.size(), frames * FRAME_SIZE);
    for (size_t frame = 0; frame < frames; frame++) {
        const uint8_t *pixels = reinterpret_cast<const uint8_t *>(bytes.data()) + frame * FRAME_SIZE;
        EXPECT_EQ(pixels[0], 255);  // first row: top, red
        EXPECT_EQ(pixels[1], 0);
        const uint8_t *last = pixels + FRAME_SIZE - 3;
        EXPECT_EQ(last[0], 0);  // last row: bottom, green
        EXPECT_EQ(last[1], 255);
    }
    EXPECT_NEAR(recorder.getRawOutputSize(), frames * FRAME_SIZE / 1024.0 / 1024.0, 1e-9);
    EXPECT_FALSE(recorder.isRecording());
    // The clock runs on from where it was.
    EXPECT_FALSE(timer.isPaused());
    EXPECT_GE(timer.getTimeInMilliseconds(), before);
    EXPECT_FALSE(AudioSettings::getInstance().mute);
}

INSTANTIATE_TEST_SUITE_P(Recorder, RecorderRangeTest,
                         testing::Values(RangeCase{"FromZero", 0.0, 0.5, 10.0, {0, 100, 200, 300, 400}},
                                         RangeCase{"LaterStart", 2.0, 2.2, 20.0, {2000, 2050, 2100, 2150}},
                                         RangeCase{"EndNotAfterStartGivesOneFrame", 1.0, 1.0, 30.0, {1000}}),
                         [](const testing::TestParamInfo<RangeCase> &info) { return info.param.name; });

// The song's path holds spaces and both kinds of quotes: it reaches ffmpeg as one
// argument. Its first second is silent, so audio muxed from the song's start instead
// of the export's start would be silent too.
TEST_F(RecorderTest, EncoderMuxesTheFramesWithTheSongFromTheExportStart) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const std::string song = "it's a \"song\" $(x).ogg";
    ASSERT_TRUE(runCommand("sox -n -r 44100 -c 2 '" + scratch->path() +
                           "/it'\\''s a \"song\" $(x).ogg' synth 2 sine 440 pad 1 0"));
    TinyProject project = halvesProject();
    project.settings["song"] = song;
    startDemo(project);
    ASSERT_NE(AudioSdl::getInstance().getAudioFile(), nullptr);

    Recorder recorder;
    recorder.setEncodeOutput(true);
    recorder.setCommand(Recorder::DEFAULT_COMMAND);
    recorder.setStartTime(1.0);
    recorder.setEndTime(1.5);
    recorder.setFps(10.0);
    ASSERT_TRUE(recorder.capture(output()));

    const std::string video = "engine_output_64x36.mp4";
    EXPECT_EQ(commandOutput("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                            "stream=width,height,nb_read_frames -of csv=p=0 " +
                            video),
              "64,36,5\n");
    EXPECT_EQ(commandOutput("ffprobe -v error -select_streams a:0 -show_entries stream=codec_name -of csv=p=0 " +
                            video),
              "aac\n");
    std::string volume = commandOutput("ffmpeg -nostdin -v info -i " + video +
                                       " -vn -af volumedetect -f null - 2>&1 | grep -o 'mean_volume: [-0-9.]*'");
    ASSERT_EQ(volume.rfind("mean_volume: ", 0), 0u) << volume;
    EXPECT_GT(std::stod(volume.substr(13)), -40.0) << volume;
}

// What the encoder command writes: the default leaves the pixel format to ffmpeg, which
// keeps the RGB frames' full colour resolution (H.264 4:4:4); asking for yuv420p
// before the output gives the 4:2:0 video that browsers and players take.
struct PixelFormatCase {
    const char *name;
    std::string command;
    const char *expected;
};

void PrintTo(const PixelFormatCase &c, std::ostream *out) {
    *out << c.name;
}

class RecorderPixelFormatTest : public RecorderTest, public testing::WithParamInterface<PixelFormatCase> {};

std::string withYuv420p(std::string command) {
    return command.insert(command.find("<outputFile>"), "-pix_fmt yuv420p ");
}

TEST_P(RecorderPixelFormatTest, TheEncoderCommandChoosesThePixelFormat) {
    const PixelFormatCase &c = GetParam();
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_TRUE(runCommand("sox -n -r 44100 -c 2 '" + scratch->path() + "/song.ogg' synth 2 sine 440"));
    TinyProject project = halvesProject();
    project.settings["song"] = "song.ogg";
    startDemo(project);

    Recorder recorder;
    recorder.setEncodeOutput(true);
    recorder.setCommand(c.command);
    recorder.setStartTime(0.0);
    recorder.setEndTime(0.3);
    recorder.setFps(10.0);
    ASSERT_TRUE(recorder.capture(output()));
    EXPECT_EQ(commandOutput("ffprobe -v error -select_streams v:0 -show_entries stream=codec_name,profile,pix_fmt "
                            "-of csv=p=0 engine_output_64x36.mp4"),
              c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Recorder, RecorderPixelFormatTest,
    testing::Values(PixelFormatCase{"DefaultCommand", Recorder::DEFAULT_COMMAND, "h264,High 4:4:4 Predictive,yuv444p\n"},
                    PixelFormatCase{"Yuv420pBeforeTheOutput", withYuv420p(Recorder::DEFAULT_COMMAND),
                                    "h264,High,yuv420p\n"}),
    [](const testing::TestParamInfo<PixelFormatCase> &info) { return info.param.name; });

struct SpectrumCase {
    const char *name;
    double start;
};

void PrintTo(const SpectrumCase &c, std::ostream *out) {
    *out << c.name;
}

class RecorderSpectrumTest : public RecorderTest, public testing::WithParamInterface<SpectrumCase> {};

// The spectrum ("fft0") of each exported frame is the music's at that frame's time: from
// the export's start the song is silent for a second, then a tone (from 10 s, a tone
// also plays until half a second before the start); the demo draws red wherever the
// newest spectrum row holds anything.
// Frames well inside the silence are black, frames well inside the tone red (the
// spectrum's own window blurs the edge between them), and every frame finds the rows of
// its time: from 10 s, the song played from its own start had reached none of them for
// the first frames, which showed the tone of the song's first second instead.
TEST_P(RecorderSpectrumTest, ExportedFramesShowTheSpectrumOfTheirOwnTime) {
    const SpectrumCase &c = GetParam();
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const std::string song = "'" + scratch->path() + "/music.ogg'";
    if (c.start > 0.0) {
        // The tone before ends half a second early: the encoding blurs its end.
        ASSERT_TRUE(
            runCommand("sox -n -r 44100 -c 2 tone.wav synth " + std::to_string(c.start - 0.5) + " sine 440"));
        ASSERT_TRUE(runCommand("sox -n -r 44100 -c 2 rest.wav synth 2 sine 440 pad 1.5 0"));
        ASSERT_TRUE(runCommand("sox tone.wav rest.wav " + song));
    } else {
        ASSERT_TRUE(runCommand("sox -n -r 44100 -c 2 " + song + " synth 2 sine 440 pad 1 0"));
    }
    writeTextFile(scratch->path() + "/spectrum.fs", R"(
void mainImage(out vec4 fragColor, in vec2 fragCoord)
{
    float level = 0.0;
    for (int i = 0; i < 256; i++) {
        level = max(level, texture(iChannel1, vec2((float(i) + 0.5) / 256.0, 1.0 - 0.5 / 16.0)).r);
    }
    fragColor = vec4(level > 0.01 ? 1.0 : 0.0, 0.0, 0.0, 1.0);
}
)");
    TinyProject project;
    project.length = 20.0;
    project.demo = R"(
Demo.prototype.init = function() {
    this.loader.setScene("main", {"useFbo": false});
    this.loader.addAnimation([{"layer": 1, "start": 0, "duration": 20,
        "image": ["_embedded/defaultWhite.png", "fft0"],
        "shader": {"name": ["_embedded/default.vs", "spectrum.fs"]}}]);
};
)";
    project.settings["song"] = "music.ogg";
    project.settings["fft"] = {{"enable", true}};
    // Export is a tool-mode command: the spectrum keeps its history there.
    GuiSettings::getInstance().tool = true;
    startDemo(project);

    Recorder recorder;
    recorder.setEncodeOutput(false);
    recorder.setStartTime(c.start);
    recorder.setEndTime(c.start + 2.5);
    recorder.setFps(10.0);
    bool captured = false;
    const std::string log = captureStandardOutput([&] { captured = recorder.capture(output()); });
    ASSERT_TRUE(captured) << log;
    EXPECT_EQ(log.find("No FFT data found"), std::string::npos) << log;

    std::vector<char> bytes = readBytes("engine_rawvideo_64x36.rgb24");
    ASSERT_EQ(bytes.size(), 25 * FRAME_SIZE);
    for (size_t frame = 0; frame < 25; frame++) {
        const double time = static_cast<double>(frame) / 10.0;
        const uint8_t *centre =
            reinterpret_cast<const uint8_t *>(bytes.data()) + frame * FRAME_SIZE + (18 * 64 + 32) * 3;
        const std::string seen = std::to_string(centre[0]) + "," + std::to_string(centre[1]) + "," +
                                 std::to_string(centre[2]) + " at " + std::to_string(c.start + time) + " s";
        if (time <= 0.8) {
            EXPECT_EQ(centre[0], 0) << "silent: " << seen;
        } else if (time >= 1.2) {
            EXPECT_EQ(centre[0], 255) << "the tone: " << seen;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Recorder, RecorderSpectrumTest,
                         testing::Values(SpectrumCase{"FromTheStart", 0.0}, SpectrumCase{"FromTenSeconds", 10.0}),
                         [](const testing::TestParamInfo<SpectrumCase> &info) { return info.param.name; });

// Tool mode, once the song has played to its end: a rewind (Ctrl+Home) plays it again,
// and an encoded export finds the demo's song although nothing plays at that moment.
TEST_F(RecorderTest, AfterTheSongHasEndedARewindPlaysItAndTheExportMuxesIt) {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", (scratch->path() + "/output.raw").c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "2", 1);
    makeOgg(scratch->path() + "/music.ogg", 44100, 2, "0.5 sine 440");
    GuiSettings::getInstance().tool = true;
    TinyProject project = halvesProject();
    project.settings["song"] = "music.ogg";
    startDemo(project);
    AudioSdl &audio = AudioSdl::getInstance();
    auto waitUntilNothingPlays = [&audio] {
        for (int i = 0; i < 2000 && audio.getPlayingCount() > 0; i++) {
            SystemTime::sleepInMilliseconds(5);
        }
        return audio.getPlayingCount() == 0;
    };
    ASSERT_TRUE(waitUntilNothingPlays());

    Input::rewind();
    ASSERT_NE(audio.getAudioFile(), nullptr);
    EXPECT_EQ(audio.getAudioFile()->getFilePath(), scratch->path() + "/music.ogg");
    EXPECT_LT(audio.getPosition(), 0.25);
    ASSERT_TRUE(waitUntilNothingPlays());

    Recorder recorder;
    recorder.setEncodeOutput(true);
    recorder.setCommand(Recorder::DEFAULT_COMMAND);
    recorder.setStartTime(0.0);
    recorder.setEndTime(0.5);
    recorder.setFps(10.0);
    ASSERT_TRUE(recorder.capture(output()));
    EXPECT_EQ(commandOutput("ffprobe -v error -select_streams a:0 -show_entries stream=codec_name -of csv=p=0 "
                            "engine_output_64x36.mp4"),
              "aac\n");
}

TEST(RecorderArgumentsTest, PlaceholdersFillWholeArgumentsEverywhereAndTheSongIsSoughtToTheStart) {
    Process::Arguments arguments;
    ASSERT_TRUE(Recorder::buildEncoderArguments(
        "enc -r <fps> -i - -i \"<audioFile>\" -r <fps> -s <width>x<height> <outputFile>",
        {{"<width>", "64"},
         {"<height>", "36"},
         {"<audioFile>", "a b'\"; rm -rf x.ogg"},
         {"<outputFile>", "out put.mp4"},
         {"<fps>", "29"},
         {"<startTime>", "1.500"}},
        arguments));
    EXPECT_EQ(arguments, (Process::Arguments{"enc", "-r", "29", "-i", "-", "-ss", "1.500", "-i",
                                             "a b'\"; rm -rf x.ogg", "-r", "29", "-s", "64x36", "out put.mp4"}));

    // A command that seeks by itself is left as written.
    ASSERT_TRUE(Recorder::buildEncoderArguments("enc -ss <startTime> -i <audioFile>",
                                                {{"<audioFile>", "s.ogg"}, {"<startTime>", "2.000"}}, arguments));
    EXPECT_EQ(arguments, (Process::Arguments{"enc", "-ss", "2.000", "-i", "s.ogg"}));
    EXPECT_FALSE(Recorder::buildEncoderArguments("enc 'unterminated", {}, arguments));
}

struct FailureCase {
    const char *name;
    bool song;
    const char *command;
    const char *warning;
};

void PrintTo(const FailureCase &c, std::ostream *out) {
    *out << c.name;
}

class RecorderFailureTest : public RecorderTest, public testing::WithParamInterface<FailureCase> {};

TEST_P(RecorderFailureTest, WarnsAndLeavesThePlayerAsItWas) {
    const FailureCase &c = GetParam();
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    TinyProject project = halvesProject();
    if (c.song) {
        makeOgg(scratch->path() + "/music.ogg", 44100, 2, "12 sine 440");
        project.settings["song"] = "music.ogg";
    }
    startDemo(project);
    Timer &timer = player().getTimer();
    timer.pause(true);
    // A seek counts from the clock's last update.
    timer.update();
    timer.setTime(3.0);
    ASSERT_EQ(timer.getTimeInMilliseconds(), 3000u);
    const int32_t pauseLevel = LoggerSettings::getInstance().pauseLogLevel;

    Recorder recorder;
    recorder.setEncodeOutput(true);
    recorder.setCommand(c.command);
    recorder.setStartTime(0.0);
    recorder.setEndTime(1.0);
    recorder.setFps(10.0);
    bool captured = true;
    std::string log = captureStandardOutput([&] { captured = recorder.capture(output()); });

    EXPECT_FALSE(captured);
    EXPECT_NE(log.find(c.warning), std::string::npos) << log;
    EXPECT_FALSE(recorder.isRecording());
    EXPECT_TRUE(timer.isPaused());
    EXPECT_EQ(timer.getTimeInMilliseconds(), 3000u);
    EXPECT_FALSE(AudioSettings::getInstance().mute);
    EXPECT_EQ(LoggerSettings::getInstance().pauseLogLevel, pauseLevel);
    // A second capture is possible: nothing was left recording.
    recorder.setEncodeOutput(false);
    EXPECT_TRUE(recorder.capture(output()));
}

INSTANTIATE_TEST_SUITE_P(
    Recorder, RecorderFailureTest,
    testing::Values(FailureCase{"MissingEncoder", true, "engine-no-such-encoder -i - <outputFile>",
                                "Could not encode with ffmpeg. command:'engine-no-such-encoder -i - "
                                "engine_output_64x36.mp4'"},
                    FailureCase{"EncoderThatFails", true, "sh -c 'exit 3'", "Could not encode with ffmpeg."},
                    FailureCase{"EncoderThatStopsReading", true, "head -c 10",
                                "Could not successfully write frame!"},
                    FailureCase{"SongRequiredButNonePlays", false, Recorder::DEFAULT_COMMAND,
                                "No audio file found, but it's required by the capture"}),
    [](const testing::TestParamInfo<FailureCase> &info) { return info.param.name; });

}  // namespace
