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

// One thread's decoder on the bytes, opened once and sought to each share it takes.
class ShareDecoder {
public:
    ShareDecoder(const char *data, uint64_t size) : memory{data, size, 0} {
        memset(&vorbis, 0, sizeof(vorbis));
        opened = ov_open_callbacks(&memory, &vorbis, nullptr, 0, vorbisMemoryCallbacks()) == 0;
    }
    ~ShareDecoder() { ov_clear(&vorbis); }
    ShareDecoder(const ShareDecoder &) = delete;
    ShareDecoder &operator=(const ShareDecoder &) = delete;

    // Decodes frames [first, end) into out + first × frameBytes; true when all came.
    bool decode(int64_t first, int64_t end, const PcmLayout &layout, char *out) {
        if (!opened || ov_pcm_seek(&vorbis, first) != 0) {
            return false;
        }
        uint64_t at = static_cast<uint64_t>(first) * layout.frameBytes;
        const uint64_t stop = static_cast<uint64_t>(end) * layout.frameBytes;
        int section = 0;
        while (at < stop) {
            const int chunk = static_cast<int>(std::min<uint64_t>(4096, stop - at));
            const long n = ov_read(&vorbis, out + at, chunk, layout.bigEndian ? 1 : 0, layout.wordSize,
                                   layout.signedSamples ? 1 : 0, &section);
            if (n <= 0) {
                return false;
            }
            at += static_cast<uint64_t>(n);
        }
        return at == stop;
    }

private:
    VorbisMemory memory;
    OggVorbis_File vorbis;
    bool opened = false;
};

}  // namespace

ov_callbacks vorbisMemoryCallbacks() { return ov_callbacks{vorbisRead, vorbisSeek, nullptr, vorbisTell}; }

bool decodeVorbisInParallel(const char *data, uint64_t size, int64_t frames, const PcmLayout &layout, char *out,
                            unsigned threads, unsigned shares) {
    if (frames <= 0 || threads == 0 || shares < threads) {
        return false;
    }
    // More shares than threads, taken in turn: a thread the machine lets run longer
    // takes more of them, and the last one to finish waits on a small share only.
    auto shareStart = [&](unsigned share) { return frames * share / shares; };
    std::atomic<unsigned> next{0};
    std::atomic<bool> whole{true};
    auto work = [&] {
        ShareDecoder decoder(data, size);
        for (unsigned share; whole && (share = next++) < shares;) {
            if (!decoder.decode(shareStart(share), shareStart(share + 1), layout, out)) {
                whole = false;
            }
        }
    };
    std::vector<std::thread> workers;
    for (unsigned thread = 1; thread < threads; thread++) {
        try {
            workers.emplace_back(work);
        } catch (const std::system_error &) {
            // Fewer threads take the same shares.
            break;
        }
    }
    work();
    for (std::thread &worker : workers) {
        worker.join();
    }
    return whole;
}
