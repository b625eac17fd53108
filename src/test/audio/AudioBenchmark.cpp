// Audio measured in one run:
// - the first decode of a three-minute Ogg Vorbis song in a fresh process, as a demo
//   decodes its song at start-up (engine_decode_once, its start-up apart), beside oggdec
//   decoding the same file to /dev/null. The two alternate, one pair per iteration; the
//   counters give min, median and max of the engine's time over oggdec's (ratio_*,
//   below 1 is faster), with the engine on one thread and on one per processor;
// - a two-second song followed by 100 MB of zeros beside the same song alone, each read
//   and decoded in a fresh process (engine_decode_once), in turns: the tail's cost is
//   reading it and one scan for the stream's last page (ratio_*: with the tail over
//   without);
// - one audio callback mixing four playing files with the spectrum on, as a share of the
//   duration of the buffer it fills (counter buffer_share; it must stay well below 1).
#include "audio/AudioFileOgg.h"
#include "audio/AudioSdl.h"
#include "audio/Spectrum.h"
#include "support/AudioTestSupport.h"
#include "support/BuildPaths.h"
#include "support/SideBySide.h"
#include "support/TestSupport.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <vector>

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

// A 440 Hz stereo tone of that many seconds; empty when sox could not make it.
std::string tone(const std::string &name, const char *seconds) {
    const std::string file = fixtureDirectory() + "/" + name;
    const std::string command = "sox -n -r 44100 -c 2 '" + file + "' synth " + seconds + " sine 440";
    return std::system(command.c_str()) == 0 ? file : std::string();
}

const std::string &tenthOfASecond() {
    static const std::string path = tone("tenth.ogg", "0.1");
    return path;
}

const std::string &twoSeconds() {
    static const std::string path = tone("two-seconds.ogg", "2");
    return path;
}

// The two-second song followed by 100 MB of zeros.
const std::string &twoSecondsWithTail() {
    static const std::string path = [] {
        const std::string file = fixtureDirectory() + "/two-seconds-tail.ogg";
        std::ifstream song(twoSeconds(), std::ios::binary);
        std::ofstream out(file, std::ios::binary);
        out << song.rdbuf();
        const std::vector<char> zeros(size_t{1} << 20, 0);
        for (int megabyte = 0; megabyte < 100 && out; megabyte++) {
            out.write(zeros.data(), static_cast<std::streamsize>(zeros.size()));
        }
        return song && out ? file : std::string();
    }();
    return path;
}

// oggdec's own start-up, measured apart on a file of a tenth of a second.
double oggdecStartUpMs() {
    static const double milliseconds = [] {
        std::vector<double> runs;
        for (int i = 0; i < 7; i++) {
            runs.push_back(runTimed({"oggdec", "-Q", "-R", "-o", "/dev/null", tenthOfASecond()}));
        }
        return spreadOf(runs).median;
    }();
    return milliseconds;
}

// The engine's decode in a fresh process: its own measure of reading and decoding.
double engineFirstDecodeMs(const std::string &path, int threads) {
    std::string output;
    if (runTimed({engineDecodeOnceBinary, path, std::to_string(threads)}, &output) < 0) {
        return -1.0;
    }
    return std::atof(output.c_str());
}

void BM_FirstDecodeThreeMinutesVsOggdec(benchmark::State &state) {
    const int threads = static_cast<int>(state.range(0));
    if (threeMinutes().empty() || tenthOfASecond().empty()) {
        state.SkipWithError("no fixture (sox)");
        return;
    }
    const double startUp = oggdecStartUpMs();
    std::vector<double> ratios;
    std::vector<double> engineTimes;
    std::vector<double> oggdecTimes;
    bool engineFirst = false;
    for (auto _ : state) {
        double engine = -1.0;
        double oggdec = -1.0;
        measureInTurns(
            engineFirst, [&] { engine = engineFirstDecodeMs(threeMinutes(), threads); },
            [&] { oggdec = runTimed({"oggdec", "-Q", "-R", "-o", "/dev/null", threeMinutes()}) - startUp; });
        if (engine < 0 || oggdec <= 0) {
            state.SkipWithError("a decode failed");
            return;
        }
        state.SetIterationTime(engine / 1000.0);
        engineTimes.push_back(engine);
        oggdecTimes.push_back(oggdec);
        ratios.push_back(engine / oggdec);
    }
    setRatioCounters(state, ratios);
    state.counters["engine_ms_median"] = spreadOf(engineTimes).median;
    state.counters["oggdec_ms_median"] = spreadOf(oggdecTimes).median;
    state.counters["oggdec_startup_ms"] = startUp;
}
BENCHMARK(BM_FirstDecodeThreeMinutesVsOggdec)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(0)
    ->Iterations(15)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_SongWithLongTailVsSongAlone(benchmark::State &state) {
    if (twoSeconds().empty() || twoSecondsWithTail().empty()) {
        state.SkipWithError("no fixture (sox)");
        return;
    }
    std::vector<double> ratios;
    std::vector<double> tailTimes;
    std::vector<double> aloneTimes;
    bool tailFirst = false;
    for (auto _ : state) {
        double tail = -1.0;
        double alone = -1.0;
        measureInTurns(
            tailFirst, [&] { tail = engineFirstDecodeMs(twoSecondsWithTail(), 0); },
            [&] { alone = engineFirstDecodeMs(twoSeconds(), 0); });
        if (tail < 0 || alone <= 0) {
            state.SkipWithError("a decode failed");
            return;
        }
        state.SetIterationTime(tail / 1000.0);
        tailTimes.push_back(tail);
        aloneTimes.push_back(alone);
        ratios.push_back(tail / alone);
    }
    setRatioCounters(state, ratios);
    state.counters["tail_ms_median"] = spreadOf(tailTimes).median;
    state.counters["alone_ms_median"] = spreadOf(aloneTimes).median;
}
BENCHMARK(BM_SongWithLongTailVsSongAlone)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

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
