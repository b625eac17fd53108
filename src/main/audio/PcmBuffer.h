// The memory that decoded samples live in. A whole song is tens of megabytes written
// once: large buffers are mapped directly and asked for huge pages, so that the first
// write into them costs a few faults instead of thousands. The bytes are not cleared.
#pragma once

#include <cstddef>
#include <cstdint>

class PcmBuffer {
public:
    PcmBuffer() = default;
    ~PcmBuffer();
    PcmBuffer(const PcmBuffer &) = delete;
    PcmBuffer &operator=(const PcmBuffer &) = delete;

    // Room for `bytes` in all; the bytes held so far stay. False when memory cannot be had.
    bool reserve(size_t bytes);
    size_t getCapacity() const { return capacity; }
    char *data() { return storage; }
    const char *data() const { return storage; }
    // The bytes of samples the buffer holds.
    size_t size() const { return length; }
    void setSize(size_t bytes) { length = bytes; }

    // Bytes decoded so far: equal to size once a decode has ended. Never changed once the
    // buffer is handed to the audio output.
    int32_t decoded = 0;

private:
    void release();

    char *storage = nullptr;
    size_t capacity = 0;
    size_t length = 0;
    bool mapped = false;
};
