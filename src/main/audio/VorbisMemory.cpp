// libvorbisfile's callbacks over memory, and the decode of one stream by several
// threads from seek points.
#include "audio/VorbisMemory.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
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

constexpr uint64_t PAGE_HEADER_BYTES = 27;
constexpr uint64_t MAX_SEGMENTS = 255;
constexpr uint64_t MAX_PAGE_BYTES = PAGE_HEADER_BYTES + MAX_SEGMENTS + MAX_SEGMENTS * 255;

// Header type flags: continued packet, first page, last page. No other bit is defined.
constexpr unsigned char PAGE_TYPE_BITS = 0x07;

// A capture pattern with stream structure version 0 and no header type bit beyond the
// three defined, followed by a whole header: where libogg would start reading a page.
bool pageHeaderAt(const unsigned char *data, uint64_t size, uint64_t at) {
    const unsigned char *header = data + at;
    return size - at >= PAGE_HEADER_BYTES && memcmp(header, "OggS", 4) == 0 && header[4] == 0 &&
           (header[5] & ~PAGE_TYPE_BITS) == 0;
}

uint32_t serialAt(const unsigned char *data, uint64_t at) {
    const unsigned char *serial = data + at + 14;
    return static_cast<uint32_t>(serial[0]) | static_cast<uint32_t>(serial[1]) << 8 |
           static_cast<uint32_t>(serial[2]) << 16 | static_cast<uint32_t>(serial[3]) << 24;
}

// The length that the page header at `at` gives its page (header, segment table and
// body), or 0 when the bytes end before that.
uint64_t claimedPageLength(const unsigned char *data, uint64_t size, uint64_t at) {
    const unsigned char *header = data + at;
    const uint64_t headerBytes = PAGE_HEADER_BYTES + header[26];
    if (size - at < headerBytes) {
        return 0;
    }
    uint64_t bodyBytes = 0;
    for (uint64_t segment = 0; segment < header[26]; segment++) {
        bodyBytes += header[PAGE_HEADER_BYTES + segment];
    }
    return size - at - headerBytes < bodyBytes ? 0 : headerBytes + bodyBytes;
}

// Whether the page of that length at `at` carries the right checksum. This reads the
// whole page, up to 64 KB, where the tests above look at a few bytes.
bool checksumRight(const unsigned char *data, uint64_t at, uint64_t length) {
    const unsigned char *header = data + at;
    const uint64_t headerBytes = PAGE_HEADER_BYTES + header[26];
    // The checksum is computed over a copy of the header (libogg writes it there).
    unsigned char copy[PAGE_HEADER_BYTES + MAX_SEGMENTS];
    memcpy(copy, header, headerBytes);
    ogg_page page;
    page.header = copy;
    page.header_len = static_cast<long>(headerBytes);
    page.body = const_cast<unsigned char *>(header + headerBytes);
    page.body_len = static_cast<long>(length - headerBytes);
    ogg_page_checksum_set(&page);
    return memcmp(copy + 22, header + 22, 4) == 0;
}

// The length of the complete page that starts at `at`, or 0: a page as libogg takes one.
uint64_t pageLengthAt(const unsigned char *data, uint64_t size, uint64_t at) {
    if (!pageHeaderAt(data, size, at)) {
        return 0;
    }
    const uint64_t length = claimedPageLength(data, size, at);
    return length > 0 && checksumRight(data, at, length) ? length : 0;
}

// The serial number of the stream's first page, the page at the first capture pattern of
// the bytes; false when no page starts there.
bool firstPageSerial(const unsigned char *data, uint64_t size, uint32_t &serial) {
    const void *found = memmem(data, size, "OggS", 4);
    if (!found) {
        return false;
    }
    const uint64_t at = static_cast<uint64_t>(static_cast<const unsigned char *>(found) - data);
    if (pageLengthAt(data, size, at) == 0) {
        return false;
    }
    serial = serialAt(data, at);
    return true;
}

constexpr uint64_t NOT_FOUND = UINT64_MAX;

// Where the last `letter` before `end` lies, or NOT_FOUND. The search looks back through
// windows that start small and double while nothing is found, so that each search reads
// about as far back as the letter lies: one memrchr over everything before `end` costs
// that whole length under the sanitizers, whose memrchr checks the range it is given
// before searching it, once for each capture pattern of a long tail.
uint64_t lastLetterBefore(const unsigned char *data, uint64_t end, unsigned char letter) {
    for (uint64_t window = 64; end > 0; window = std::min<uint64_t>(window * 2, uint64_t{1} << 20)) {
        const uint64_t start = end > window ? end - window : 0;
        if (const void *found = memrchr(data + start, letter, end - start)) {
            return static_cast<uint64_t>(static_cast<const unsigned char *>(found) - data);
        }
        end = start;
    }
    return NOT_FOUND;
}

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

uint64_t oggStreamEnd(const char *bytes, uint64_t size) {
    const auto *data = reinterpret_cast<const unsigned char *>(bytes);
    uint32_t streamSerial = 0;
    const bool serialKnown = firstPageSerial(data, size, streamSerial);
    uint64_t end = 0;
    // The nearest page header after the one looked at, found on the way back.
    uint64_t nextHeader = size;
    // Backwards over the capture patterns' first letters. Once a page ends at `end`, a
    // page that starts more than the longest page's length before it ends before it.
    for (uint64_t at = size; at > 0;) {
        at = lastLetterBefore(data, at, 'O');
        if (at == NOT_FOUND) {
            break;
        }
        if (end > 0 && at + MAX_PAGE_BYTES < end) {
            break;
        }
        if (!pageHeaderAt(data, size, at)) {
            continue;
        }
        const uint64_t length = claimedPageLength(data, size, at);
        // Only a checksum tells a page, and it reads the whole page: a run of headers a
        // few bytes apart, each claiming tens of kilobytes (a broken tail, or one made to
        // stall the opening), would cost one for each. A page of the stream (its serial
        // is the first page's) is always checked. A page of another stream (the next
        // link of a chain, or one appended) is checked when no other page header lies
        // inside it: none does in the pages an encoder writes, while in such a run each
        // header lies inside the page that the header before it claims.
        const bool worthChecking =
            length > 0 && ((serialKnown && serialAt(data, at) == streamSerial) || at + length <= nextHeader);
        nextHeader = at;
        if (worthChecking && checksumRight(data, at, length)) {
            end = std::max(end, at + length);
        }
    }
    return end > 0 ? end : size;
}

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
