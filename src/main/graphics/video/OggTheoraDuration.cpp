// Duration scan over the bytes of an Ogg file: the identification header of the first
// Theora stream gives its frame rate and granule shift, the stream's last granule
// position the number of frames.
#include "graphics/video/OggTheoraDuration.h"

#include <ogg/ogg.h>

#include <cstdint>
#include <cstring>

namespace {

// Fields of a Theora identification header (the first packet of its stream).
struct TheoraIdentification {
    bool valid = false;
    uint32_t fpsNumerator = 0;
    uint32_t fpsDenominator = 0;
    int granuleShift = 0;
    // Streams from version 3.2.1 on count a frame's granule as its index plus one.
    bool granuleIsEnd = true;
};

uint32_t bigEndian32(const unsigned char *bytes) {
    return (static_cast<uint32_t>(bytes[0]) << 24) | (static_cast<uint32_t>(bytes[1]) << 16) |
           (static_cast<uint32_t>(bytes[2]) << 8) | bytes[3];
}

TheoraIdentification readIdentification(const ogg_page &page) {
    TheoraIdentification id;
    const unsigned char *body = page.body;
    if (page.body_len < 42 || body[0] != 0x80 || std::memcmp(body + 1, "theora", 6) != 0) {
        return id;
    }
    const int version = (body[7] << 16) | (body[8] << 8) | body[9];
    id.fpsNumerator = bigEndian32(body + 22);
    id.fpsDenominator = bigEndian32(body + 26);
    id.granuleShift = ((body[40] & 0x03) << 3) | (body[41] >> 5);
    id.granuleIsEnd = version >= 0x030201;
    id.valid = true;
    return id;
}

}  // namespace

double oggTheoraDuration(const char *data, size_t size) {
    if (!data || size == 0) {
        return 0.0;
    }
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    char *buffer = ogg_sync_buffer(&sync, static_cast<long>(size));
    if (!buffer) {
        ogg_sync_clear(&sync);
        return 0.0;
    }
    std::memcpy(buffer, data, size);
    ogg_sync_wrote(&sync, static_cast<long>(size));

    TheoraIdentification id;
    int serial = 0;
    int64_t lastGranule = -1;
    ogg_page page;
    for (int result; (result = ogg_sync_pageout(&sync, &page)) != 0;) {
        // Negative: bytes skipped on the way to the next page, and no page to look at.
        if (result < 0) {
            continue;
        }
        if (ogg_page_bos(&page)) {
            if (!id.valid) {
                id = readIdentification(page);
                serial = ogg_page_serialno(&page);
            }
        } else if (id.valid && ogg_page_serialno(&page) == serial && ogg_page_granulepos(&page) >= 0) {
            lastGranule = ogg_page_granulepos(&page);
        }
    }
    ogg_sync_clear(&sync);
    if (!id.valid || lastGranule < 0 || id.fpsNumerator == 0 || id.granuleShift >= 63) {
        return 0.0;
    }
    const int64_t keyframe = lastGranule >> id.granuleShift;
    const int64_t sinceKeyframe = lastGranule - (keyframe << id.granuleShift);
    const int64_t frames = keyframe + sinceKeyframe + (id.granuleIsEnd ? 0 : 1);
    return static_cast<double>(frames) * id.fpsDenominator / id.fpsNumerator;
}
