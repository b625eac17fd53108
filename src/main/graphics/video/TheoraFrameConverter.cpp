// Picture conversion for the Theora decoder. RGB is BT.601 limited range (luma 16..235,
// chroma 16..240) in 16.16 fixed point, each component truncated and clamped to 0..255;
// RGB rows are stored bottom row first, as GL textures expect.
#include "graphics/video/TheoraFrameConverter.h"

#include <climits>
#include <tmmintrin.h>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// The conversion's coefficients in 16.16 fixed point: 255 / 219 for luma (16..235 to
// 0..255), and 255 / 224 times 2 (1 - Kr), 2 Kb (1 - Kb) / (1 - Kb - Kr),
// 2 Kr (1 - Kr) / (1 - Kb - Kr) and 2 (1 - Kb) for chroma, with Kr 0.299 and Kb 0.114.
constexpr int32_t LUMA_SCALE = 76310;
constexpr int32_t RED_FROM_CR = 104597;
constexpr int32_t GREEN_FROM_CB = 25675;
constexpr int32_t GREEN_FROM_CR = 53279;
constexpr int32_t BLUE_FROM_CB = 132201;

inline const unsigned char *planeRow(const th_img_plane &plane, uint32_t row) {
    return plane.data + static_cast<ptrdiff_t>(row) * plane.stride;
}

// A row in three passes that vectorise: the chroma row widened to one sample a pixel
// (once for the two luma rows it serves), the components of every pixel into three
// planar rows, and those interleaved into the picture. The arithmetic is built for AVX2
// as well, chosen when the processor has it; the interleave uses SSSE3 byte shuffles.
struct RowScratch {
    std::vector<unsigned char> cb, cr;
    std::vector<unsigned char> r, g, b;
};

// Every chroma sample twice: one for each of the two pixels it covers.
inline __attribute__((always_inline)) void widenChromaBody(unsigned char *__restrict wide,
                                                           const unsigned char *__restrict chroma, uint32_t count) {
    for (uint32_t c = 0; c < count; c++) {
        wide[2 * c] = chroma[c];
        wide[2 * c + 1] = chroma[c];
    }
}

inline __attribute__((always_inline)) void rowComponentsBody(unsigned char *__restrict r, unsigned char *__restrict g,
                                                             unsigned char *__restrict b,
                                                             const unsigned char *__restrict luma,
                                                             const unsigned char *__restrict cb,
                                                             const unsigned char *__restrict cr, uint32_t width) {
    for (uint32_t x = 0; x < width; x++) {
        const int32_t l = (static_cast<int32_t>(luma[x]) - 16) * LUMA_SCALE;
        const int32_t u = static_cast<int32_t>(cb[x]) - 128;
        const int32_t v = static_cast<int32_t>(cr[x]) - 128;
        // Truncated and clamped: a negative sum is 0 whichever way it rounds.
        int32_t rv = (l + v * RED_FROM_CR) >> 16;
        int32_t gv = (l - u * GREEN_FROM_CB - v * GREEN_FROM_CR) >> 16;
        int32_t bv = (l + u * BLUE_FROM_CB) >> 16;
        rv = rv < 0 ? 0 : rv > 255 ? 255 : rv;
        gv = gv < 0 ? 0 : gv > 255 ? 255 : gv;
        bv = bv < 0 ? 0 : bv > 255 ? 255 : bv;
        r[x] = static_cast<unsigned char>(rv);
        g[x] = static_cast<unsigned char>(gv);
        b[x] = static_cast<unsigned char>(bv);
    }
}

inline __attribute__((always_inline)) void interleaveRgbaBody(unsigned char *__restrict dst,
                                                              const unsigned char *__restrict r,
                                                              const unsigned char *__restrict g,
                                                              const unsigned char *__restrict b, uint32_t width) {
    for (uint32_t x = 0; x < width; x++) {
        dst[4 * x] = r[x];
        dst[4 * x + 1] = g[x];
        dst[4 * x + 2] = b[x];
        dst[4 * x + 3] = 255;
    }
}

// The passes whose code depends on the processor, one table per instruction set. Each
// is the same loop compiled for its set (always_inline puts it into the entry's own
// target), so both give the same bytes. The table is chosen by an ordinary test of the
// processor at the first conversion, not by the loader's indirect functions: their
// resolvers run before any sanitizer's runtime is set up, which instrumented code
// cannot survive.
struct RowKernels {
    void (*widenChroma)(unsigned char *, const unsigned char *, uint32_t);
    void (*rowComponents)(unsigned char *, unsigned char *, unsigned char *, const unsigned char *,
                          const unsigned char *, const unsigned char *, uint32_t);
    void (*interleaveRgba)(unsigned char *, const unsigned char *, const unsigned char *, const unsigned char *,
                           uint32_t);
};

