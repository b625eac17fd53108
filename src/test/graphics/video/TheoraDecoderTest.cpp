// The Theora decoder on small Ogg files: converted pictures in every format (colour,
// orientation, odd sizes and odd picture offsets against ffmpeg's own decode), pacing
// by the current time, pause and halt, the Vorbis stream left alone, bad files, and the
// duration read from the file's last page.
#include "graphics/video/OggTheoraDuration.h"
#include "graphics/video/TheoraPlay.h"
#include "support/TestSupport.h"
#include "support/VideoFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

struct DecoderStop {
    void operator()(THEORAPLAY_Decoder *decoder) const { THEORAPLAY_stopDecode(decoder); }
};
using Decoder = std::unique_ptr<THEORAPLAY_Decoder, DecoderStop>;
struct FrameFree {
    void operator()(THEORAPLAY_VideoFrame *frame) const { THEORAPLAY_freeVideo(frame); }
};
using Frame = std::unique_ptr<THEORAPLAY_VideoFrame, FrameFree>;

Decoder start(const std::string &path, THEORAPLAY_VideoFormat format = THEORAPLAY_VIDFMT_RGB) {
    return Decoder(THEORAPLAY_startDecodeFile(path.c_str(), 65535, format));
}

// A generous bound for the worker to get somewhere; never reached unless it is stuck.
constexpr auto PATIENCE = std::chrono::seconds(20);

// The next frame; none when the worker ended without one.
Frame nextFrame(THEORAPLAY_Decoder *decoder) {
    const auto until = std::chrono::steady_clock::now() + PATIENCE;
    while (std::chrono::steady_clock::now() < until) {
        if (THEORAPLAY_VideoFrame *frame = THEORAPLAY_getVideo(decoder)) {
            return Frame(frame);
        }
        if (!THEORAPLAY_isDecoding(decoder) && THEORAPLAY_availableVideo(decoder) == 0) {
            return nullptr;
        }
        THEORAPLAY_waitForVideo(decoder, 100);
    }
    return nullptr;
}

