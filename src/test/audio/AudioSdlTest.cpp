// The audio output through SDL's disk driver: what reaches the device is compared with
// oggdec's decoding of the same file. Covers playback, seeking, the ends of looping and
// non-looping files, capture mixing, mute, a second file in another format, reloading,
// the clock that follows the audio and devices that fail to open.
#include "audio/AudioFileOgg.h"
#include "audio/AudioSdl.h"
#include "audio/Spectrum.h"
#include "support/AudioTestSupport.h"
#include "support/BuildPaths.h"
#include "support/TestSupport.h"
#include "time/Timer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <sys/wait.h>

namespace {

// One device buffer of the default 4096 stereo frames, in bytes.
constexpr size_t BUFFER = 4096 * 4;
// Bytes of one second of 44100 Hz stereo.
constexpr size_t SECOND = 44100 * 4;

class AudioSdlTest : public AudioTest {
protected:
    static AudioSdl &audio() { return AudioSdl::getInstance(); }

    void loadAndPlay(const std::string &name) {
        ASSERT_TRUE(audio().load(name));
        ASSERT_TRUE(audio().play(name));
    }

    static AudioFile *fileOf(const std::string &name) {
        return MemoryManager<AudioFile>::getInstance().getResource(name, false);
    }

    std::vector<char> outputAfterSilence(size_t count) { return soundAfterSilence(outputPath(), count, BUFFER); }