// Baseline x86-64 (SSE2) and AVX2 builds of the same loops.
void widenChromaBaseline(unsigned char *wide, const unsigned char *chroma, uint32_t count) {
    widenChromaBody(wide, chroma, count);
}
__attribute__((target("avx2"))) void widenChromaAvx2(unsigned char *wide, const unsigned char *chroma,
                                                     uint32_t count) {
    widenChromaBody(wide, chroma, count);
}
void rowComponentsBaseline(unsigned char *r, unsigned char *g, unsigned char *b, const unsigned char *luma,
                           const unsigned char *cb, const unsigned char *cr, uint32_t width) {
    rowComponentsBody(r, g, b, luma, cb, cr, width);
}
__attribute__((target("avx2"))) void rowComponentsAvx2(unsigned char *r, unsigned char *g, unsigned char *b,
                                                       const unsigned char *luma, const unsigned char *cb,
                                                       const unsigned char *cr, uint32_t width) {
    rowComponentsBody(r, g, b, luma, cb, cr, width);
}
void interleaveRgbaBaseline(unsigned char *dst, const unsigned char *r, const unsigned char *g,
                            const unsigned char *b, uint32_t width) {
    interleaveRgbaBody(dst, r, g, b, width);
}
__attribute__((target("avx2"))) void interleaveRgbaAvx2(unsigned char *dst, const unsigned char *r,
                                                        const unsigned char *g, const unsigned char *b,
                                                        uint32_t width) {
    interleaveRgbaBody(dst, r, g, b, width);
}

const RowKernels BASELINE_KERNELS = {widenChromaBaseline, rowComponentsBaseline, interleaveRgbaBaseline};
const RowKernels AVX2_KERNELS = {widenChromaAvx2, rowComponentsAvx2, interleaveRgbaAvx2};

const RowKernels &rowKernelsFor(TheoraConverterPath path) {
    return path == TheoraConverterPath::Avx2 ? AVX2_KERNELS : BASELINE_KERNELS;
}

void interleaveRgbScalar(unsigned char *dst, const unsigned char *r, const unsigned char *g, const unsigned char *b,
                         uint32_t from, uint32_t width) {
    for (uint32_t x = from; x < width; x++) {
        dst[3 * x] = r[x];
        dst[3 * x + 1] = g[x];
        dst[3 * x + 2] = b[x];
    }
}

// Sixteen pixels at a time: each of the three 16-byte outputs gathers its bytes from
// the red, green and blue rows with one shuffle each.
__attribute__((target("ssse3"))) void interleaveRgbSsse3(unsigned char *dst, const unsigned char *r,
                                                        const unsigned char *g, const unsigned char *b,
                                                        uint32_t width) {
    const __m128i redTo0 = _mm_setr_epi8(0, -1, -1, 1, -1, -1, 2, -1, -1, 3, -1, -1, 4, -1, -1, 5);
    const __m128i greenTo0 = _mm_setr_epi8(-1, 0, -1, -1, 1, -1, -1, 2, -1, -1, 3, -1, -1, 4, -1, -1);
    const __m128i blueTo0 = _mm_setr_epi8(-1, -1, 0, -1, -1, 1, -1, -1, 2, -1, -1, 3, -1, -1, 4, -1);
    const __m128i redTo1 = _mm_setr_epi8(-1, -1, 6, -1, -1, 7, -1, -1, 8, -1, -1, 9, -1, -1, 10, -1);
    const __m128i greenTo1 = _mm_setr_epi8(5, -1, -1, 6, -1, -1, 7, -1, -1, 8, -1, -1, 9, -1, -1, 10);
    const __m128i blueTo1 = _mm_setr_epi8(-1, 5, -1, -1, 6, -1, -1, 7, -1, -1, 8, -1, -1, 9, -1, -1);
    const __m128i redTo2 = _mm_setr_epi8(-1, 11, -1, -1, 12, -1, -1, 13, -1, -1, 14, -1, -1, 15, -1, -1);
    const __m128i greenTo2 = _mm_setr_epi8(-1, -1, 11, -1, -1, 12, -1, -1, 13, -1, -1, 14, -1, -1, 15, -1);
    const __m128i blueTo2 = _mm_setr_epi8(10, -1, -1, 11, -1, -1, 12, -1, -1, 13, -1, -1, 14, -1, -1, 15);
    uint32_t x = 0;
    for (; x + 16 <= width; x += 16) {
        const __m128i red = _mm_loadu_si128(reinterpret_cast<const __m128i *>(r + x));
        const __m128i green = _mm_loadu_si128(reinterpret_cast<const __m128i *>(g + x));
        const __m128i blue = _mm_loadu_si128(reinterpret_cast<const __m128i *>(b + x));
        __m128i *out = reinterpret_cast<__m128i *>(dst + 3 * x);
        _mm_storeu_si128(out, _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(red, redTo0), _mm_shuffle_epi8(green, greenTo0)),
                                           _mm_shuffle_epi8(blue, blueTo0)));
        _mm_storeu_si128(out + 1,
                         _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(red, redTo1), _mm_shuffle_epi8(green, greenTo1)),
                                      _mm_shuffle_epi8(blue, blueTo1)));
        _mm_storeu_si128(out + 2,
                         _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(red, redTo2), _mm_shuffle_epi8(green, greenTo2)),
                                      _mm_shuffle_epi8(blue, blueTo2)));
    }
    interleaveRgbScalar(dst, r, g, b, x, width);
}

