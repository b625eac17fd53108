// Recording a demo the way run.sh does without a display (scripts/record.sh): the video's
// sound is the song in its own format, and picture and sound stay together. The demo
// flashes white at every second while its song clicks at every second; the flashes are
// found in the video's frames, the clicks in its sound.
#include "support/AudioTestSupport.h"
#include "support/BuildPaths.h"
#include "support/BusyLoops.h"
#include "support/TestSupport.h"
#include "support/TinyProject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

std::string commandOutput(const std::string &command) {
    std::string out;
    FILE *pipe = popen(command.c_str(), "r");
    if (!pipe) {
        return out;
    }
    char buffer[4096];
    size_t count;
    while ((count = fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        out.append(buffer, count);
    }
    pclose(pipe);
    return out;
}

// The numbers at the start of each line (ffprobe's csv).
std::vector<double> numbersOf(const std::string &text) {
    std::vector<double> numbers;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        const std::string line = text.substr(start, end - start);
        if (!line.empty() && line != "N/A") {
            numbers.push_back(std::atof(line.c_str()));
        }
        start = end + 1;
    }
    return numbers;
}

// Seconds at which the video's sound (mono, its own rate) first rises above half its
// peak after at least half a second of quiet.
std::vector<double> clickTimes(const std::string &video, const std::string &scratch, int rate) {
    const std::string raw = scratch + "/sound.raw";
    EXPECT_TRUE(runCommand("ffmpeg -v error -y -i '" + video + "' -map 0:a:0 -ac 1 -f s16le '" + raw + "'"));
    const double start = numbersOf(commandOutput("ffprobe -v error -select_streams a:0 -show_entries frame=pts_time "
                                                 "-of csv=p=0 '" + video + "' | head -n 1"))
                             .at(0);
    const std::vector<int16_t> samples = samplesOf(readBytes(raw));
    int peak = 0;
    for (int16_t sample : samples) {
        peak = std::max(peak, std::abs(static_cast<int>(sample)));
    }
    std::vector<double> clicks;
    double last = -1e9;
    for (size_t i = 0; i < samples.size(); i++) {
        if (std::abs(static_cast<int>(samples[i])) * 2 > peak) {
            const double time = start + static_cast<double>(i) / rate;
            if (time - last > 0.5) {
                clicks.push_back(time);
            }
            last = time;
        }
    }
    return clicks;
}

// The demo flashes white at every whole second and fades to black within half a second,
// so each frame of a fade tells how long after its flash it was drawn: a frame at video
// time t with brightness b puts its flash at t - 0.5 (1 - b), free of the video's
// sampling into frames. The median of those estimates is the flash's time: a frame that
// the grabber took in the middle of a swap shows its neighbour and is outvoted.
const double FADE_SECONDS = 0.5;

