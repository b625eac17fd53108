/*
 * Double-buffered frame output: the caller reads a frame into one of two RGBA slots and submits
 * it, and a thread started by the constructor takes submitted slots in order, converts each into
 * the single RGB frame and hands it to the sink. One mutex guards the queue, the busy flags, the
 * count and the failure. Every change is announced to all waiters on one condition variable. The
 * caller repeats nextBuffer then submit, and calls finish at the end.
 */
#include "editor/FrameWriter.h"

FrameWriter::FrameWriter(int width, int height, Sink sink)
    : width(width), height(height), frameSize(static_cast<size_t>(width) * static_cast<size_t>(height) * 3),
      sink(std::move(sink)), frame(frameSize) {
    for (Slot &slot : slots) {
        slot.rgba.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    }
    // The thread starts only after both slots are sized, because writeLoop reads them.
    thread = std::thread([this] { writeLoop(); });
}

// writeLoop still writes every queued frame before it returns, so destruction waits for those
// frames.
FrameWriter::~FrameWriter() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
    changed.notify_all();
    thread.join();
}

uint8_t *FrameWriter::nextBuffer() {
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [this] { return !slots[current].busy; });
    return slots[current].rgba.data();
}

void FrameWriter::submit(double captureTime) {
    {
        std::lock_guard<std::mutex> lock(mutex);
        slots[current].captureTime = captureTime;
        slots[current].busy = true;
        queue.push_back(current);
    }
    changed.notify_all();
    // Only the calling thread touches current, so it switches without the lock.
    current = (current + 1) % 2;
}

void FrameWriter::finish() {
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [this] { return queue.empty() && !slots[0].busy && !slots[1].busy; });
}

uint32_t FrameWriter::getFramesWritten() {
    std::lock_guard<std::mutex> lock(mutex);
    return framesWritten;
}

bool FrameWriter::getFailure(Failure &result) {
    std::lock_guard<std::mutex> lock(mutex);
    if (failed) {
        result = failure;
    }
    return failed;
}

// GL rows run bottom-up and carry alpha; video rows run top-down in RGB.
void FrameWriter::convert(const std::vector<uint8_t> &rgba) {
    // Example with width 2 and height 3: source row 0 (the bottom row) lands in destination row 2,
    // and each pixel's four bytes give three.
    const size_t rowSize = static_cast<size_t>(width) * 3;
    for (int row = 0; row < height; row++) {
        const uint8_t *from = rgba.data() + static_cast<size_t>(row) * static_cast<size_t>(width) * 4;
        uint8_t *to = frame.data() + static_cast<size_t>(height - 1 - row) * rowSize;
        for (int x = 0; x < width; x++, from += 4, to += 3) {
            to[0] = from[0];
            to[1] = from[1];
            to[2] = from[2];
        }
    }
}

void FrameWriter::writeLoop() {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        changed.wait(lock, [this] { return stopping || !queue.empty(); });
        if (queue.empty()) {
            return;
        }
        const size_t index = queue.front();
        Slot &slot = slots[index];
        // After a failure, frames are still taken off the queue and their slots freed without
        // being written, so nextBuffer and finish do not wait forever.
        if (!failed) {
            // The lock is released while converting and writing, so the caller can read into and
            // submit the other slot meanwhile. This slot stays busy, and frame is used by this
            // thread only.
            lock.unlock();
            convert(slot.rgba);
            const size_t written = sink(frame);
            lock.lock();
            if (written < frameSize) {
                failed = true;
                failure = {slot.captureTime, written};
            } else {
                framesWritten++;
            }
        }
        queue.pop_front();
        slot.busy = false;
        changed.notify_all();
    }
}