// Waits until `count` frames are queued; then the worker is waiting for the time to move.
bool waitForQueued(THEORAPLAY_Decoder *decoder, uint32_t count) {
    const auto until = std::chrono::steady_clock::now() + PATIENCE;
    while (THEORAPLAY_availableVideo(decoder) < count && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return THEORAPLAY_availableVideo(decoder) == count;
}

bool near(int actual, int expected, int tolerance) { return std::abs(actual - expected) <= tolerance; }

TEST(TheoraDecoderTest, RgbFramesShowTheirNumberColoursAndBottomRowFirst) {
    for (THEORAPLAY_VideoFormat format : {THEORAPLAY_VIDFMT_RGB, THEORAPLAY_VIDFMT_RGBA}) {
        const int channels = format == THEORAPLAY_VIDFMT_RGB ? 3 : 4;
        Decoder decoder = start(videoFixture("frames.ogv"), format);
        ASSERT_NE(decoder, nullptr);
        for (int index = 0; index < 14; index++) {
            THEORAPLAY_setCurrentTime(decoder.get(), index / 10.0);
            Frame frame = nextFrame(decoder.get());
            ASSERT_NE(frame, nullptr) << index;
            EXPECT_EQ(frame->width, 64u);
            EXPECT_EQ(frame->height, 48u);
            EXPECT_DOUBLE_EQ(frame->fps, 10.0);
            EXPECT_EQ(frame->format, format);
            EXPECT_TRUE(near(static_cast<int>(frame->timeMs), index * 100, 1)) << frame->timeMs;
            EXPECT_EQ(paintedFrameNumber(frame->pixels, channels), index);
            auto pixel = [&](int x, int glRow) { return frame->pixels + (glRow * 64 + x) * channels; };
            // The colour blocks are the bottom rows of the picture: first in the buffer.
            const struct {
                int x;
                int r, g, b;
            } blocks[] = {{10, 255, 0, 0}, {32, 0, 255, 0}, {54, 0, 0, 255}};
            for (const auto &block : blocks) {
                const uint8_t *p = pixel(block.x, 8);
                EXPECT_TRUE(near(p[0], block.r, 12) && near(p[1], block.g, 12) && near(p[2], block.b, 12))
                    << block.x << ": " << int(p[0]) << "," << int(p[1]) << "," << int(p[2]);
                if (channels == 4) {
                    EXPECT_EQ(p[3], 255);
                }
            }
            const uint8_t *grey = pixel(32, 24);
            EXPECT_TRUE(near(grey[0], 128, 6) && near(grey[1], 128, 6) && near(grey[2], 128, 6));
        }
    }
}

TEST(TheoraDecoderTest, PlanarFramesKeepTheirPlaneOrderTopRowFirst) {
    const struct {
        THEORAPLAY_VideoFormat format;
        bool vFirst;
    } cases[] = {{THEORAPLAY_VIDFMT_YV12, true}, {THEORAPLAY_VIDFMT_IYUV, false}};
    for (const auto &entry : cases) {
        Decoder decoder = start(videoFixture("frames.ogv"), entry.format);
        Frame frame = nextFrame(decoder.get());
        ASSERT_NE(frame, nullptr);
        const uint8_t *luma = frame->pixels;
        const uint8_t *first = luma + 64 * 48;
        const uint8_t *second = first + 32 * 24;
        // Top rows: the bars of frame 0 are black; bottom rows: the red block (Cr high).
        EXPECT_TRUE(near(luma[8 * 64 + 4], 16, 6)) << int(luma[8 * 64 + 4]);
        EXPECT_TRUE(near(luma[40 * 64 + 10], 81, 8)) << int(luma[40 * 64 + 10]);
        const uint8_t cr = (entry.vFirst ? first : second)[20 * 32 + 5];
        const uint8_t cb = (entry.vFirst ? second : first)[20 * 32 + 5];
        EXPECT_TRUE(near(cr, 240, 10)) << int(cr);
        EXPECT_TRUE(near(cb, 90, 10)) << int(cb);
    }
}

// The picture of odd.ogv is 161 x 91 inside a 176 x 96 coded frame. Moved by one row or
// one column, the picture read must move with it: luma is ffmpeg's decode of the
// original shifted by the same amount, and RGB its exact BT.601 conversion.
TEST(TheoraDecoderTest, OddSizesAndOddPictureOffsetsMatchTheReferenceDecode) {
    ScratchDirectory scratch;
    const std::vector<uint8_t> reference = readFileBytes(videoFixture("odd-frame0.yuv"));
    ASSERT_EQ(reference.size(), static_cast<size_t>(ODD_WIDTH * ODD_HEIGHT + 2 * ODD_CHROMA_WIDTH * ODD_CHROMA_HEIGHT));
    const std::vector<uint8_t> original = readFileBytes(videoFixture("odd.ogv"));
    const struct {
        int dx, dy;
    } moves[] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
    for (const auto &move : moves) {
        const std::string path = scratch.path() + "/moved.ogv";
        writeFileBytes(path, withMovedPicture(original, move.dx, move.dy));
        Decoder planar = start(path, THEORAPLAY_VIDFMT_IYUV);
        Decoder rgb = start(path, THEORAPLAY_VIDFMT_RGB);
        Frame yuvFrame = nextFrame(planar.get());
        Frame rgbFrame = nextFrame(rgb.get());
        ASSERT_NE(yuvFrame, nullptr) << move.dx << "," << move.dy;
        ASSERT_NE(rgbFrame, nullptr) << move.dx << "," << move.dy;
        ASSERT_EQ(rgbFrame->width, static_cast<uint32_t>(ODD_WIDTH));
        ASSERT_EQ(rgbFrame->height, static_cast<uint32_t>(ODD_HEIGHT));
        if (move.dx == 0 && move.dy == 0) {
            EXPECT_TRUE(std::equal(reference.begin(), reference.end(), yuvFrame->pixels));
        }
        int lumaMismatches = 0;
        int rgbMismatches = 0;
        for (int y = 0; y + move.dy < ODD_HEIGHT; y++) {
            for (int x = 0; x + move.dx < ODD_WIDTH; x++) {
                const int rx = x + move.dx;
                const int ry = y + move.dy;
                lumaMismatches += yuvFrame->pixels[y * ODD_WIDTH + x] != reference[ry * ODD_WIDTH + rx];
                const Rgb8 expected = yuv420PixelToRgb(reference, ODD_WIDTH, ODD_HEIGHT, rx, ry);
                const uint8_t *out = rgbFrame->pixels + ((ODD_HEIGHT - 1 - y) * ODD_WIDTH + x) * 3;
                rgbMismatches += !near(out[0], expected.r, 1) || !near(out[1], expected.g, 1) ||
                                 !near(out[2], expected.b, 1);
            }
        }
        EXPECT_EQ(lumaMismatches, 0) << move.dx << "," << move.dy;
        EXPECT_EQ(rgbMismatches, 0) << move.dx << "," << move.dy;
    }
}

// With the time at 0 the worker queues the first two frames and waits. At 2.05 s it
// converts only pictures within a second of that time: 1.1 s to 2.1 s.
TEST(TheoraDecoderTest, WorkerKeepsJustAheadOfTheCurrentTime) {
    Decoder decoder = start(videoFixture("frames.ogv"));
    ASSERT_TRUE(waitForQueued(decoder.get(), 2));
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(THEORAPLAY_availableVideo(decoder.get()), 2u);
    EXPECT_EQ(THEORAPLAY_isDecoding(decoder.get()), 1);

    THEORAPLAY_setCurrentTime(decoder.get(), 2.05);
    ASSERT_TRUE(waitForQueued(decoder.get(), 13));
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    ASSERT_EQ(THEORAPLAY_availableVideo(decoder.get()), 13u);
    std::vector<int> expected = {0, 100};
    for (int ms = 1100; ms <= 2100; ms += 100) {
        expected.push_back(ms);
    }
    for (int ms : expected) {
        Frame frame(THEORAPLAY_getVideo(decoder.get()));
        ASSERT_NE(frame, nullptr);
        EXPECT_TRUE(near(static_cast<int>(frame->timeMs), ms, 1)) << frame->timeMs << " for " << ms;
        EXPECT_EQ(paintedFrameNumber(frame->pixels, 3), (ms + 50) / 100);
    }
}

// A time past the end: the pictures more than a second before it are passed over while
// the queue holds one, except the stream's last, which is the picture of that time.
TEST(TheoraDecoderTest, ATimePastTheEndGetsTheLastPicture) {
    for (double seconds : {3.5, 10.0}) {
        Decoder decoder = start(videoFixture("frames.ogv"));
        ASSERT_TRUE(waitForQueued(decoder.get(), 2));
        THEORAPLAY_setCurrentTime(decoder.get(), seconds);
        const auto until = std::chrono::steady_clock::now() + PATIENCE;
        while (THEORAPLAY_isDecoding(decoder.get()) && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_EQ(THEORAPLAY_isDecoding(decoder.get()), 0);
        std::vector<int> queued;
        while (Frame frame = Frame(THEORAPLAY_getVideo(decoder.get()))) {
            queued.push_back(paintedFrameNumber(frame->pixels, 3));
        }
        // 3.5 s is within a second of frames 26 to 29.
        const std::vector<int> expected =
            seconds < 4.0 ? std::vector<int>{0, 1, 26, 27, 28, 29} : std::vector<int>{0, 1, 29};
        EXPECT_EQ(queued, expected) << seconds;
    }
}

TEST(TheoraDecoderTest, StopWhileTheWorkerWaitsReturnsPromptly) {
    for (bool paused : {false, true}) {
        Decoder decoder = start(videoFixture("frames.ogv"));
        ASSERT_TRUE(waitForQueued(decoder.get(), 2));
        if (paused) {
            EXPECT_EQ(THEORAPLAY_togglePause(decoder.get()), 1);
        }
        const auto before = std::chrono::steady_clock::now();
        decoder.reset();
        EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(2)) << paused;
    }
}

TEST(TheoraDecoderTest, PauseTwiceResumesWhereItStopped) {
    EXPECT_EQ(THEORAPLAY_togglePause(nullptr), 0);
    Decoder decoder = start(videoFixture("frames.ogv"));
    ASSERT_TRUE(waitForQueued(decoder.get(), 2));
    ASSERT_EQ(THEORAPLAY_togglePause(decoder.get()), 1);
    THEORAPLAY_setCurrentTime(decoder.get(), 0.5);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(THEORAPLAY_availableVideo(decoder.get()), 2u);
    ASSERT_EQ(THEORAPLAY_togglePause(decoder.get()), 0);
    for (int index = 0; index <= 6; index++) {
        Frame frame = nextFrame(decoder.get());
        ASSERT_NE(frame, nullptr) << index;
        EXPECT_EQ(paintedFrameNumber(frame->pixels, 3), index);
    }
}

TEST(TheoraDecoderTest, VorbisStreamBesideTheVideoIsNotDecoded) {
    Decoder decoder = start(videoFixture("audio-first.ogv"));
    Frame frame = nextFrame(decoder.get());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->width, 64u);
    EXPECT_EQ(THEORAPLAY_isInitialized(decoder.get()), 1);
    EXPECT_EQ(THEORAPLAY_hasVideoStream(decoder.get()), 1);
    EXPECT_EQ(THEORAPLAY_hasAudioStream(decoder.get()), 0);
    EXPECT_EQ(THEORAPLAY_getAudio(decoder.get()), nullptr);
    EXPECT_EQ(THEORAPLAY_availableAudio(decoder.get()), 0u);
    // It is there, and said to be left alone.
    EXPECT_EQ(THEORAPLAY_hasIgnoredVorbisStream(decoder.get()), 1);
    Decoder silent = start(videoFixture("frames.ogv"));
    ASSERT_NE(nextFrame(silent.get()), nullptr);
    EXPECT_EQ(THEORAPLAY_hasIgnoredVorbisStream(silent.get()), 0);
}