std::vector<double> flashTimes(const std::string &video, const std::string &scratch) {
    const std::string raw = scratch + "/picture.gray";
    const size_t pixels = 16 * 9;
    EXPECT_TRUE(runCommand("ffmpeg -v error -y -i '" + video +
                           "' -map 0:v:0 -fps_mode passthrough -vf scale=16:9,format=gray -f rawvideo '" + raw + "'"));
    const std::vector<double> times = numbersOf(commandOutput(
        "ffprobe -v error -select_streams v:0 -show_entries frame=pts_time -of csv=p=0 '" + video + "'"));
    const std::vector<char> bytes = readBytes(raw);
    EXPECT_EQ(bytes.size(), times.size() * pixels);
    std::vector<double> brightness;
    for (size_t frame = 0; frame < times.size() && (frame + 1) * pixels <= bytes.size(); frame++) {
        double sum = 0;
        for (size_t i = 0; i < pixels; i++) {
            sum += static_cast<unsigned char>(bytes[frame * pixels + i]);
        }
        brightness.push_back(sum / pixels);
    }
    if (brightness.empty()) {
        return {};
    }
    // Black and white as the video has them (its luma has a limited range).
    const double black = *std::min_element(brightness.begin(), brightness.end());
    const double white = *std::max_element(brightness.begin(), brightness.end());
    if (white - black < 64.0) {
        ADD_FAILURE() << "the picture never flashes";
        return {};
    }
    std::vector<std::vector<double>> flashes;
    double previous = -1e9;
    for (size_t frame = 0; frame < brightness.size(); frame++) {
        const double level = (brightness[frame] - black) / (white - black);
        // Frames near black or white say little about when they were drawn. A frame
        // that repeats the one before (the grabber took no image in between) tells
        // only how long the picture stood still: a picture counts where it appears.
        if (level < 0.1 || level > 0.9 || (frame > 0 && std::fabs(brightness[frame] - brightness[frame - 1]) < 0.5)) {
            continue;
        }
        const double flash = times[frame] - FADE_SECONDS * (1.0 - level);
        if (flashes.empty() || flash - previous > 0.5) {
            flashes.emplace_back();
        }
        flashes.back().push_back(flash);
        previous = flash;
    }
    std::vector<double> medians;
    for (std::vector<double> &estimates : flashes) {
        std::sort(estimates.begin(), estimates.end());
        medians.push_back(estimates[estimates.size() / 2]);
    }
    return medians;
}

// The first and the last moment (seconds from the video's start) at which the video's
// sound (mono, its own rate) is above half its peak; {-1, -1} when it is silent.
std::pair<double, double> loudSpan(const std::string &video, const std::string &scratch, int rate) {
    const std::string raw = scratch + "/loud.raw";
    EXPECT_TRUE(runCommand("ffmpeg -v error -y -i '" + video + "' -map 0:a:0 -ac 1 -f s16le '" + raw + "'"));
    const std::vector<int16_t> samples = samplesOf(readBytes(raw));
    int peak = 0;
    for (int16_t sample : samples) {
        peak = std::max(peak, std::abs(static_cast<int>(sample)));
    }
    auto loud = [peak](int16_t sample) { return peak > 0 && std::abs(static_cast<int>(sample)) * 2 > peak; };
    auto first = std::find_if(samples.begin(), samples.end(), loud);
    auto last = std::find_if(samples.rbegin(), samples.rend(), loud);
    if (first == samples.end()) {
        return {-1.0, -1.0};
    }
    return {static_cast<double>(first - samples.begin()) / rate,
            static_cast<double>(samples.rend() - last) / rate};
}

// The video's last picture, scaled down to `width` x `height` grey pixels.
std::vector<unsigned char> lastPicture(const std::string &video, const std::string &scratch, int width, int height) {
    const std::string raw = scratch + "/pictures.gray";
    EXPECT_TRUE(runCommand("ffmpeg -v error -y -i '" + video + "' -map 0:v:0 -vf scale=" + std::to_string(width) +
                           ":" + std::to_string(height) + ":flags=area,format=gray -f rawvideo '" + raw + "'"));
    const std::vector<char> bytes = readBytes(raw);
    const size_t size = static_cast<size_t>(width * height);
    if (bytes.size() < size) {
        return {};
    }
    return std::vector<unsigned char>(bytes.end() - static_cast<std::ptrdiff_t>(size), bytes.end());
}

class RecordingTest : public ScratchDirectoryTest {
protected:
    // run.sh's recording of the project at `root` into `video` (320 x 180 at 30 fps), the
    // engine given `engineOptions`; what it says goes to `log`.
    std::string recordCommand(const std::string &video, const std::string &log, const std::string &engineOptions) {
        return "VIDEO='" + video + "' WIDTH=320 HEIGHT=180 FPS=30 timeout -s KILL 600 '" +
               std::string(engineSourceDir) + "/scripts/record.sh' '" + engineBinary + "' --project-path='" + root +
               "' " + engineOptions + " >'" + log + "' 2>&1";
    }