void interleaveRgb(unsigned char *dst, const unsigned char *r, const unsigned char *g, const unsigned char *b,
                   uint32_t width) {
    static const bool ssse3 = __builtin_cpu_supports("ssse3");
    if (ssse3) {
        interleaveRgbSsse3(dst, r, g, b, width);
    } else {
        interleaveRgbScalar(dst, r, g, b, 0, width);
    }
}

template <int BYTES_PER_PIXEL>
void convertRgb(const RowKernels &kernels, unsigned char *out, const TheoraPicture &picture,
                const th_ycbcr_buffer planes) {
    const uint32_t width = picture.width;
    const size_t rowBytes = static_cast<size_t>(width) * BYTES_PER_PIXEL;
    const uint32_t chromaX = picture.x / 2;
    // With an odd picture x, picture column 0 is the second of its chroma pair.
    const uint32_t lead = picture.x & 1;
    // The widened chroma of picture column x is at x + lead.
    const uint32_t chromaCount = (width + lead + 1) / 2;
    thread_local RowScratch scratch;
    for (std::vector<unsigned char> *row : {&scratch.cb, &scratch.cr}) {
        row->resize(2 * static_cast<size_t>(chromaCount));
    }
    for (std::vector<unsigned char> *row : {&scratch.r, &scratch.g, &scratch.b}) {
        row->resize(width);
    }
    uint32_t chromaRow = UINT32_MAX;
    for (uint32_t y = 0; y < picture.height; y++) {
        const uint32_t frameRow = picture.y + y;
        if (frameRow / 2 != chromaRow) {
            chromaRow = frameRow / 2;
            kernels.widenChroma(scratch.cb.data(), planeRow(planes[1], chromaRow) + chromaX, chromaCount);
            kernels.widenChroma(scratch.cr.data(), planeRow(planes[2], chromaRow) + chromaX, chromaCount);
        }
        kernels.rowComponents(scratch.r.data(), scratch.g.data(), scratch.b.data(),
                              planeRow(planes[0], frameRow) + picture.x, scratch.cb.data() + lead,
                              scratch.cr.data() + lead, width);
        unsigned char *dst = out + static_cast<size_t>(picture.height - 1 - y) * rowBytes;
        if (BYTES_PER_PIXEL == 4) {
            kernels.interleaveRgba(dst, scratch.r.data(), scratch.g.data(), scratch.b.data(), width);
        } else {
            interleaveRgb(dst, scratch.r.data(), scratch.g.data(), scratch.b.data(), width);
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

TheoraConverterPath theoraFastestConverterPath() {
    static const TheoraConverterPath fastest =
        __builtin_cpu_supports("avx2") ? TheoraConverterPath::Avx2 : TheoraConverterPath::Baseline;
    return fastest;
}

void theoraConvertPicture(THEORAPLAY_VideoFormat format, const TheoraPicture &picture, const th_ycbcr_buffer planes,
                          unsigned char *out) {
    theoraConvertPictureOn(theoraFastestConverterPath(), format, picture, planes, out);
}

void theoraConvertPictureOn(TheoraConverterPath path, THEORAPLAY_VideoFormat format, const TheoraPicture &picture,
                            const th_ycbcr_buffer planes, unsigned char *out) {
    switch (format) {
    case THEORAPLAY_VIDFMT_YV12:
        convertPlanar(out, picture, planes, true);
        break;
    case THEORAPLAY_VIDFMT_IYUV:
        convertPlanar(out, picture, planes, false);
        break;
    case THEORAPLAY_VIDFMT_RGB:
        convertRgb<3>(rowKernelsFor(path), out, picture, planes);
        break;
    case THEORAPLAY_VIDFMT_RGBA:
        convertRgb<4>(rowKernelsFor(path), out, picture, planes);
        break;
    }
}