TEST(TheoraDecoderTest, BadFilesEndInAnErrorWithoutFrames) {
    ScratchDirectory scratch;
    const std::vector<uint8_t> frames = readFileBytes(videoFixture("frames.ogv"));
    writeFileBytes(scratch.path() + "/headers-cut.ogv", std::vector<uint8_t>(frames.begin(), frames.begin() + 300));
    writeTextFile(scratch.path() + "/text.ogv", "not an Ogg file at all\n");
    writeFileBytes(scratch.path() + "/empty.ogv", {});
    const std::string files[] = {videoFixture("audio-only.ogg"), videoFixture("yuv444.ogv"),
                                 scratch.path() + "/headers-cut.ogv", scratch.path() + "/text.ogv",
                                 scratch.path() + "/empty.ogv"};
    for (const std::string &file : files) {
        Decoder decoder = start(file);
        ASSERT_NE(decoder, nullptr) << file;
        EXPECT_EQ(nextFrame(decoder.get()), nullptr) << file;
        EXPECT_EQ(THEORAPLAY_isDecoding(decoder.get()), 0) << file;
        EXPECT_EQ(THEORAPLAY_decodingError(decoder.get()), 1) << file;
        EXPECT_EQ(THEORAPLAY_isInitialized(decoder.get()), 0) << file;
        EXPECT_FALSE(THEORAPLAY_errorText(decoder.get()).empty()) << file;
    }
    EXPECT_EQ(start(scratch.path() + "/missing.ogv"), nullptr);
    EXPECT_EQ(THEORAPLAY_startDecodeFile(videoFixture("frames.ogv").c_str(), 1, static_cast<THEORAPLAY_VideoFormat>(7)),
              nullptr);
}

