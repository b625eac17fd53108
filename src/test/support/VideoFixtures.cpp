// File helpers of the video tests, and the rewrite of a Theora identification header
// that moves the picture inside its coded frame.
#include "support/VideoFixtures.h"

#include <ogg/ogg.h>

#include <cstring>
#include <functional>
#include <fstream>
#include <iterator>

Rgb8 bt601ToRgb(uint8_t y, uint8_t cb, uint8_t cr) {
    // Limited range maps luma 16..235 to 0..1 and centres chroma at 128 over a 224 span. For
    // example y 235 with cb and cr at 128 gives white, 255 255 255.
    const float kr = 0.299f;
    const float kb = 0.114f;
    const float luma = (static_cast<float>(y) - 16.0f) / 219.0f;
    const float blue = (static_cast<float>(cb) - 128.0f) / 224.0f;
    const float red = (static_cast<float>(cr) - 128.0f) / 224.0f;
    auto component = [](float value) {
        value *= 255.0f;
        // Truncates rather than rounds, and clamps out-of-range values to 0 or 255.
        return value < 0.0f ? 0 : value > 255.0f ? 255 : static_cast<int>(value);
    };
    // The green coefficients come from kr and kb; kg is 1 - kb - kr.
    return {component(luma + 2.0f * (1.0f - kr) * red),
            component(luma - 2.0f * (kb * (1.0f - kb) / (1.0f - kb - kr)) * blue -
                      2.0f * (kr * (1.0f - kr) / (1.0f - kb - kr)) * red),
            component(luma + 2.0f * (1.0f - kb) * blue)};
}

Rgb8 yuv420PixelToRgb(const std::vector<uint8_t> &planes, int width, int height, int x, int y) {
    // Chroma planes round up, so 161 x 91 gives 81 x 46, which matches the odd.ogv sizes.
    const int chromaWidth = (width + 1) / 2;
    const int chromaHeight = (height + 1) / 2;
    const size_t cb = static_cast<size_t>(width) * height;
    const size_t cr = cb + static_cast<size_t>(chromaWidth) * chromaHeight;
    // Each chroma sample covers a 2 x 2 block. Pixel (5, 3) reads chroma index 1 * 81 + 2 when the
    // chroma width is 81.
    const size_t chroma = static_cast<size_t>(y / 2) * chromaWidth + x / 2;
    return bt601ToRgb(planes[static_cast<size_t>(y) * width + x], planes[cb + chroma], planes[cr + chroma]);
}

std::vector<uint8_t> readFileBytes(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFileBytes(const std::string &path, const std::vector<uint8_t> &bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> withIdentificationHeader(const std::vector<uint8_t> &ogg,
                                              const std::function<void(uint8_t *)> &patch) {
    // The input is returned unchanged whenever the first page does not hold a Theora
    // identification packet.
    std::vector<uint8_t> result = ogg;
    // The first page is the Theora stream's beginning: 27 header bytes, the segment
    // table, then the identification packet.
    if (result.size() < 27 || std::memcmp(result.data(), "OggS", 4) != 0) {
        return result;
    }
    // Byte 26 is the page's segment count. The lacing values that follow add up to the body
    // length.
    const size_t segments = result[26];
    const size_t headerLength = 27 + segments;
    size_t bodyLength = 0;
    for (size_t i = 0; i < segments; i++) {
        bodyLength += result[27 + i];
    }
    uint8_t *body = result.data() + headerLength;
    // The body needs at least 42 bytes, because the patches touch bytes up to 41. Byte 0 is the
    // packet type, followed by "theora".
    if (result.size() < headerLength + bodyLength || bodyLength < 42 || std::memcmp(body + 1, "theora", 6) != 0) {
        return result;
    }
    patch(body);
    ogg_page page;
    page.header = result.data();
    page.header_len = static_cast<long>(headerLength);
    page.body = body;
    page.body_len = static_cast<long>(bodyLength);
    // Recomputes the CRC over header and body and stores it in the header; libogg's page reader
    // rejects pages whose CRC does not match.
    ogg_page_checksum_set(&page);
    return result;
}

std::vector<uint8_t> withFrameRate(const std::vector<uint8_t> &ogg, uint32_t numerator, uint32_t denominator) {
    return withIdentificationHeader(ogg, [numerator, denominator](uint8_t *body) {
        // Two 32-bit big-endian numbers from byte 22.
        for (int i = 0; i < 4; i++) {
            // For example a numerator of 25 becomes bytes 0, 0, 0, 25.
            body[22 + i] = static_cast<uint8_t>(numerator >> (24 - 8 * i));
            body[26 + i] = static_cast<uint8_t>(denominator >> (24 - 8 * i));
        }
    });
}

std::vector<uint8_t> withMovedPicture(const std::vector<uint8_t> &ogg, int dx, int dy) {
    return withIdentificationHeader(ogg, [dx, dy](uint8_t *body) {
        // The header counts the vertical offset from the bottom of the frame.
        body[20] = static_cast<uint8_t>(body[20] + dx);
        body[21] = static_cast<uint8_t>(body[21] - dy);
    });
}

std::vector<uint8_t> withFrameSize(const std::vector<uint8_t> &ogg, uint32_t width, uint32_t height) {
    return withIdentificationHeader(ogg, [width, height](uint8_t *body) {
        // Macroblocks of the coded frame (16 bits each), then the picture (24 bits each).
        const uint32_t blocksWide = (width + 15) / 16;
        const uint32_t blocksHigh = (height + 15) / 16;
        const uint8_t bytes[] = {static_cast<uint8_t>(blocksWide >> 8), static_cast<uint8_t>(blocksWide),
                                 static_cast<uint8_t>(blocksHigh >> 8), static_cast<uint8_t>(blocksHigh),
                                 static_cast<uint8_t>(width >> 16),     static_cast<uint8_t>(width >> 8),
                                 static_cast<uint8_t>(width),           static_cast<uint8_t>(height >> 16),
                                 static_cast<uint8_t>(height >> 8),     static_cast<uint8_t>(height)};
        // Bytes 10 to 19 hold the two macroblock counts, then the 24-bit picture width and height.
        std::memcpy(body + 10, bytes, sizeof(bytes));
        // Zeroing the offsets puts the picture at the coded frame's origin.
        body[20] = 0;
        body[21] = 0;
    });
}
