// The export's frame writer thread: frames reach the sink in order, turned top row first
// and RGB; a frame the sink does not take in full ends the writing.
#include "editor/FrameWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <vector>

namespace {

// A 2 x 2 frame whose pixels carry the frame's number: bottom row 10 + n and 20 + n,
// top row 30 + n and 40 + n, alpha 255.
void fill(uint8_t *rgba, uint8_t n) {
    const uint8_t values[] = {10, 20, 30, 40};
    for (int pixel = 0; pixel < 4; pixel++) {
        std::fill_n(rgba + pixel * 4, 3, static_cast<uint8_t>(values[pixel] + n));
        rgba[pixel * 4 + 3] = 255;
    }
}

std::vector<uint8_t> expectedFrame(uint8_t n) {
    std::vector<uint8_t> frame;
    for (uint8_t value : {30, 40, 10, 20}) {
        frame.insert(frame.end(), 3, static_cast<uint8_t>(value + n));
    }
    return frame;
}

TEST(FrameWriterTest, WritesEveryFrameInOrderTopRowFirstAsRgb) {
    std::mutex mutex;
    std::vector<std::vector<uint8_t>> received;
    {
        FrameWriter writer(2, 2, [&](const std::vector<uint8_t> &frame) {
            std::lock_guard<std::mutex> lock(mutex);
            received.push_back(frame);
            return frame.size();
        });
        for (uint8_t n = 0; n < 5; n++) {
            fill(writer.nextBuffer(), n);
            writer.submit(n / 10.0);
        }
        writer.finish();
        EXPECT_EQ(writer.getFramesWritten(), 5u);
        FrameWriter::Failure failure;
        EXPECT_FALSE(writer.getFailure(failure));
    }
    ASSERT_EQ(received.size(), 5u);
    for (uint8_t n = 0; n < 5; n++) {
        EXPECT_EQ(received[n], expectedFrame(n)) << "frame " << static_cast<int>(n);
    }
}

TEST(FrameWriterTest, AFrameNotTakenInFullEndsTheWriting) {
    int calls = 0;
    FrameWriter writer(2, 2, [&calls](const std::vector<uint8_t> &frame) {
        calls++;
        return calls == 2 ? frame.size() - 1 : frame.size();
    });
    for (uint8_t n = 0; n < 4; n++) {
        fill(writer.nextBuffer(), n);
        writer.submit(1.5 + n);
    }
    writer.finish();
    FrameWriter::Failure failure;
    ASSERT_TRUE(writer.getFailure(failure));
    EXPECT_DOUBLE_EQ(failure.captureTime, 2.5);
    EXPECT_EQ(failure.written, 11u);
    EXPECT_EQ(writer.getFramesWritten(), 1u);
    EXPECT_EQ(calls, 2);
}

}  // namespace