    // A song of another rate and channel count than the example's (44100 Hz, stereo) that
    // clicks at every second, under a demo that flashes white at every second and fades
    // to black in FADE_SECONDS, recorded as run.sh records with the clock following the
    // music. The video, or "" when the recording failed; what it said goes to `log`.
    static constexpr int CLICK_RATE = 22050;
    static constexpr int CLICKS = 5;
    std::string recordClicksAndFlashes(const std::string &log) {
        makeOgg(root + "/clicks.ogg", CLICK_RATE, 1, "0.02 sine 880 pad 0 0.98 repeat " + std::to_string(CLICKS - 1));
        TinyProject project;
        project.length = -1.0;
        project.settings["song"] = "clicks.ogg";
        project.demo = "Demo.prototype.init = function() {};\n"
                       "Demo.prototype.postInit = function() {};\n"
                       "Demo.prototype.run = function() {\n"
                       "    var t = new Timer().getTimeInSeconds();\n"
                       "    var level = Math.max(0, 1 - (t - Math.floor(t)) / " +
                       std::to_string(FADE_SECONDS) +
                       ");\n"
                       "    gl.clearColor(level, level, level, 1);\n"
                       "    gl.clear(gl.COLOR_BUFFER_BIT);\n"
                       "};\n"
                       "Demo.prototype.deinit = function() {};\n";
        writeTinyProject(root, project);
        const std::string video = root + "/recording.mp4";
        return runCommand(recordCommand(video, log, "--log-file= --audio-timer-source=true")) ? video : "";
    }
};

// A loaded machine stalls the screen grabber now and then, near the end too; the demo's
// window closing with its last frame left the grabber without that frame, and the video
// was cut, sound and all, at the last image it had. Recorded beside 8 to 16 busy loops:
// the song is a steady tone from its first sample to its last, so the video's tone lasts
// the song's length; the demo draws the count of its frames as eight bars (white for 1,
// least significant on the left) and logs the count in its last second, so the last
// picture tells which frame it is.
TEST_F(RecordingTest, ALoadedMachineKeepsTheWholeSongAndTheDemosLastFrame) {
    const int rate = 22050;
    const double songSeconds = 3.0;
    makeOgg(root + "/tone.ogg", rate, 1, "3 sine 440 vol 0.5");
    TinyProject project;
    project.length = -1.0;
    project.settings["song"] = "tone.ogg";
    // The canvas is the window: the bars are drawn in its pixels.
    project.settings["graphics"] = {{"canvasWidth", 320}, {"canvasHeight", 180}};
    project.demo = "var frames = 0;\n"
                   "Demo.prototype.init = function() {};\n"
                   "Demo.prototype.postInit = function() {};\n"
                   "Demo.prototype.run = function() {\n"
                   "    frames++;\n"
                   "    gl.enable(gl.SCISSOR_TEST);\n"
                   "    for (var bit = 0; bit < 8; bit++) {\n"
                   "        var level = (frames >> bit) & 1;\n"
                   "        gl.scissor(bit * 40, 0, 40, 180);\n"
                   "        gl.clearColor(level, level, level, 1);\n"
                   "        gl.clear(gl.COLOR_BUFFER_BIT);\n"
                   "    }\n"
                   "    gl.disable(gl.SCISSOR_TEST);\n"
                   "    if (getSceneTimeFromStart() > 2) {\n"
                   "        loggerInfo('drew frame ' + frames);\n"
                   "    }\n"
                   "};\n"
                   "Demo.prototype.deinit = function() {};\n";
    writeTinyProject(root, project);

    const std::string video = root + "/recording.mp4";
    const std::string log = root + "/record.log";
    const std::string command = recordCommand(video, log, "--log-file= --log-level=2 --audio-timer-source=true");
    {
        BusyLoops load(BusyLoops::loadingCount());
        ASSERT_GE(load.count(), 8);
        ASSERT_TRUE(runCommand(command)) << readTextFile(log);
    }
    const std::string said = readTextFile(log);

    // The tone from the song's first sample to its last.
    const auto [toneStart, toneEnd] = loudSpan(video, root, rate);
    ASSERT_GE(toneStart, 0.0) << "the video is silent\n" << said;
    EXPECT_NEAR(toneEnd - toneStart, songSeconds, 0.01) << said;

    // The last picture is the demo's last frame.
    const size_t logged = said.rfind("drew frame ");
    ASSERT_NE(logged, std::string::npos) << said;
    const int lastFrame = std::atoi(said.c_str() + logged + 11);
    const std::vector<unsigned char> bars = lastPicture(video, root, 8, 1);
    ASSERT_EQ(bars.size(), 8u);
    int shown = 0;
    for (int bit = 0; bit < 8; bit++) {
        shown |= (bars[bit] > 128 ? 1 : 0) << bit;
    }
    EXPECT_EQ(shown, lastFrame % 256) << said;
}