    void waitUntilNothingPlays() {
        for (int i = 0; i < 6000 && audio().getPlayingCount() > 0; i++) {
            SystemTime::sleepInMilliseconds(5);
        }
        ASSERT_EQ(audio().getPlayingCount(), 0u);
    }
};

TEST_F(AudioSdlTest, PlaybackIsThePcmThatOggdecDecodes) {
    makeOgg("music.ogg", 44100, 2, "3 sine 200-4000");
    startDiskAudio();
    loadAndPlay("music.ogg");
    EXPECT_EQ(audio().getAudioFile(), fileOf("music.ogg"));
    const std::vector<char> pcm = oggdecPcm("music.ogg");
    const std::vector<char> output = outputAfterSilence(2 * SECOND);
    ASSERT_EQ(output.size(), 2 * SECOND);
    EXPECT_TRUE(std::equal(output.begin(), output.end(), pcm.begin()));
    EXPECT_EQ(audio().getSampleRate(), 44100.0);
}

TEST_F(AudioSdlTest, SetPositionContinuesAtItsByte) {
    makeOgg("music.ogg", 44100, 2, "3 sine 200-4000");
    startDiskAudio();
    audio().pause(true);
    loadAndPlay("music.ogg");
    audio().setPosition(1.0);
    audio().pause(false);
    const std::vector<char> pcm = oggdecPcm("music.ogg");
    const std::vector<char> output = outputAfterSilence(SECOND / 2);
    ASSERT_EQ(output.size(), SECOND / 2);
    EXPECT_TRUE(std::equal(output.begin(), output.end(), pcm.begin() + SECOND));
}

TEST_F(AudioSdlTest, ALoopingFileStartsAgainWithinTheBuffer) {
    makeOgg("loop.ogg", 44100, 2, "1 sine 200-4000");
    DemoSettings::getInstance().songLoop = true;
    startDiskAudio();
    loadAndPlay("loop.ogg");
    const std::vector<char> pcm = oggdecPcm("loop.ogg");
    ASSERT_EQ(pcm.size(), SECOND);
    const std::vector<char> output = outputAfterSilence(3 * SECOND);
    ASSERT_EQ(output.size(), 3 * SECOND);
    for (size_t round = 0; round < 3; round++) {
        EXPECT_TRUE(std::equal(pcm.begin(), pcm.end(), output.begin() + round * SECOND)) << round;
    }
    // A seek past the end lands inside the data again. Paused, the position is exact;
    // playing, it runs on from there with the clock, however long this thread waited.
    audio().pause(true);
    audio().setPosition(2.25);
    EXPECT_NEAR(audio().getPosition(), 0.25, 1e-3);
    const uint64_t resumed = SystemTime::getMonotonicTimeInMilliseconds();
    audio().pause(false);
    EXPECT_EQ(audio().getPlayingCount(), 1u);
    const double position = audio().getPosition();
    const double waited = (SystemTime::getMonotonicTimeInMilliseconds() - resumed) / 1000.0;
    EXPECT_GE(position, 0.25);
    // One buffer handed to the device counts as played when it is handed over.
    EXPECT_LE(position, 0.25 + waited + 2.0 * BUFFER / SECOND + 0.002);

    // A clock that follows the song goes back with it when it starts over.
    AudioSettings::getInstance().timeSource = true;
    Timer timer;
    timer.synchronizeToAudio(&audio());
    double latest = 0.0;
    bool startedOver = false;
    for (int i = 0; i < 5000 && !startedOver; i++) {
        SystemTime::sleepInMilliseconds(1);
        timer.update();
        startedOver = timer.getTimeInSeconds() < latest - 0.5;
        latest = timer.getTimeInSeconds();
    }
    EXPECT_TRUE(startedOver) << latest;
}

// Every sample reaches the device, the last ones that fill only part of a buffer too:
// a song whose end falls inside a buffer, and a sound shorter than one buffer.
TEST_F(AudioSdlTest, ANonLoopingFilePlaysToItsLastSampleAndTheClockRunsOn) {
    for (const char *length : {"1.05", "0.05"}) {
        SCOPED_TRACE(length);
        makeOgg("once.ogg", 44100, 2, std::string(length) + " sine 200-4000");
        startDiskAudio();
        loadAndPlay("once.ogg");
        const std::vector<char> pcm = oggdecPcm("once.ogg");
        ASSERT_NE(pcm.size() % BUFFER, 0u);
        const size_t buffers = (pcm.size() + BUFFER - 1) / BUFFER;
        const std::vector<char> output = outputAfterSilence((buffers + 4) * BUFFER);
        ASSERT_EQ(output.size(), (buffers + 4) * BUFFER);
        EXPECT_TRUE(std::equal(pcm.begin(), pcm.end(), output.begin()));
        EXPECT_TRUE(std::all_of(output.begin() + static_cast<long>(pcm.size()), output.end(),
                                [](char c) { return c == 0; }));
        waitUntilNothingPlays();
        EXPECT_EQ(audio().getAudioFile(), nullptr);

        // A clock that follows the audio must still reach the demo's end.
        const double ended = audio().getPosition();
        EXPECT_GE(ended, static_cast<double>(pcm.size()) / SECOND);
        SystemTime::sleepInMilliseconds(30);
        EXPECT_GT(audio().getPosition(), ended);
        audio().pause(true);
        const double paused = audio().getPosition();
        SystemTime::sleepInMilliseconds(30);
        EXPECT_EQ(audio().getPosition(), paused);
        audio().exit();
        audio().pause(false);
        MemoryManager<AudioFile>::getInstance().clear();
    }
}

// After the music has played to its end, a seek back into it plays it again from there.
TEST_F(AudioSdlTest, ASeekBackAfterTheEndPlaysTheMusicAgain) {
    makeOgg("once.ogg", 44100, 2, "1 sine 200-4000");
    startDiskAudio();
    loadAndPlay("once.ogg");
    waitUntilNothingPlays();
    audio().pause(true);
    audio().setPosition(0.5);
    EXPECT_EQ(audio().getAudioFile(), fileOf("once.ogg"));
    EXPECT_NEAR(audio().getPosition(), 0.5, 1e-3);
    // Silence so far: the music comes in the buffers written after the resume.
    const size_t before = (fileSizeOf(outputPath()) + BUFFER - 1) / BUFFER * BUFFER;
    audio().pause(false);
    const std::vector<char> pcm = oggdecPcm("once.ogg");
    const std::vector<char> output = waitForBytes(outputPath(), before + SECOND);
    const auto first = std::find_if(output.begin() + static_cast<long>(before), output.end(),
                                    [](char c) { return c != 0; });
    ASSERT_NE(first, output.end());
    const auto start = output.begin() + (first - output.begin()) / BUFFER * BUFFER;
    ASSERT_GE(output.end() - start, static_cast<long>(SECOND / 2));
    EXPECT_TRUE(std::equal(start, start + SECOND / 2, pcm.begin() + SECOND / 2));

    // Past its end, or once stopped on purpose, it stays silent.
    waitUntilNothingPlays();
    audio().setPosition(1.5);
    EXPECT_EQ(audio().getPlayingCount(), 0u);
    audio().stop();
    audio().setPosition(0.0);
    EXPECT_EQ(audio().getPlayingCount(), 0u);
}

// The song ended first and a sound effect after it: a seek back brings the song back,
// not the sound that happened to be first in the list when it ended.
TEST_F(AudioSdlTest, ASeekBackAfterTheEndRestartsTheSong) {
    makeOgg("song.ogg", 44100, 2, "1 sine 440");
    makeOgg("effect.ogg", 44100, 2, "2 sine 880");
    startDiskAudio();
    // Both decoded first: the effect joins the song while it plays, on a loaded machine too.
    ASSERT_TRUE(audio().load("song.ogg"));
    ASSERT_TRUE(audio().load("effect.ogg"));
    ASSERT_TRUE(audio().play("song.ogg"));
    ASSERT_TRUE(audio().play("effect.ogg"));
    ASSERT_EQ(audio().getPlayingCount(), 2u);
    waitUntilNothingPlays();
    audio().setPosition(0.1);
    AudioFile *playing = audio().getAudioFile();
    ASSERT_NE(playing, nullptr);
    EXPECT_EQ(playing->getFilePath(), root + "/song.ogg");
    EXPECT_EQ(audio().getPlayingCount(), 1u);
}

// The loudest sample of each channel of interleaved 16-bit stereo.
struct ChannelPeaks {
    int left = 0;
    int right = 0;
};

ChannelPeaks peaksOf(const std::vector<char> &bytes) {
    const std::vector<int16_t> samples = samplesOf(bytes);
    ChannelPeaks peaks;
    for (size_t i = 0; i + 1 < samples.size(); i += 2) {
        peaks.left = std::max(peaks.left, std::abs(static_cast<int>(samples[i])));
        peaks.right = std::max(peaks.right, std::abs(static_cast<int>(samples[i + 1])));
    }
    return peaks;
}

struct ChannelSeekCase {
    const char *name;
    double seconds;
    bool loop;
};

void PrintTo(const ChannelSeekCase &c, std::ostream *out) {
    *out << c.name;
}

class AudioSdlChannelTest : public AudioSdlTest, public testing::WithParamInterface<ChannelSeekCase> {};

// A song with its tone on the left channel only stays on the left after a seek by the
// clock (as the start position, the editor's keys and the sync editor's rows seek),
// whether the time falls on a whole stereo frame or inside one: 1.0000114 s is sample
// 88,201 of the interleaved output, row 3 of an editor at 120 beats per minute and 8
// rows a beat (0.1875 s) sample 16,537.5. The song plays on from the frame the time
// falls in, byte for byte, and the time the clock reads from the audio is the sample the
// time falls on, as before: row 2 (0.125 s, sample 11,025) still reads 0.125 s. A
// looping song wraps a seek past its end onto a whole frame, and its own wrap back to its
// start, within the output read here, keeps to frames too.
TEST_P(AudioSdlChannelTest, ASeekKeepsTheChannelsInPlace) {
    const ChannelSeekCase &c = GetParam();
    makeOgg("left.ogg", 44100, 2, std::string(c.loop ? "1" : "3") + " sine 440 vol 0.5 remix 1 0");
    // Decoded before the device opens: it writes silence while the audio is paused.
    const std::vector<char> pcm = oggdecPcm("left.ogg");
    DemoSettings::getInstance().songLoop = c.loop;
    startDiskAudio();
    AudioSettings::getInstance().timeSource = true;
    Timer timer;
    timer.synchronizeToAudio(&audio());
    timer.pause(true);
    loadAndPlay("left.ogg");
    timer.setTime(c.seconds);

    const double sample = c.loop ? std::fmod(std::trunc(2 * (44100.0 * c.seconds)), pcm.size() / 2.0)
                                 : std::trunc(2 * (44100.0 * c.seconds));
    EXPECT_EQ(audio().getPosition(), sample / 44100.0 / 2);
    EXPECT_DOUBLE_EQ(timer.getTimeInSeconds(), sample / 44100.0 / 2);
    const size_t byte = 2 * (static_cast<size_t>(sample) / 2 * 2);
    std::vector<char> expected(pcm.begin() + static_cast<long>(byte), pcm.end());
    expected.insert(expected.end(), pcm.begin(), pcm.end());
    expected.resize(SECOND / 4);

    timer.pause(false);
    const std::vector<char> output = outputAfterSilence(SECOND / 4);
    ASSERT_EQ(output.size(), SECOND / 4);
    const ChannelPeaks peaks = peaksOf(output);
    EXPECT_GT(peaks.left, 10000);
    EXPECT_LT(peaks.right, 100);
    EXPECT_TRUE(output == expected) << "not the song from byte " << byte;
    std::cout << c.seconds << " s: left peak " << peaks.left << ", right peak " << peaks.right << "\n";
}

INSTANTIATE_TEST_SUITE_P(
    AudioSdl, AudioSdlChannelTest,
    testing::Values(ChannelSeekCase{"WholeSecond", 1.0, false}, ChannelSeekCase{"EvenSample", 0.5, false},
                    ChannelSeekCase{"OddSampleAfterASecond", 1.0000114, false},
                    ChannelSeekCase{"EditorRow3", 0.1875, false}, ChannelSeekCase{"EditorRow2", 0.125, false},
                    ChannelSeekCase{"LoopingEvenSample", 1.9, true},
                    ChannelSeekCase{"LoopingOddSample", 1.9000114, true}),
    [](const testing::TestParamInfo<ChannelSeekCase> &info) { return info.param.name; });

TEST_F(AudioSdlTest, ASeekPastTheEndRemovesTheFileCleanly) {
    makeOgg("once.ogg", 44100, 2, "1 sine 1000");
    startDiskAudio();
    loadAndPlay("once.ogg");
    const uint64_t seeked = SystemTime::getMonotonicTimeInMilliseconds();
    audio().setPosition(5.0);
    waitUntilNothingPlays();
    const size_t size = fileSizeOf(outputPath());
    const std::vector<char> output = waitForBytes(outputPath(), size + 4 * BUFFER);
    EXPECT_TRUE(std::all_of(output.begin() + static_cast<long>(size / BUFFER * BUFFER) + BUFFER, output.end(),
                            [](char c) { return c == 0; }));
    // The clock runs on from the seek's time, not from the file's end or its start.
    const double position = audio().getPosition();
    EXPECT_GE(position, 5.0);
    EXPECT_LE(position, 5.0 + (SystemTime::getMonotonicTimeInMilliseconds() - seeked) / 1000.0 + 0.5);
}

// A program that ends through exit() while its song plays, as Xlib ends one whose
// display went away, stops the audio device before the objects its callback reads are
// destroyed: the program finds that the device no longer calls back once the output is
// gone (status 3 otherwise), and a sanitizer build reports whatever the callback reached
// after it was freed. The exit status stays the program's own.
TEST_F(AudioSdlTest, AProgramEndingThroughExitStopsTheDeviceFirst) {
    makeOgg("song.ogg", 44100, 2, "3 sine 440");
    const std::string command = "SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE='" + outputPath() +
                                "' SDL_DISKAUDIODELAY=5 timeout -s KILL 300 '" + engineExitWhilePlayingBinary +
                                "' song.ogg 2>error.txt";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << status;
    const int exitStatus = WEXITSTATUS(status);
    EXPECT_EQ(exitStatus, 0) << readTextFile("error.txt");
    EXPECT_GE(fileSizeOf(outputPath()), 8u * BUFFER) << "the song did not play";
}

TEST_F(AudioSdlTest, CaptureIsMixedInAtTheMixVolume) {
    makeOgg("music.ogg", 44100, 2, "3 sine 200-4000");
    // Ten seconds of a constant capture input.
    const int16_t level = 2000;
    std::vector<char> capture(10 * SECOND);
    for (size_t at = 0; at < capture.size(); at += 2) {
        memcpy(capture.data() + at, &level, 2);
    }
    writeBytes("capture.raw", capture);
    setenv("SDL_DISKAUDIOFILEIN", (root + "/capture.raw").c_str(), 1);
    AudioSettings::getInstance().capture = true;
    AudioSettings::getInstance().captureMixVolume = 0.5;
    // Both devices run at a steadier pace than the other tests', so that the capture
    // thread keeps up with the output even on a loaded machine.
    startDiskAudio(10);
    loadAndPlay("music.ogg");

    const std::vector<int16_t> pcm = samplesOf(oggdecPcm("music.ogg"));
    const std::vector<int16_t> output = samplesOf(outputAfterSilence(2 * SECOND));
    ASSERT_EQ(output.size(), SECOND);
    // Volume 64 of 128 halves every source, rounding toward zero; the capture queue may
    // run dry for a while (how long depends on how the two device threads are scheduled),
    // which leaves silence in its place: every sample is exact, and capture is heard.
    size_t withCapture = 0;
    for (size_t i = 0; i < output.size(); i++) {
        const int music = pcm[i] * 64 / 128;
        const int both = std::clamp(music + level * 64 / 128, -32768, 32767);
        ASSERT_TRUE(output[i] == music || output[i] == both) << i << ": " << output[i] << " from " << pcm[i];
        withCapture += output[i] == both && both != music;
    }
    EXPECT_GT(withCapture, 0u);
}

// The newest spectrum row once a few buffers have been analysed.
std::vector<float> newestRow() {
    for (int i = 0; i < 6000 && getFftHistorySize() < 4; i++) {
        SystemTime::sleepInMilliseconds(5);
    }
    const SpectrumShape shape = getSpectrumShape();
    const std::vector<float> rows = getSpectrumRows();
    return std::vector<float>(rows.end() - shape.width, rows.end());
}

size_t peakColumn(const std::vector<float> &row, size_t from, size_t to) {
    return static_cast<size_t>(std::max_element(row.begin() + from, row.begin() + to) - row.begin());
}

TEST_F(AudioSdlTest, MuteSilencesTheDeviceWhileASineStillPeaksInItsColumn) {
    makeOgg("sine.ogg", 44100, 2, "3 sine 1000 vol 0.5");
    DemoSettings &demo = DemoSettings::getInstance();
    demo.songLoop = true;
    demo.fft.enable = true;
    demo.fft.divisor = 1000.0;
    GuiSettings::getInstance().tool = true;
    AudioSettings::getInstance().mute = true;
    startDiskAudio();
    loadAndPlay("sine.ogg");

    // 1 kHz is bin 93 of 4096 at 44100 Hz: column 5 of 256, and its mirror 250.
    const std::vector<float> row = newestRow();
    ASSERT_EQ(row.size(), 256u);
    EXPECT_EQ(peakColumn(row, 0, 128), 5u);
    EXPECT_EQ(peakColumn(row, 128, 256), 250u);
    EXPECT_GT(row[5], 0.0f);
    const std::vector<char> output = waitForBytes(outputPath(), 8 * BUFFER);
    EXPECT_TRUE(std::all_of(output.begin(), output.end(), [](char c) { return c == 0; }));
}

TEST_F(AudioSdlTest, ASecondFileInAnotherFormatIsConvertedToTheDevice) {
    makeOgg("silence.ogg", 44100, 2, "3 sine 1000 vol 0");
    makeOgg("mono.ogg", 22050, 1, "3 sine 1000 vol 0.5");
    DemoSettings &demo = DemoSettings::getInstance();
    demo.songLoop = true;
    demo.fft.enable = true;
    demo.fft.divisor = 1000.0;
    GuiSettings::getInstance().tool = true;
    startDiskAudio();
    loadAndPlay("silence.ogg");
    loadAndPlay("mono.ogg");
    EXPECT_EQ(audio().getPlayingCount(), 2u);
    fftDataClear();
    // Played unconverted, the mono file would sound an octave up, at 2 kHz (column 11).
    const std::vector<float> row = newestRow();
    ASSERT_EQ(row.size(), 256u);
    EXPECT_EQ(peakColumn(row, 0, 128), 5u);
    EXPECT_EQ(audio().getAudioFile(), fileOf("silence.ogg"));
}

TEST_F(AudioSdlTest, ReloadingTheMusicContinuesAtTheSamePositionWithTheNewContent) {
    makeOgg("music.ogg", 44100, 2, "10 sine 100-5000");
    makeOgg("new.ogg", 44100, 2, "10 sine 5000-100");
    startDiskAudio(5);
    loadAndPlay("music.ogg");
    waitForBytes(outputPath(), SECOND);
    audio().pause(true);
    const double before = audio().getPosition();
    ASSERT_GT(before, 0.5);
    writeBytes("music.ogg", readBytes("new.ogg"));
    ASSERT_TRUE(fileOf("music.ogg")->load(false));
    EXPECT_EQ(audio().getAudioFile(), fileOf("music.ogg"));
    EXPECT_NEAR(audio().getPosition(), before, 1e-3);
    audio().pause(false);

    // The device opened anew: its output is the new content from about where the old
    // one was.
    const std::vector<char> pcm = oggdecPcm("new.ogg");
    const std::vector<char> output = outputAfterSilence(BUFFER);
    ASSERT_EQ(output.size(), BUFFER);
    const auto found = std::search(pcm.begin(), pcm.end(), output.begin(), output.end());
    ASSERT_NE(found, pcm.end());
    EXPECT_NEAR(static_cast<double>(found - pcm.begin()) / SECOND, before, 0.1);
}

TEST_F(AudioSdlTest, ReloadingAnotherPlayingFileKeepsThePcmItPlays) {
    makeOgg("music.ogg", 44100, 2, "3 sine 300");
    makeOgg("sound.ogg", 44100, 2, "3 sine 600");
    DemoSettings::getInstance().songLoop = true;
    startDiskAudio();
    loadAndPlay("music.ogg");
    loadAndPlay("sound.ogg");
    AudioFile *sound = fileOf("sound.ogg");
    const char *oldPcm = sound->getData();
    makeOgg("sound.ogg", 44100, 1, "1 sine 900");
    ASSERT_TRUE(sound->load(false));
    EXPECT_NE(sound->getData(), oldPcm);
    EXPECT_EQ(audio().getPlayingCount(), 2u);
    // The mixer goes on reading the buffer it holds (a freed one shows under ASan).
    const size_t size = fileSizeOf(outputPath());
    waitForBytes(outputPath(), size + 8 * BUFFER);
    EXPECT_EQ(audio().getPlayingCount(), 2u);
}

// The audio as the clock sees it: the last position the clock read of the output.
class PositionsRead : public Audio {
public:
    explicit PositionsRead(AudioSdl &output) : output(output) {}
    bool init() override { return output.init(); }
    bool exit() override { return output.exit(); }
    void pause(bool flag) override { output.pause(flag); }
    void setDuration(const std::string &path, double seconds) override { output.setDuration(path, seconds); }
    bool load(const std::string &path) override { return output.load(path); }
    bool play(const std::string &path) override { return output.play(path); }
    void stop() override { output.stop(); }
    void setPosition(double seconds) override { output.setPosition(seconds); }
    double getPosition() override { return last = output.getPosition(); }
    double getSampleRate() override { return output.getSampleRate(); }
    bool isPaused() override { return output.isPaused(); }
    AudioFile *getAudioFile() override { return output.getAudioFile(); }
    std::vector<std::string> getAudioDevices() override { return output.getAudioDevices(); }
    uint64_t getPositionMoves() override { return output.getPositionMoves(); }