// Streams the decoder refuses before decoding a picture, each with its reason. The
// header's colour-space byte and pixel-format bits may hold anything, and a frame size
// beyond the user's bound is refused before anything is allocated for it.
TEST(TheoraDecoderTest, RefusedStreamsSayWhy) {
    ScratchDirectory scratch;
    const std::vector<uint8_t> frames = readFileBytes(videoFixture("frames.ogv"));
    auto patched = [&](const std::string &name, size_t offset, uint8_t value, uint8_t mask) {
        writeFileBytes(scratch.path() + "/" + name, withIdentificationHeader(frames, [=](uint8_t *body) {
                           body[offset] = static_cast<uint8_t>((body[offset] & ~mask) | (value & mask));
                       }));
        return scratch.path() + "/" + name;
    };
    writeFileBytes(scratch.path() + "/huge.ogv", withFrameSize(frames, 16384, 16384));
    writeFileBytes(scratch.path() + "/slow.ogv", withFrameRate(frames, 1, 4294967295u));
    const struct {
        std::string file;
        uint32_t maxDimension;
        const char *reason;
    } cases[] = {
        {videoFixture("yuv444.ogv"), THEORAPLAY_MAX_DIMENSION, "pixel format 4:4:4 not supported"},
        {patched("422.ogv", THEORA_PIXEL_FORMAT_BYTE, 2 << 3, 3 << 3), THEORAPLAY_MAX_DIMENSION,
         "pixel format 4:2:2 not supported"},
        {patched("space.ogv", THEORA_COLOUR_SPACE_BYTE, 200, 0xff), THEORAPLAY_MAX_DIMENSION,
         "colour space 200 not supported"},
        {scratch.path() + "/huge.ogv", 8192, "frame size 16384x16384 is larger than 8192 pixels a side"},
        {videoFixture("audio-only.ogg"), THEORAPLAY_MAX_DIMENSION, "no Theora stream"},
        {scratch.path() + "/slow.ogv", THEORAPLAY_MAX_DIMENSION, "frame rate 1/4294967295 is below one frame in 49.7 days"},
    };
    for (const auto &entry : cases) {
        Decoder decoder(THEORAPLAY_startDecodeFile(entry.file.c_str(), 65535, THEORAPLAY_VIDFMT_RGB, entry.maxDimension));
        ASSERT_NE(decoder, nullptr) << entry.file;
        EXPECT_EQ(nextFrame(decoder.get()), nullptr) << entry.file;
        EXPECT_EQ(THEORAPLAY_decodingError(decoder.get()), 1) << entry.file;
        EXPECT_EQ(THEORAPLAY_errorText(decoder.get()), entry.reason) << entry.file;
    }
}

