// Theora decoded and converted to RGB (3 bytes a pixel), beside ffmpeg doing the same
// work in one run. The file is made at benchmark time: 60 s of 640 x 360 at 25 fps.
// The two sides run on different threads, which the name says: the engine's decoder
// decodes and converts on its one worker thread while a second thread (a demo's main
// thread, here the benchmark's) takes the frames; ffmpeg decodes, converts and writes
// rgb24 to /dev/null on its one thread. Each side's threads are counted
// as it runs (engine_threads, ffmpeg_threads), and its CPU time over all its threads is
// reported beside its wall time, so that the second thread shows what it costs.
// ffmpeg's start-up (process, probe, first frame) is measured apart on a one-frame run
// and taken off its wall and CPU time. The two alternate, one pair per iteration; the counters give min,
// median and max of the engine's frames per second over ffmpeg's (ratio_*, above 1 is
// faster), and the median of its frames per CPU second over ffmpeg's (cpu_ratio_median).
#include "graphics/video/TheoraPlay.h"
#include "support/SideBySide.h"
#include "support/TestSupport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace {

constexpr int FRAMES = 60 * 25;

const std::string &longVideo() {
    static ScratchDirectory directory;
    static const std::string path = [] {
        const std::string file = directory.path() + "/long-640x360.ogv";
        const double made = runTimed({"ffmpeg", "-nostdin", "-v", "error", "-f", "lavfi", "-i",
                                      "testsrc2=size=640x360:rate=25", "-t", "60", "-c:v", "libtheora", "-q:v", "7",
                                      "-pix_fmt", "yuv420p", "-y", file});
        return made < 0 ? std::string() : file;
    }();
    return path;
}

// "-threads 1" before the input holds only for the decoder: the filters that convert to
// RGB and the encoder start threads of their own (up to 24 more on an 8-core machine)
// unless they are held to one as well.
std::vector<std::string> ffmpegCommand(bool oneFrame) {
    std::vector<std::string> command = {"ffmpeg", "-nostdin", "-v", "error", "-threads", "1", "-i", longVideo(),
                                        "-filter_threads", "1", "-threads", "1"};
    if (oneFrame) {
        command.insert(command.end(), {"-frames:v", "1"});
    }
    command.insert(command.end(), {"-f", "rawvideo", "-pix_fmt", "rgb24", "-y", "/dev/null"});
    return command;
}

// What one side did: its wall and CPU milliseconds and the threads it ran on.
struct Side {
    double wallMs = -1.0;
    double cpuMs = 0.0;
    int threads = 0;
};

// ffmpeg's start-up: the medians of a one-frame run's wall and CPU milliseconds.
const Side &ffmpegStartUp() {
    static const Side startUp = [] {
        std::vector<double> wall;
        std::vector<double> cpu;
        for (int i = 0; i < 5; i++) {
            ProcessUsage used;
            wall.push_back(runTimed(ffmpegCommand(true), nullptr, &used));
            cpu.push_back(used.cpuMilliseconds);
        }
        Side side;
        side.wallMs = spreadOf(wall).median;
        side.cpuMs = spreadOf(cpu).median;
        return side;
    }();
    return startUp;
}

// Every frame of the file through the engine's decoder; a negative wall time when it did
// not deliver them all. The threads are this one and those the decoder added.
Side engineDecode() {
    Side side;
    const int threadsBefore = threadCount();
    const double cpuBefore = processCpuMilliseconds();
    const auto start = std::chrono::steady_clock::now();
    THEORAPLAY_Decoder *decoder = THEORAPLAY_startDecodeFile(longVideo().c_str(), 65535, THEORAPLAY_VIDFMT_RGB);
    if (!decoder) {
        return side;
    }
    // The current time a little ahead of the newest frame: every picture is converted.
    THEORAPLAY_setCurrentTime(decoder, 0.5);
    int frames = 0;
    for (;;) {
        if (THEORAPLAY_VideoFrame *frame = THEORAPLAY_getVideo(decoder)) {
            if (frames++ == 0) {
                side.threads = threadCount() - threadsBefore + 1;
            }
            THEORAPLAY_setCurrentTime(decoder, frame->timeMs / 1000.0 + 0.5);
            benchmark::DoNotOptimize(frame->pixels[0]);
            THEORAPLAY_freeVideo(frame);
            continue;
        }
        if (!THEORAPLAY_isDecoding(decoder) && THEORAPLAY_availableVideo(decoder) == 0) {
            break;
        }
        THEORAPLAY_waitForVideo(decoder, 10);
    }
    THEORAPLAY_stopDecode(decoder);
    const double milliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    side.cpuMs = processCpuMilliseconds() - cpuBefore;
    side.wallMs = frames == FRAMES ? milliseconds : -1.0;
    return side;
}