    double last = 0.0;

private:
    AudioSdl &output;
};

// The clock follows the music's position on SDL's dummy driver, whose callbacks come
// late now and then, so that the position steps back: updated every 2 ms from start to
// past the song's end, the clock is what it read of the position, or the time before
// when that was less. A pause holds the time; a resume goes on from it and rejoins the
// music within a buffer; a seek goes back.
TEST_F(AudioSdlTest, TheDemoClockFollowsTheAudio) {
    makeOgg("music.ogg", 44100, 2, "3 sine 1000");
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_TRUE(audio().init());
    AudioSettings::getInstance().timeSource = true;
    PositionsRead positions(audio());
    Timer timer;
    loadAndPlay("music.ogg");
    timer.synchronizeToAudio(&positions);
    timer.start();

    size_t updates = 0;
    size_t held = 0;
    // Updates every 2 ms until the clock reads `until` seconds (or 60 s have passed).
    auto playTo = [&](double until) {
        const uint64_t limit = SystemTime::getMonotonicTimeInMilliseconds() + 60000;
        while (timer.getTimeInSeconds() < until && SystemTime::getMonotonicTimeInMilliseconds() < limit) {
            SystemTime::sleepInMilliseconds(2);
            const double before = timer.getTimeInSeconds();
            timer.update();
            const double read = positions.last;
            ASSERT_DOUBLE_EQ(timer.getTimeInSeconds(), std::max(before, read)) << "read " << read;
            updates++;
            held += read < before;
        }
        ASSERT_GE(timer.getTimeInSeconds(), until);
    };
    playTo(1.0);

    // Paused: the time of the last update, however long, and whatever the position.
    timer.pause(true);
    EXPECT_TRUE(audio().isPaused());
    const double pausedAt = timer.getTimeInSeconds();
    for (int i = 0; i < 5; i++) {
        SystemTime::sleepInMilliseconds(100);
        timer.update();
        EXPECT_EQ(timer.getTimeInSeconds(), pausedAt);
    }
    // Resumed: from the pause's time on, at most one buffer ahead of it and what this
    // thread took since.
    const uint64_t resumed = SystemTime::getMonotonicTimeInMilliseconds();
    timer.pause(false);
    timer.update();
    const uint64_t waited = SystemTime::getMonotonicTimeInMilliseconds() - resumed;
    EXPECT_GE(timer.getTimeInSeconds(), pausedAt);
    EXPECT_LE(timer.getTimeInSeconds(), pausedAt + (1000.0 * BUFFER / SECOND + waited + 2) / 1000.0);

    // Sought back, paused and not: the time goes there.
    timer.setTime(0.5);
    EXPECT_GE(timer.getTimeInSeconds(), 0.5);
    EXPECT_LT(timer.getTimeInSeconds(), 0.6);
    timer.pause(true);
    timer.setTime(0.25);
    EXPECT_EQ(timer.getTimeInSeconds(), 0.25);
    timer.pause(false);

    // On to the song's end and past it: the clock runs on from there.
    playTo(3.5);
    EXPECT_EQ(audio().getPlayingCount(), 0u);
    std::cout << updates << " updates, " << held << " held above a position that stepped back\n";
}

TEST_F(AudioSdlTest, AFileWhoseDeviceDoesNotOpenIsNotPlaying) {
    makeOgg("music.ogg", 44100, 2, "1 sine 1000");
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_TRUE(audio().init());
    AudioSettings::getInstance().device = "no such device";
    ASSERT_TRUE(audio().load("music.ogg"));
    bool played = true;
    const std::string log = captureLog([&] { played = audio().play("music.ogg"); });
    EXPECT_FALSE(played);
    EXPECT_NE(log.find("Could not initialize SDL Audio for device 'no such device'"), std::string::npos) << log;
    EXPECT_EQ(audio().getAudioFile(), nullptr);
    EXPECT_EQ(audio().getPlayingCount(), 0u);
    EXPECT_FALSE(audio().isOutputOpen());
}

TEST_F(AudioSdlTest, ADurationEndsThePlayingFile) {
    makeOgg("music.ogg", 44100, 2, "3 sine 200-4000");
    startDiskAudio();
    ASSERT_TRUE(audio().load("music.ogg"));
    audio().setDuration("music.ogg", 0.5);
    ASSERT_TRUE(audio().play("music.ogg"));
    waitUntilNothingPlays();
    const std::vector<char> output = waitForBytes(outputPath(), SECOND);
    const auto sounding = [](char c) { return c != 0; };
    const auto first = std::find_if(output.begin(), output.end(), sounding);
    const auto last = std::find_if(output.rbegin(), output.rend(), sounding);
    const double heard = static_cast<double>((output.rend() - last) - (first - output.begin())) / SECOND;
    EXPECT_GE(heard, 0.5 - 0.1);
    EXPECT_LE(heard, 0.5 + 0.1);

    const std::string log = captureLog([] { AudioSdl::getInstance().setDuration("unknown.ogg", 1.0); });
    EXPECT_NE(log.find("File not found: 'unknown.ogg'"), std::string::npos) << log;
}

// A sound a script loads is held to the song's rules: one that is not there, or has no
// ".ogg" name, or does not decode, ends the program; the reason follows the message.
TEST_F(AudioSdlTest, ASoundThatIsMissingOrDoesNotDecodeIsFatal) {
    makeOgg("good.ogg", 44100, 2, "1 sine 440");
    const std::vector<char> good = readBytes("good.ogg");
    writeBytes("cut.ogg", std::vector<char>(good.begin(), good.begin() + 28));
    writeBytes("empty.ogg", {});
    writeBytes("beep.oga", good);
    const std::pair<const char *, const char *> cases[] = {
        {"missing.ogg", "FATAL:.File not found: 'missing.ogg'"},
        {"beep.oga", "FATAL:.File not found: 'beep.oga' \\(the file exists, but only .ogg files are played\\)"},
        {"cut.ogg", "FATAL:.Could not load audio: 'cut.ogg'"},
        {"empty.ogg", "FATAL:.Could not load audio: 'empty.ogg'"},
    };
    for (const auto &[sound, message] : cases) {
        EXPECT_EXIT((logToStandardError(), AudioSdl::getInstance().load(sound)), ::testing::ExitedWithCode(1), message)
            << sound;
    }
    EXPECT_EXIT((logToStandardError(), AudioSdl::getInstance().play("missing.ogg")), ::testing::ExitedWithCode(1),
                "File not found: 'missing.ogg'");
    EXPECT_TRUE(audio().load("good.ogg"));
}

}  // namespace