TEST_F(RecordingTest, TheSongPlaysInItsOwnFormatAtItsOwnPace) {
    const std::string log = root + "/record.log";
    const std::string video = recordClicksAndFlashes(log);
    ASSERT_FALSE(video.empty()) << readTextFile(log);

    const std::string format = commandOutput("ffprobe -v error -select_streams a:0 -show_entries "
                                             "stream=sample_rate,channels -of csv=p=0 '" + video + "'");
    EXPECT_EQ(format, std::to_string(CLICK_RATE) + ",1\n") << readTextFile(log);

    // Every click of the song, a second apart: the sound runs at its own speed.
    const std::vector<double> clickAt = clickTimes(video, root, CLICK_RATE);
    ASSERT_EQ(clickAt.size(), static_cast<size_t>(CLICKS)) << readTextFile(log);
    for (size_t i = 1; i < clickAt.size(); i++) {
        EXPECT_NEAR(clickAt[i] - clickAt[i - 1], 1.0, 0.002) << "click " << i;
    }
}

TEST_F(RecordingTest, ThePictureStaysWithTheSong) {
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "The flash timing is not checked under ThreadSanitizer: beside the suite's other "
                    "instrumented tests the engine and the screen grabber get too little of the machine "
                    "for pictures of most half-second fades. The recording itself runs under "
                    "ThreadSanitizer in TheSongPlaysInItsOwnFormatAtItsOwnPace.";
#endif
    const std::string log = root + "/record.log";
    const std::string video = recordClicksAndFlashes(log);
    ASSERT_FALSE(video.empty()) << readTextFile(log);
    const std::vector<double> clickAt = clickTimes(video, root, CLICK_RATE);
    ASSERT_EQ(clickAt.size(), static_cast<size_t>(CLICKS)) << readTextFile(log);

    // Each click has its flash within one frame of the video, from the first second to
    // the last. A second of which the grabber took no image of the fade (a loaded
    // machine stalls it now and then) has no flash to measure; most seconds have one.
    const std::vector<double> flashAt = flashTimes(video, root);
    size_t measured = 0;
    for (size_t i = 0; i < clickAt.size(); i++) {
        auto flash = std::find_if(flashAt.begin(), flashAt.end(),
                                  [&](double time) { return std::fabs(time - clickAt[i]) < 0.5; });
        if (flash == flashAt.end()) {
            printf("second %zu: no image of the flash\n", i);
            continue;
        }
        measured++;
        const double offset = *flash - clickAt[i];
        printf("second %zu: picture - sound = %+.1f ms\n", i, offset * 1000.0);
        EXPECT_LE(std::fabs(offset), 1.0 / 30.0) << "second " << i;
    }
    EXPECT_GE(measured, clickAt.size() - 2) << readTextFile(log);
}