Side ffmpegDecode() {
    const Side &startUp = ffmpegStartUp();
    ProcessUsage used;
    Side side;
    const double milliseconds = runTimed(ffmpegCommand(false), nullptr, &used);
    side.wallMs = milliseconds < 0 ? -1.0 : milliseconds - startUp.wallMs;
    side.cpuMs = used.cpuMilliseconds - startUp.cpuMs;
    side.threads = used.threads;
    return side;
}

void BM_TheoraRgbEngineTwoThreadsVsFfmpegOneThread(benchmark::State &state) {
    if (longVideo().empty()) {
        state.SkipWithError("no fixture (ffmpeg with libtheora)");
        return;
    }
    const Side &startUp = ffmpegStartUp();
    std::vector<double> ratios;
    std::vector<double> cpuRatios;
    std::vector<double> engineRates;
    std::vector<double> ffmpegRates;
    std::vector<double> engineWall;
    std::vector<double> engineCpu;
    std::vector<double> ffmpegWall;
    std::vector<double> ffmpegCpu;
    int engineThreads = 0;
    int ffmpegThreads = 0;
    bool engineFirst = true;
    for (auto _ : state) {
        Side engine;
        Side ffmpeg;
        measureInTurns(
            engineFirst, [&] { engine = engineDecode(); }, [&] { ffmpeg = ffmpegDecode(); });
        if (engine.wallMs <= 0 || ffmpeg.wallMs <= 0 || engine.cpuMs <= 0 || ffmpeg.cpuMs <= 0) {
            state.SkipWithError("a decode failed");
            return;
        }
        state.SetIterationTime(engine.wallMs / 1000.0);
        const double engineRate = FRAMES / (engine.wallMs / 1000.0);
        const double ffmpegRate = FRAMES / (ffmpeg.wallMs / 1000.0);
        engineRates.push_back(engineRate);
        ffmpegRates.push_back(ffmpegRate);
        ratios.push_back(engineRate / ffmpegRate);
        cpuRatios.push_back(ffmpeg.cpuMs / engine.cpuMs);
        engineWall.push_back(engine.wallMs);
        engineCpu.push_back(engine.cpuMs);
        ffmpegWall.push_back(ffmpeg.wallMs);
        ffmpegCpu.push_back(ffmpeg.cpuMs);
        engineThreads = std::max(engineThreads, engine.threads);
        ffmpegThreads = std::max(ffmpegThreads, ffmpeg.threads);
    }
    setRatioCounters(state, ratios);
    state.counters["cpu_ratio_median"] = spreadOf(cpuRatios).median;
    state.counters["engine_fps_median"] = spreadOf(engineRates).median;
    state.counters["ffmpeg_fps_median"] = spreadOf(ffmpegRates).median;
    state.counters["engine_wall_ms_median"] = spreadOf(engineWall).median;
    state.counters["engine_cpu_ms_median"] = spreadOf(engineCpu).median;
    state.counters["ffmpeg_wall_ms_median"] = spreadOf(ffmpegWall).median;
    state.counters["ffmpeg_cpu_ms_median"] = spreadOf(ffmpegCpu).median;
    state.counters["engine_threads"] = engineThreads;
    state.counters["ffmpeg_threads"] = ffmpegThreads;
    state.counters["ffmpeg_startup_ms"] = startUp.wallMs;
    state.counters["ffmpeg_startup_cpu_ms"] = startUp.cpuMs;
    state.SetLabel("engine: decoder thread + reader thread; ffmpeg: one thread");
}
BENCHMARK(BM_TheoraRgbEngineTwoThreadsVsFfmpegOneThread)
    ->Iterations(9)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