// Frame times are 32-bit milliseconds. At one frame in 4294967 s (49.7 days, the
// slowest rate taken) the second frame lies just inside them; the later ones stay at
// their last millisecond instead of wrapping round to early times.
TEST(TheoraDecoderTest, FrameTimesPastThirtyTwoBitsOfMillisecondsStayAtTheLast) {
    ScratchDirectory scratch;
    const std::string path = scratch.path() + "/slow.ogv";
    writeFileBytes(path, withFrameRate(readFileBytes(videoFixture("frames.ogv")), 1, 4294967));
    Decoder decoder = start(path);
    ASSERT_NE(decoder, nullptr);
    // Past the second frame and within a second of the others: every picture is queued.
    THEORAPLAY_setCurrentTime(decoder.get(), 4294967.5);
    const auto until = std::chrono::steady_clock::now() + PATIENCE;
    while (THEORAPLAY_isDecoding(decoder.get()) && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(THEORAPLAY_decodingError(decoder.get()), 0) << THEORAPLAY_errorText(decoder.get());
    std::vector<uint32_t> times;
    while (THEORAPLAY_availableVideo(decoder.get()) > 0) {
        times.push_back(nextFrame(decoder.get())->timeMs);
    }
    ASSERT_EQ(times.size(), 30u);
    EXPECT_EQ(times[0], 0u);
    EXPECT_NEAR(static_cast<double>(times[1]), 4294967000.0, 1.0);
    EXPECT_EQ(std::count(times.begin() + 2, times.end(), UINT32_MAX), 28) << ::testing::PrintToString(times);
}

// A stray byte before the first page, and bits flipped anywhere: the pages that survive
// are read, the rest skipped; nothing reads a page that was not filled.
TEST(TheoraDecoderTest, StrayBytesAndFlippedBitsAreSkippedSafely) {
    ScratchDirectory scratch;
    const std::vector<uint8_t> frames = readFileBytes(videoFixture("frames.ogv"));
    std::vector<uint8_t> stray = frames;
    stray.insert(stray.begin(), 'x');
    EXPECT_NEAR(oggTheoraDuration(reinterpret_cast<const char *>(stray.data()), stray.size()), 3.0, 1e-9);
    writeFileBytes(scratch.path() + "/stray.ogv", stray);
    Decoder decoder = start(scratch.path() + "/stray.ogv");
    Frame first = nextFrame(decoder.get());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(paintedFrameNumber(first->pixels, 3), 0);

    uint32_t seed = 12345;
    auto random = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    for (int variant = 0; variant < 40; variant++) {
        std::vector<uint8_t> flipped = frames;
        for (int flip = 0; flip < 1 + variant % 4; flip++) {
            // The first pages (headers) are hit half the time: they decide the most.
            const size_t span = variant % 2 ? flipped.size() : std::min<size_t>(flipped.size(), 4096);
            flipped[random() % span] ^= static_cast<uint8_t>(1u << (random() % 8));
        }
        const double seconds = oggTheoraDuration(reinterpret_cast<const char *>(flipped.data()), flipped.size());
        EXPECT_GE(seconds, 0.0);
        const std::string path = scratch.path() + "/flipped.ogv";
        writeFileBytes(path, flipped);
        Decoder damaged = start(path);
        ASSERT_NE(damaged, nullptr);
        // Played through at ten frames a second: it ends, with or without an error.
        THEORAPLAY_setCurrentTime(damaged.get(), 100.0);
        const auto until = std::chrono::steady_clock::now() + PATIENCE;
        while (THEORAPLAY_isDecoding(damaged.get()) && std::chrono::steady_clock::now() < until) {
            THEORAPLAY_freeVideo(THEORAPLAY_getVideo(damaged.get()));
            THEORAPLAY_waitForVideo(damaged.get(), 10);
        }
        EXPECT_EQ(THEORAPLAY_isDecoding(damaged.get()), 0) << variant;
    }
}

// An input that blocks: each read waits until the test lets it go.
struct BlockingInput {
    std::atomic<bool> reading{false};
    std::atomic<bool> release{false};
    std::atomic<bool> closed{false};
};

BlockingInput blockingInput;

long blockingRead(THEORAPLAY_Io *, void *, long) {
    blockingInput.reading = true;
    while (!blockingInput.release) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return 0;
}

void blockingClose(THEORAPLAY_Io *io) {
    blockingInput.closed = true;
    delete io;
}

// A worker stuck in one step does not hold its user: the stop returns within its bound,
// and the worker releases the decoder itself once the step ends.
TEST(TheoraDecoderTest, AStopDoesNotWaitForAStuckWorker) {
    const int threads = countEngineThreads();
    auto *io = new THEORAPLAY_Io{blockingRead, nullptr, [](THEORAPLAY_Io *) { return 0u; }, blockingClose, nullptr};
    THEORAPLAY_Decoder *decoder = THEORAPLAY_startDecode(io, 65535, THEORAPLAY_VIDFMT_RGB);
    ASSERT_NE(decoder, nullptr);
    const auto until = std::chrono::steady_clock::now() + PATIENCE;
    while (!blockingInput.reading && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(blockingInput.reading);
    const auto started = std::chrono::steady_clock::now();
    THEORAPLAY_stopDecode(decoder);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
    EXPECT_FALSE(blockingInput.closed);

    blockingInput.release = true;
    while (!blockingInput.closed && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(blockingInput.closed);
    // The worker's thread ends once it has released the decoder.
    while (countEngineThreads() > threads && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(countEngineThreads(), threads);
}

// A file cut in the middle plays the frames it holds and then ends without an error.
TEST(TheoraDecoderTest, FileCutMidStreamEndsAfterItsFrames) {
    ScratchDirectory scratch;
    const std::vector<uint8_t> frames = readFileBytes(videoFixture("frames.ogv"));
    const std::string path = scratch.path() + "/cut.ogv";
    // The last 500 bytes are data pages: the headers and the first frames stay.
    writeFileBytes(path, std::vector<uint8_t>(frames.begin(), frames.end() - 500));
    Decoder decoder = start(path);
    int count = 0;
    for (;;) {
        THEORAPLAY_setCurrentTime(decoder.get(), count / 10.0);
        Frame frame = nextFrame(decoder.get());
        if (!frame) {
            break;
        }
        EXPECT_EQ(paintedFrameNumber(frame->pixels, 3), count);
        count++;
    }
    EXPECT_GT(count, 0);
    EXPECT_LT(count, 30);
    EXPECT_EQ(THEORAPLAY_decodingError(decoder.get()), 0);
}

TEST(TheoraDecoderTest, DurationComesFromTheLastPage) {
    const struct {
        const char *file;
        double seconds;
    } cases[] = {{"frames.ogv", 3.0}, {"bench-640x360.ogv", 4.0}, {"audio-first.ogv", 1.0}, {"audio-only.ogg", 0.0}};
    for (const auto &entry : cases) {
        const std::vector<uint8_t> bytes = readFileBytes(videoFixture(entry.file));
        EXPECT_NEAR(oggTheoraDuration(reinterpret_cast<const char *>(bytes.data()), bytes.size()), entry.seconds, 1e-9)
            << entry.file;
    }
    EXPECT_EQ(oggTheoraDuration(nullptr, 0), 0.0);
}

}  // namespace
