// Picture conversion for the Theora decoder. RGB is BT.601 limited range (luma 16..235,
// chroma 16..240) in 16.16 fixed point from per-byte tables, each component truncated
// and clamped to 0..255; RGB rows are stored bottom row first, as GL textures expect.
#include "graphics/video/TheoraFrameConverter.h"

#include <cstdint>
#include <cstring>
#include <new>

namespace {

// Each table holds one term of the conversion for every byte value, scaled by 65536.
struct RgbTables {
    int32_t luma[256];
    int32_t redFromCr[256];
    int32_t greenFromCb[256];
    int32_t greenFromCr[256];
    int32_t blueFromCb[256];

    RgbTables() {
        const double scale = 65536.0;
        const double kr = 0.299;
        const double kb = 0.114;
        for (int v = 0; v < 256; v++) {
            const double y = (v - 16) / 219.0;
            const double c = (v - 128) / 224.0;
            luma[v] = static_cast<int32_t>(255.0 * y * scale);
            redFromCr[v] = static_cast<int32_t>(255.0 * 2.0 * (1.0 - kr) * c * scale);
            greenFromCb[v] = static_cast<int32_t>(255.0 * 2.0 * (kb * (1.0 - kb) / (1.0 - kb - kr)) * c * scale);
            greenFromCr[v] = static_cast<int32_t>(255.0 * 2.0 * (kr * (1.0 - kr) / (1.0 - kb - kr)) * c * scale);
            blueFromCb[v] = static_cast<int32_t>(255.0 * 2.0 * (1.0 - kb) * c * scale);
        }
    }
};

const RgbTables &rgbTables() {
    static const RgbTables tables;
    return tables;
}

inline unsigned char clampComponent(int32_t value) {
    if (value < 0) {
        return 0;
    }
    value >>= 16;
    return static_cast<unsigned char>(value > 255 ? 255 : value);
}

inline const unsigned char *planeRow(const th_img_plane &plane, uint32_t row) {
    return plane.data + static_cast<ptrdiff_t>(row) * plane.stride;
}

template <int BYTES_PER_PIXEL>
void convertRgb(unsigned char *out, const TheoraPicture &picture, const th_ycbcr_buffer planes) {
    const RgbTables &t = rgbTables();
    const size_t rowBytes = static_cast<size_t>(picture.width) * BYTES_PER_PIXEL;
    const uint32_t chromaX = picture.x / 2;
    const bool oddX = (picture.x & 1) != 0;
    for (uint32_t y = 0; y < picture.height; y++) {
        const uint32_t frameRow = picture.y + y;
        const unsigned char *luma = planeRow(planes[0], frameRow) + picture.x;
        const unsigned char *cb = planeRow(planes[1], frameRow / 2) + chromaX;
        const unsigned char *cr = planeRow(planes[2], frameRow / 2) + chromaX;
        unsigned char *dst = out + static_cast<size_t>(picture.height - 1 - y) * rowBytes;
        for (uint32_t x = 0; x < picture.width; x++) {
            // The chroma column of frame column picture.x + x.
            const uint32_t c = (x + (oddX ? 1 : 0)) / 2;
            const int32_t l = t.luma[luma[x]];
            dst[0] = clampComponent(l + t.redFromCr[cr[c]]);
            dst[1] = clampComponent(l - t.greenFromCb[cb[c]] - t.greenFromCr[cr[c]]);
            dst[2] = clampComponent(l + t.blueFromCb[cb[c]]);
            if (BYTES_PER_PIXEL == 4) {
                dst[3] = 255;
            }
            dst += BYTES_PER_PIXEL;
        }
    }
}

void copyPlane(unsigned char *&out, const th_img_plane &plane, uint32_t x, uint32_t y, uint32_t width,
               uint32_t height) {
    for (uint32_t row = 0; row < height; row++) {
        std::memcpy(out, planeRow(plane, y + row) + x, width);
        out += width;
    }
}

void convertPlanar(unsigned char *out, const TheoraPicture &picture, const th_ycbcr_buffer planes,
                   bool vBeforeU) {
    const uint32_t chromaWidth = (picture.width + 1) / 2;
    const uint32_t chromaHeight = (picture.height + 1) / 2;
    copyPlane(out, planes[0], picture.x, picture.y, picture.width, picture.height);
    const th_img_plane &first = vBeforeU ? planes[2] : planes[1];
    const th_img_plane &second = vBeforeU ? planes[1] : planes[2];
    copyPlane(out, first, picture.x / 2, picture.y / 2, chromaWidth, chromaHeight);
    copyPlane(out, second, picture.x / 2, picture.y / 2, chromaWidth, chromaHeight);
}

}  // namespace

size_t theoraConvertedSize(THEORAPLAY_VideoFormat format, uint32_t width, uint32_t height) {
    const size_t pixels = static_cast<size_t>(width) * height;
    switch (format) {
    case THEORAPLAY_VIDFMT_YV12:
    case THEORAPLAY_VIDFMT_IYUV:
        return pixels + 2 * static_cast<size_t>((width + 1) / 2) * ((height + 1) / 2);
    case THEORAPLAY_VIDFMT_RGB:
        return pixels * 3;
    case THEORAPLAY_VIDFMT_RGBA:
        return pixels * 4;
    }
    return 0;
}

unsigned char *theoraConvertPicture(THEORAPLAY_VideoFormat format, const TheoraPicture &picture,
                                    const th_ycbcr_buffer planes) {
    const size_t size = theoraConvertedSize(format, picture.width, picture.height);
    if (size == 0) {
        return nullptr;
    }
    unsigned char *out = new (std::nothrow) unsigned char[size];
    if (!out) {
        return nullptr;
    }
    switch (format) {
    case THEORAPLAY_VIDFMT_YV12:
        convertPlanar(out, picture, planes, true);
        break;
    case THEORAPLAY_VIDFMT_IYUV:
        convertPlanar(out, picture, planes, false);
        break;
    case THEORAPLAY_VIDFMT_RGB:
        convertRgb<3>(out, picture, planes);
        break;
    case THEORAPLAY_VIDFMT_RGBA:
        convertRgb<4>(out, picture, planes);
        break;
    }
    return out;
}
