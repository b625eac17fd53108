// Writes exported frames on a thread of its own, so that turning a frame read from GL
// (RGBA, bottom row first) into a video frame (RGB, top row first) and writing it
// overlap the rendering of the next frame. Two frames are in flight at most: reading
// into a buffer waits until the frame it held has been written.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class FrameWriter {
public:
    // Takes one whole video frame, returns how many of its bytes reached their place.
    using Sink = std::function<size_t(const std::vector<uint8_t> &)>;

    // What a frame that did not reach its place in full left behind.
    struct Failure {
        double captureTime = 0.0;
        size_t written = 0;
    };

    FrameWriter(int width, int height, Sink sink);
    ~FrameWriter();
    FrameWriter(const FrameWriter &) = delete;
    FrameWriter &operator=(const FrameWriter &) = delete;

    // The buffer to read the next frame into, width x height RGBA bytes; waits while
    // its previous frame is still being written.
    uint8_t *nextBuffer();
    // Hands the frame read into the buffer of the last `nextBuffer` to the writer.
    void submit(double captureTime);
    // Waits until every handed frame is written (or dropped after a failure).
    void finish();

    size_t getFrameSize() const { return frameSize; }
    uint32_t getFramesWritten();
    // True, with the failure, once a frame did not reach its place in full; the frames
    // handed after it are not written.
    bool getFailure(Failure &failure);

private:
    struct Slot {
        std::vector<uint8_t> rgba;
        double captureTime = 0.0;
        bool busy = false;
    };

    void writeLoop();
    void convert(const std::vector<uint8_t> &rgba);

    const int width;
    const int height;
    const size_t frameSize;
    Sink sink;
    std::vector<uint8_t> frame;
    Slot slots[2];
    size_t current = 0;

    std::mutex mutex;
    std::condition_variable changed;
    std::deque<size_t> queue;
    uint32_t framesWritten = 0;
    bool failed = false;
    Failure failure;
    bool stopping = false;
    std::thread thread;
};
