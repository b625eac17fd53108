// Decoded-and-converted RGB frames per second of a 640 x 360 Theora file, beside
// ffmpeg decoding the same file to raw RGB on a pipe in the same run. Compare the
// "frames_per_second" counters of the two (wall-clock rates).
#include "graphics/video/TheoraPlay.h"
#include "support/VideoFixtures.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

const std::string BENCH_FILE = videoFixture("bench-640x360.ogv");
constexpr size_t RGB_FRAME_BYTES = 640 * 360 * 3;

// Plays the whole file as fast as frames can be taken, the current time a little ahead
// of the newest frame so that every picture is converted.
void BM_TheoraDecoderRgb(benchmark::State &state) {
    int64_t frames = 0;
    for (auto _ : state) {
        THEORAPLAY_Decoder *decoder = THEORAPLAY_startDecodeFile(BENCH_FILE.c_str(), 65535, THEORAPLAY_VIDFMT_RGB);
        if (!decoder) {
            state.SkipWithError("could not start the decoder");
            return;
        }
        THEORAPLAY_setCurrentTime(decoder, 0.5);
        for (;;) {
            THEORAPLAY_VideoFrame *frame = THEORAPLAY_getVideo(decoder);
            if (frame) {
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
    }
    state.counters["frames_per_second"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TheoraDecoderRgb)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// The reference: ffmpeg -i fixture -f rawvideo -pix_fmt rgb24 -, read from its pipe.
void BM_FfmpegRgb24Reference(benchmark::State &state) {
    const std::string command =
        "ffmpeg -nostdin -hide_banner -loglevel error -i '" + BENCH_FILE + "' -f rawvideo -pix_fmt rgb24 -";
    std::vector<char> buffer(1 << 16);
    int64_t frames = 0;
    for (auto _ : state) {
        FILE *pipe = popen(command.c_str(), "r");
        if (!pipe) {
            state.SkipWithError("could not run ffmpeg");
            return;
        }
        size_t bytes = 0;
        for (size_t count; (count = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;) {
            bytes += count;
        }
        if (pclose(pipe) != 0 || bytes == 0) {
            state.SkipWithError("ffmpeg failed");
            return;
        }
        frames += static_cast<int64_t>(bytes / RGB_FRAME_BYTES);
    }
    state.counters["frames_per_second"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FfmpegRgb24Reference)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace
