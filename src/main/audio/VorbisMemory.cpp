// libvorbisfile's callbacks over memory, and the decode of one stream by several
// threads from seek points.
#include "audio/VorbisMemory.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <thread>
#include <vector>

namespace {

size_t vorbisRead(void *destination, size_t size, size_t count, void *source) {
    VorbisMemory &memory = *static_cast<VorbisMemory *>(source);
    uint64_t bytes = static_cast<uint64_t>(size) * count;
    bytes = std::min(bytes, memory.size - memory.position);
    if (bytes == 0) {
        return 0;
    }
    memcpy(destination, memory.data + memory.position, bytes);
    memory.position += bytes;
    return bytes;
}

int vorbisSeek(void *source, ogg_int64_t offset, int whence) {
    VorbisMemory &memory = *static_cast<VorbisMemory *>(source);
    int64_t target;
    switch (whence) {
    case SEEK_SET:
        target = offset;
        break;
    case SEEK_CUR:
        target = static_cast<int64_t>(memory.position) + offset;
        break;
    case SEEK_END:
        target = static_cast<int64_t>(memory.size) + offset;
        break;
    default:
        return -1;
    }
    if (target < 0 || static_cast<uint64_t>(target) > memory.size) {
        return -1;
    }
    memory.position = static_cast<uint64_t>(target);
    return 0;
}

long vorbisTell(void *source) { return static_cast<long>(static_cast<VorbisMemory *>(source)->position); }

// Decodes frames [first, end) into out + first × frameBytes; true when all of them came.
bool decodeShare(const char *data, uint64_t size, int64_t first, int64_t end, const PcmLayout &layout, char *out) {
    VorbisMemory memory{data, size, 0};
    OggVorbis_File vorbis;
    memset(&vorbis, 0, sizeof(vorbis));
    if (ov_open_callbacks(&memory, &vorbis, nullptr, 0, vorbisMemoryCallbacks()) < 0) {
        ov_clear(&vorbis);
        return false;
    }
    bool whole = ov_pcm_seek(&vorbis, first) == 0;
    uint64_t at = static_cast<uint64_t>(first) * layout.frameBytes;
    const uint64_t stop = static_cast<uint64_t>(end) * layout.frameBytes;
    int section = 0;
    while (whole && at < stop) {
        const int chunk = static_cast<int>(std::min<uint64_t>(4096, stop - at));
        const long n = ov_read(&vorbis, out + at, chunk, layout.bigEndian ? 1 : 0, layout.wordSize,
                               layout.signedSamples ? 1 : 0, &section);
        if (n <= 0) {
            whole = false;
            break;
        }
        at += static_cast<uint64_t>(n);
    }
    ov_clear(&vorbis);
    return whole && at == stop;
}

}  // namespace

ov_callbacks vorbisMemoryCallbacks() { return ov_callbacks{vorbisRead, vorbisSeek, nullptr, vorbisTell}; }

bool decodeVorbisInParallel(const char *data, uint64_t size, int64_t frames, const PcmLayout &layout, char *out,
                            unsigned threads) {
    if (frames <= 0 || threads == 0) {
        return false;
    }
    // Shares start on whole frames; the first one is the caller's.
    auto shareStart = [&](unsigned share) { return frames * share / threads; };
    std::atomic<bool> whole{true};
    std::vector<std::thread> workers;
    for (unsigned share = 1; share < threads; share++) {
        try {
            workers.emplace_back([&, share] {
                if (!decodeShare(data, size, shareStart(share), shareStart(share + 1), layout, out)) {
                    whole = false;
                }
            });
        } catch (const std::system_error &) {
            whole = false;
            break;
        }
    }
    if (whole && !decodeShare(data, size, 0, shareStart(1), layout, out)) {
        whole = false;
    }
    for (std::thread &worker : workers) {
        worker.join();
    }
    return whole && workers.size() + 1 == threads;
}