// A demo that fails (here a project path that is not there) makes no video: the
// recording says so and ends with the engine's status, and the engine says why on the
// console too, with its log in a file.
TEST_F(RecordingTest, AFailedDemoIsSaidAndMakesNoVideo) {
    const std::string video = root + "/recording.mp4";
    const std::string log = root + "/record.log";
    const std::string command = "cd '" + root + "' && VIDEO='" + video + "' WIDTH=160 HEIGHT=90 timeout -s KILL 600 '" +
                                std::string(engineSourceDir) + "/scripts/record.sh' '" + engineBinary +
                                "' --project-path=nope >'" + log + "' 2>&1";
    EXPECT_FALSE(runCommand(command));
    const std::string said = readTextFile(log);
    EXPECT_NE(said.find("FATAL: Resource does not exist: 'Demo.js' (the project path 'nope' does not exist"),
              std::string::npos)
        << said;
    EXPECT_NE(said.find("The demo failed: the engine ended with status 1"), std::string::npos) << said;
    EXPECT_EQ(said.find("Video of the run"), std::string::npos) << said;
    EXPECT_FALSE(fileExists(video));
}

// The muxer alone, on a recording made here: seven seconds of screen, a timeline of 30
// frames a second, and a tone as the song whose first sample plays `start` seconds into
// the video. At every rate the engine plays the tone is in the video, where it belongs,
// at the rate AAC takes (the rate itself, or 96 kHz above it).
TEST_F(RecordingTest, TheSongIsPlacedInTheVideoAtEverySampleRate) {
    const std::string screen = root + "/screen.mkv";
    ASSERT_TRUE(runCommand("ffmpeg -loglevel error -nostdin -y -f lavfi -i color=gray:s=32x18:r=30 -t 7 -c:v libx264 "
                           "-pix_fmt yuv420p '" + screen + "'"));
    struct Case {
        int rate;
        int encoded;
    };
    const Case rates[] = {{8000, 8000},   {11025, 11025}, {22050, 22050}, {44100, 44100},
                          {48000, 48000}, {96000, 96000}, {192000, 96000}};
    for (const Case &c : rates) {
        // A late start is what the resampler got wrong; an early one for the lowest and
        // the highest rate.
        for (double start : {0.5, 6.0}) {
            if (start < 1.0 && c.rate != 8000 && c.rate != 192000) {
                continue;
            }
            const std::string what = std::to_string(c.rate) + " Hz, the song at " + std::to_string(start) + " s";
            // Two seconds of tone, recorded from the device's first sample on.
            std::vector<int16_t> tone(static_cast<size_t>(c.rate) * 2);
            for (size_t i = 0; i < tone.size(); i++) {
                tone[i] = static_cast<int16_t>(8000.0 * std::sin(2.0 * M_PI * 440.0 * static_cast<double>(i) / c.rate));
            }
            tone[0] = 1;
            writeBytes(root + "/audio.raw", std::vector<char>(reinterpret_cast<const char *>(tone.data()),
                                                               reinterpret_cast<const char *>(tone.data() + tone.size())));
            // The song's first sound is at song position `start`, shown at demo time `start`.
            std::string timeline = "output " + std::to_string(c.rate) + " 1 s16le\n";
            timeline += "song " + std::to_string(start) + " " + std::to_string(static_cast<int>(start * c.rate)) + " 64";
            for (size_t i = 0; i < 64; i++) {
                timeline += " " + std::to_string(tone[i]);
            }
            timeline += "\n";
            for (int frame = 0; frame < 210; frame++) {
                const long long wall = frame * 1000000LL / 30;
                timeline += "frame " + std::to_string(frame) + " " + std::to_string(wall) + " " + std::to_string(wall) +
                            " " + std::to_string(frame * 1000 / 30) + "\n";
            }
            writeTextFile(root + "/timeline.txt", timeline);
            const std::string video = root + "/muxed.mp4";
            ASSERT_TRUE(runCommand("python3 '" + std::string(engineSourceDir) + "/scripts/mux-recording.py' --screen '" +
                                   screen + "' --audio '" + root + "/audio.raw' --timeline '" + root +
                                   "/timeline.txt' --fps 30 --output '" + video + "' >/dev/null"))
                << what;
            EXPECT_EQ(commandOutput("ffprobe -v error -select_streams a:0 -show_entries stream=sample_rate -of csv=p=0 '" +
                                    video + "'"),
                      std::to_string(c.encoded) + "\n")
                << what;
            ASSERT_TRUE(runCommand("ffmpeg -loglevel error -nostdin -y -i '" + video + "' -map 0:a -f s16le -ac 1 '" +
                                   root + "/heard.raw'"));
            const std::vector<char> heard = readBytes(root + "/heard.raw");
            const std::vector<int16_t> samples = samplesOf(heard);
            auto loud = std::find_if(samples.begin(), samples.end(), [](int16_t v) { return std::abs(v) > 500; });
            ASSERT_NE(loud, samples.end()) << what << ": the sound track is silent";
            const double heardAt = static_cast<double>(loud - samples.begin()) / c.encoded;
            EXPECT_NEAR(heardAt, start, 0.02) << what;
        }
    }
}

