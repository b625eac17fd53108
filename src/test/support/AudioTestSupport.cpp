#include "support/AudioTestSupport.h"

#include "audio/AudioFileOgg.h"
#include "audio/AudioSdl.h"
#include "audio/Spectrum.h"
#include "time/SystemTime.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

bool runCommand(const std::string &command) {
    return std::system(command.c_str()) == 0;
}

void makeOgg(const std::string &path, int rate, int channels, const std::string &synth) {
    const std::string command = "sox -n -r " + std::to_string(rate) + " -c " + std::to_string(channels) + " '" + path +
                                "' synth " + synth;
    ASSERT_TRUE(runCommand(command)) << command;
}

std::vector<char> readBytes(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writeBytes(const std::string &path, const std::vector<char> &bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::vector<char> oggdecPcm(const std::string &path) {
    const std::string raw = path + ".oggdec.raw";
    const std::string command = "oggdec -Q -R -o '" + raw + "' '" + path + "'";
    EXPECT_TRUE(runCommand(command)) << command;
    return readBytes(raw);
}

std::vector<char> waitForBytes(const std::string &path, size_t count, int seconds) {
    const uint64_t end = SystemTime::getMonotonicTimeInMilliseconds() + static_cast<uint64_t>(seconds) * 1000;
    struct stat status;
    while (SystemTime::getMonotonicTimeInMilliseconds() < end) {
        if (stat(path.c_str(), &status) == 0 && static_cast<size_t>(status.st_size) >= count) {
            break;
        }
        SystemTime::sleepInMilliseconds(5);
    }
    // Only the prefix: the file keeps growing while the device runs.
    std::vector<char> bytes(count);
    std::ifstream in(path, std::ios::binary);
    in.read(bytes.data(), static_cast<std::streamsize>(count));
    bytes.resize(static_cast<size_t>(in.gcount()));
    EXPECT_EQ(bytes.size(), count) << "the audio output did not write enough";
    return bytes;
}

size_t fileSizeOf(const std::string &path) {
    struct stat status;
    return stat(path.c_str(), &status) == 0 ? static_cast<size_t>(status.st_size) : 0;
}

std::vector<int16_t> samplesOf(const std::vector<char> &bytes, size_t offset, size_t count) {
    std::vector<int16_t> samples;
    for (size_t at = offset; at + 2 <= bytes.size() && samples.size() < count; at += 2) {
        int16_t sample;
        memcpy(&sample, bytes.data() + at, 2);
        samples.push_back(sample);
    }
    return samples;
}

void AudioTest::SetUp() {
    ScratchDirectoryTest::SetUp();
    savedAudio = AudioSettings::getInstance();
    DemoSettings &demo = DemoSettings::getInstance();
    savedSong = demo.song;
    savedLoop = demo.songLoop;
    savedLength = demo.length;
    LoggerSettings::getInstance().logLevel = LOG_LEVEL_WARNING;
    setProjectPathQuietly(root);
}

void AudioTest::TearDown() {
    // The output is one object for the process: the next test starts unpaused.
    AudioSdl::getInstance().exit();
    AudioSdl::getInstance().pause(false);
    fftDataDeinit();
    MemoryManager<AudioFile>::getInstance().clear();
    AudioSettings::getInstance() = savedAudio;
    DemoSettings &demo = DemoSettings::getInstance();
    demo.song = savedSong;
    demo.songLoop = savedLoop;
    demo.length = savedLength;
    demo.fft = FftSettings();
    GuiSettings::getInstance().tool = false;
    ScratchDirectoryTest::TearDown();
}

void AudioTest::startDiskAudio(int delayMs) {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", outputPath().c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", std::to_string(delayMs).c_str(), 1);
    ASSERT_TRUE(AudioSdl::getInstance().init());
}
