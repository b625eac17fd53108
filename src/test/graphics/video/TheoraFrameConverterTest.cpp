// The picture conversion's instruction-set paths: the AVX2 build of the row passes and
// the baseline one write the same bytes, for every RGB format, odd picture offsets and
// sizes that leave a tail after the vector loops.
#include "graphics/video/TheoraFrameConverter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

// A coded 4:2:0 frame of random samples, the full range of every byte included.
struct CodedFrame {
    static constexpr uint32_t WIDTH = 176;
    static constexpr uint32_t HEIGHT = 96;

    CodedFrame() {
        std::mt19937 random(20240611u);
        std::uniform_int_distribution<int> sample(0, 255);
        for (std::vector<unsigned char> *plane : {&luma, &cb, &cr}) {
            plane->resize(plane == &luma ? WIDTH * HEIGHT : (WIDTH / 2) * (HEIGHT / 2));
            for (unsigned char &value : *plane) {
                value = static_cast<unsigned char>(sample(random));
            }
        }
        planes[0] = {static_cast<int>(WIDTH), static_cast<int>(HEIGHT), static_cast<int>(WIDTH), luma.data()};
        for (int chroma = 1; chroma <= 2; chroma++) {
            planes[chroma] = {static_cast<int>(WIDTH / 2), static_cast<int>(HEIGHT / 2), static_cast<int>(WIDTH / 2),
                              chroma == 1 ? cb.data() : cr.data()};
        }
    }

    std::vector<unsigned char> luma, cb, cr;
    th_ycbcr_buffer planes;
};

std::vector<unsigned char> convert(TheoraConverterPath path, THEORAPLAY_VideoFormat format,
                                   const TheoraPicture &picture, const CodedFrame &frame) {
    std::vector<unsigned char> out(theoraConvertedSize(format, picture.width, picture.height));
    theoraConvertPictureOn(path, format, picture, frame.planes, out.data());
    return out;
}

TEST(TheoraFrameConverterTest, EveryPathWritesTheSameRgbBytes) {
    if (!__builtin_cpu_supports("avx2")) {
        GTEST_SKIP() << "this processor has no AVX2: only the baseline path runs here";
    }
    EXPECT_EQ(theoraFastestConverterPath(), TheoraConverterPath::Avx2);
    const CodedFrame frame;
    // x, y, width, height: even and odd offsets, widths that end on and off a vector.
    const TheoraPicture pictures[] = {
        {0, 0, 176, 96}, {1, 0, 161, 91}, {0, 1, 160, 95}, {3, 5, 33, 17}, {7, 2, 1, 1}, {2, 3, 64, 2},
    };
    for (THEORAPLAY_VideoFormat format : {THEORAPLAY_VIDFMT_RGB, THEORAPLAY_VIDFMT_RGBA}) {
        for (const TheoraPicture &picture : pictures) {
            const std::string what = "format " + std::to_string(format) + ", picture at " +
                                     std::to_string(picture.x) + "," + std::to_string(picture.y) + " of " +
                                     std::to_string(picture.width) + "x" + std::to_string(picture.height);
            const std::vector<unsigned char> baseline = convert(TheoraConverterPath::Baseline, format, picture, frame);
            EXPECT_EQ(convert(TheoraConverterPath::Avx2, format, picture, frame), baseline) << what;
            std::vector<unsigned char> fastest(baseline.size());
            theoraConvertPicture(format, picture, frame.planes, fastest.data());
            EXPECT_EQ(fastest, baseline) << what;
        }
    }
}

}  // namespace