// The muxer alone, on a grabber that stalled for good: its screen recording holds four
// seconds (two black, two white), while the demo drew frames for seven and its song, a
// tone, lasted seven. The white image stays to the end, and the tone is whole: a missing
// picture is held, never a reason to cut the sound.
TEST_F(RecordingTest, AStalledGrabberHoldsItsLastPictureAndTheSongGoesOn) {
    const std::string screen = root + "/screen.mkv";
    ASSERT_TRUE(runCommand("ffmpeg -loglevel error -nostdin -y -f lavfi -i color=black:s=32x18:r=30:d=2 -f lavfi -i "
                           "color=white:s=32x18:r=30:d=2 -filter_complex concat=n=2 -c:v libx264 -pix_fmt yuv420p '" +
                           screen + "'"));
    const int rate = 8000;
    const double seconds = 7.0;
    std::vector<int16_t> tone(static_cast<size_t>(rate * seconds));
    for (size_t i = 0; i < tone.size(); i++) {
        tone[i] = static_cast<int16_t>(8000.0 * std::sin(2.0 * M_PI * 440.0 * static_cast<double>(i) / rate));
    }
    tone[0] = 1;
    writeBytes(root + "/audio.raw", std::vector<char>(reinterpret_cast<const char *>(tone.data()),
                                                       reinterpret_cast<const char *>(tone.data() + tone.size())));
    std::string timeline = "output " + std::to_string(rate) + " 1 s16le\nsong 0 0 64";
    for (size_t i = 0; i < 64; i++) {
        timeline += " " + std::to_string(tone[i]);
    }
    timeline += "\nsonglength " + std::to_string(tone.size()) + "\n";
    const int frames = static_cast<int>(seconds * 30);
    for (int frame = 0; frame < frames; frame++) {
        const long long wall = frame * 1000000LL / 30;
        timeline += "frame " + std::to_string(frame) + " " + std::to_string(wall) + " " + std::to_string(wall) + " " +
                    std::to_string(frame * 1000 / 30) + "\n";
    }
    const std::string end = std::to_string(frames * 1000000LL / 30);
    timeline += "end " + end + "\nrelease " + end + "\n";
    writeTextFile(root + "/timeline.txt", timeline);

    const std::string video = root + "/muxed.mp4";
    ASSERT_TRUE(runCommand("python3 '" + std::string(engineSourceDir) + "/scripts/mux-recording.py' --screen '" +
                           screen + "' --audio '" + root + "/audio.raw' --timeline '" + root +
                           "/timeline.txt' --fps 30 --output '" + video + "' >/dev/null"));
    const auto [toneStart, toneEnd] = loudSpan(video, root, rate);
    EXPECT_NEAR(toneStart, 0.0, 0.01);
    EXPECT_NEAR(toneEnd, seconds, 0.01);
    const std::vector<unsigned char> picture = lastPicture(video, root, 1, 1);
    ASSERT_EQ(picture.size(), 1u);
    EXPECT_GT(picture[0], 200);
}

}  // namespace
