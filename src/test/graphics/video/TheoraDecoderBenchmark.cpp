// Theora decoded and converted to RGB (3 bytes a pixel), beside ffmpeg doing the same
// work in one run. The file is made at benchmark time: 60 s of 640 x 360 at 25 fps.
// ffmpeg decodes on one thread and writes rgb24 to /dev/null; its start-up (process,
// probe, first frame) is measured apart on a one-frame run and taken off. The engine's
// decoder decodes and converts on its one worker thread while this thread takes the
// frames. The two alternate, one pair per iteration; the counters give min, median and
// max of the engine's frames per second over ffmpeg's (ratio_*, above 1 is faster).
#include "graphics/video/TheoraPlay.h"
#include "support/SideBySide.h"
#include "support/TestSupport.h"

#include <benchmark/benchmark.h>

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

std::vector<std::string> ffmpegCommand(bool oneFrame) {
    std::vector<std::string> command = {"ffmpeg", "-nostdin", "-v", "error", "-threads", "1", "-i", longVideo()};
    if (oneFrame) {
        command.insert(command.end(), {"-frames:v", "1"});
    }
    command.insert(command.end(), {"-f", "rawvideo", "-pix_fmt", "rgb24", "-y", "/dev/null"});
    return command;
}

double ffmpegStartUpMs() {
    static const double milliseconds = [] {
        std::vector<double> runs;
        for (int i = 0; i < 5; i++) {
            runs.push_back(runTimed(ffmpegCommand(true)));
        }
        return spreadOf(runs).median;
    }();
    return milliseconds;
}

// Every frame of the file through the engine's decoder; the milliseconds it took, or a
// negative value when it did not deliver them all.
double engineDecodeMs() {
    const auto start = std::chrono::steady_clock::now();
    THEORAPLAY_Decoder *decoder = THEORAPLAY_startDecodeFile(longVideo().c_str(), 65535, THEORAPLAY_VIDFMT_RGB);
    if (!decoder) {
        return -1.0;
    }
    // The current time a little ahead of the newest frame: every picture is converted.
    THEORAPLAY_setCurrentTime(decoder, 0.5);
    int frames = 0;
    for (;;) {
        if (THEORAPLAY_VideoFrame *frame = THEORAPLAY_getVideo(decoder)) {
            frames++;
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
    return frames == FRAMES ? milliseconds : -1.0;
}

void BM_TheoraRgbVsFfmpegOneThread(benchmark::State &state) {
    if (longVideo().empty()) {
        state.SkipWithError("no fixture (ffmpeg with libtheora)");
        return;
    }
    const double startUp = ffmpegStartUpMs();
    std::vector<double> ratios;
    std::vector<double> engineRates;
    std::vector<double> ffmpegRates;
    bool engineFirst = true;
    for (auto _ : state) {
        double engine = -1.0;
        double ffmpeg = -1.0;
        measureInTurns(
            engineFirst, [&] { engine = engineDecodeMs(); },
            [&] { ffmpeg = runTimed(ffmpegCommand(false)) - startUp; });
        if (engine <= 0 || ffmpeg <= 0) {
            state.SkipWithError("a decode failed");
            return;
        }
        state.SetIterationTime(engine / 1000.0);
        const double engineRate = FRAMES / (engine / 1000.0);
        const double ffmpegRate = FRAMES / (ffmpeg / 1000.0);
        engineRates.push_back(engineRate);
        ffmpegRates.push_back(ffmpegRate);
        ratios.push_back(engineRate / ffmpegRate);
    }
    setRatioCounters(state, ratios);
    state.counters["engine_fps_median"] = spreadOf(engineRates).median;
    state.counters["ffmpeg_fps_median"] = spreadOf(ffmpegRates).median;
    state.counters["ffmpeg_startup_ms"] = startUp;
}
BENCHMARK(BM_TheoraRgbVsFfmpegOneThread)->Iterations(9)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
