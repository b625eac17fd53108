// Audio measured in one run:
// - decoding a three-minute Ogg Vorbis file from memory, beside oggdec decoding the same
//   file to raw PCM (a process of its own, writing to /dev/null);
// - one audio callback mixing four playing files with the spectrum on, as a share of the
//   duration of the buffer it fills (counter buffer_share; it must stay well below 1).
#include "audio/AudioFileOgg.h"
#include "audio/AudioSdl.h"
#include "audio/Spectrum.h"
#include "support/AudioTestSupport.h"
#include "support/TestSupport.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <spawn.h>
#include <sys/wait.h>

extern char **environ;

namespace {

// The fixtures live as long as the process.
const std::string &fixtureDirectory() {
    static ScratchDirectory directory;
    return directory.path();
}

const std::string &threeMinutes() {
    static const std::string path = [] {
        const std::string file = fixtureDirectory() + "/three-minutes.ogg";
        const std::string command = "sox -n -r 44100 -c 2 '" + file +
                                    "' synth 180 sine 100-4000 sine 300-6000 remix 1 2 tremolo 3 60";
        if (std::system(command.c_str()) != 0) {
            return std::string();
        }
        return file;
    }();
    return path;
}

AudioFileOgg *loadedFile(const std::string &path) {
    LoggerSettings::getInstance().logLevel = LOG_LEVEL_ERROR;
    AudioFile *file = MemoryManager<AudioFile>::getInstance().getResource(path, false);
    if (!file || !file->load(false)) {
        return nullptr;
    }
    return static_cast<AudioFileOgg *>(file);
}

void BM_DecodeThreeMinutes(benchmark::State &state) {
    AudioFileOgg *file = threeMinutes().empty() ? nullptr : loadedFile(threeMinutes());
    if (!file) {
        state.SkipWithError("no fixture (sox)");
        return;
    }
    for (auto _ : state) {
        if (!file->decode()) {
            state.SkipWithError("decode failed");
            break;
        }
        benchmark::DoNotOptimize(file->getData());
    }
    state.SetBytesProcessed(state.iterations() * file->getDecodedSize());
}
BENCHMARK(BM_DecodeThreeMinutes)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OggdecThreeMinutesReference(benchmark::State &state) {
    if (threeMinutes().empty()) {
        state.SkipWithError("no fixture (sox)");
        return;
    }
    const std::string input = threeMinutes();
    for (auto _ : state) {
        std::vector<std::string> arguments = {"oggdec", "-Q", "-R", "-o", "/dev/null", input};
        std::vector<char *> argv;
        for (std::string &argument : arguments) {
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);
        pid_t pid = 0;
        int status = 0;
        if (posix_spawnp(&pid, "oggdec", nullptr, nullptr, argv.data(), environ) != 0 ||
            waitpid(pid, &status, 0) != pid || status != 0) {
            state.SkipWithError("oggdec failed");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * 180 * 44100 * 4);
}
BENCHMARK(BM_OggdecThreeMinutesReference)->Unit(benchmark::kMillisecond)->UseRealTime();

// Four looping files in the list with the device closed again, so that only this loop
// calls the mixer.
void BM_CallbackFourFilesWithSpectrum(benchmark::State &state) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    AudioSdl &audio = AudioSdl::getInstance();
    DemoSettings::getInstance().songLoop = true;
    DemoSettings::getInstance().fft.enable = true;
    LoggerSettings::getInstance().logLevel = LOG_LEVEL_ERROR;
    if (!audio.init()) {
        state.SkipWithError("no audio");
        return;
    }
    for (int i = 0; i < 4; i++) {
        const std::string path = fixtureDirectory() + "/mix" + std::to_string(i) + ".ogg";
        const std::string command = "sox -n -r 44100 -c 2 '" + path + "' synth 5 sine " + std::to_string(220 * (i + 1));
        if (std::system(command.c_str()) != 0 || !audio.load(path) || !audio.play(path)) {
            state.SkipWithError("could not play the fixtures");
            audio.exit();
            return;
        }
    }
    audio.closeAudioDevices();
    const int frames = AudioSettings::getInstance().samples;
    std::vector<uint8_t> buffer(static_cast<size_t>(frames) * 4);
    double seconds = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        audio.mix(buffer.data(), static_cast<int>(buffer.size()));
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize(buffer.data());
    }
    const double bufferSeconds = static_cast<double>(frames) / 44100.0;
    state.counters["buffer_share"] = seconds / static_cast<double>(state.iterations()) / bufferSeconds;
    state.counters["playing"] = static_cast<double>(audio.getPlayingCount());
    audio.exit();
    fftDataDeinit();
}
BENCHMARK(BM_CallbackFourFilesWithSpectrum)->Unit(benchmark::kMicrosecond);

}  // namespace
