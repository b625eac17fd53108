// The spectrum: the transform against the textbook recursive one, rows of a mixed
// buffer, the ring's order after it wraps, the sizes fixed at start, the texture, and
// the tool-mode history behind seeks.
#include "audio/AudioSdl.h"
#include "audio/Spectrum.h"
#include "audio/SpectrumState.h"
#include "support/AudioTestSupport.h"
#include "graphics/TextureOpenGl.h"
#include "support/GlTestFixture.h"

#include <cmath>
#include <random>

namespace {

using Complex = std::complex<double>;

// The transform as it is usually written: split into even and odd halves, recurse,
// combine with the twiddle factors.
void referenceFft(std::vector<Complex> &x) {
    const size_t n = x.size();
    if (n <= 1) {
        return;
    }
    std::vector<Complex> even(n / 2);
    std::vector<Complex> odd(n / 2);
    for (size_t i = 0; i < n / 2; i++) {
        even[i] = x[2 * i];
        odd[i] = x[2 * i + 1];
    }
    referenceFft(even);
    referenceFft(odd);
    for (size_t k = 0; k < n / 2; k++) {
        const Complex t = std::polar(1.0, -2.0 * 3.14159265358979323846 * k / n) * odd[k];
        x[k] = even[k] + t;
        x[k + n / 2] = even[k] - t;
    }
}

// One spectrum row of a stereo buffer computed from the reference transform.
std::vector<float> referenceRow(const std::vector<int16_t> &stereo, uint32_t n, uint32_t width, double divisor) {
    std::vector<Complex> x(n);
    for (uint32_t i = 0; i < n; i++) {
        x[i] = Complex(stereo[2 * i] / 32768.0, 0.0);
    }
    referenceFft(x);
    std::vector<float> row(width);
    const uint32_t m = n / width;
    for (uint32_t j = 0; j < width; j++) {
        float sum = 0.0f;
        for (uint32_t k = j * m; k < (j + 1) * m; k++) {
            sum += static_cast<float>(std::abs(x[k]));
        }
        row[j] = static_cast<float>(std::clamp((sum / static_cast<float>(m)) / divisor, 0.0, 1.0));
    }
    return row;
}

class SpectrumTest : public AudioTest {
protected:
    void SetUp() override {
        AudioTest::SetUp();
        fftDataDeinit();
    }

    static void analyse(const std::vector<int16_t> &stereo) {
        std::lock_guard<std::mutex> lock(AudioSdl::getMutex());
        calculateFft(reinterpret_cast<const uint8_t *>(stereo.data()), static_cast<uint32_t>(stereo.size() * 2));
    }

    static std::vector<int16_t> noise(size_t frames, unsigned seed, int amplitude) {
        std::mt19937 random(seed);
        std::uniform_int_distribution<int> value(-amplitude, amplitude);
        std::vector<int16_t> samples(frames * 2);
        for (int16_t &sample : samples) {
            sample = static_cast<int16_t>(value(random));
        }
        return samples;
    }
};

TEST_F(SpectrumTest, TransformMatchesTheRecursiveOne) {
    std::mt19937 random(7);
    std::uniform_real_distribution<double> value(-1.0, 1.0);
    for (uint32_t n : {2u, 8u, 1024u, 4096u}) {
        std::vector<Complex> values(n);
        for (Complex &v : values) {
            v = Complex(value(random), value(random));
        }
        std::vector<Complex> expected = values;
        referenceFft(expected);
        fft(values.data(), n);
        for (uint32_t k = 0; k < n; k++) {
            ASSERT_NEAR(values[k].real(), expected[k].real(), 1e-9) << n << " " << k;
            ASSERT_NEAR(values[k].imag(), expected[k].imag(), 1e-9) << n << " " << k;
        }
    }
}

TEST_F(SpectrumTest, RowsMatchTheReferenceAndTheRingShowsTheLastRowsOldestFirst) {
    DemoSettings::getInstance().fft.divisor = 50.0;
    AudioSdl::getInstance().publishSettings();
    const SpectrumShape shape = getSpectrumShape();
    ASSERT_EQ(shape.width, 0u);
    fftDataInit();
    const SpectrumShape made = getSpectrumShape();
    ASSERT_EQ(made.width, 256u);
    ASSERT_EQ(made.height, 16u);
    ASSERT_EQ(made.transformSize, 4096u);

    // Rows of growing loudness, more than the ring holds.
    const uint32_t rows = made.height + 5;
    std::vector<std::vector<float>> expected;
    for (uint32_t r = 0; r < rows; r++) {
        const std::vector<int16_t> buffer = noise(4096, r, 200 + 400 * static_cast<int>(r));
        analyse(buffer);
        expected.push_back(referenceRow(buffer, 4096, 256, 50.0));
    }
    const std::vector<float> ring = getSpectrumRows();
    ASSERT_EQ(ring.size(), 256u * 16u);
    for (uint32_t r = 0; r < made.height; r++) {
        const std::vector<float> &want = expected[rows - made.height + r];
        for (uint32_t j = 0; j < 256; j++) {
            ASSERT_NEAR(ring[r * 256 + j], want[j], 1e-5) << "row " << r << " column " << j;
        }
    }
}

TEST_F(SpectrumTest, SizesStayAsTheyWereWhenTheRingWasMade) {
    fftDataInit();
    DemoSettings &demo = DemoSettings::getInstance();
    demo.fft.size = 4096;
    demo.fft.history = 64;
    AudioSettings::getInstance().samples = 8192;
    // A buffer of the new, larger size: the ring keeps its own.
    analyse(noise(8192, 1, 1000));
    const SpectrumShape shape = getSpectrumShape();
    EXPECT_EQ(shape.width, 256u);
    EXPECT_EQ(shape.height, 16u);
    EXPECT_EQ(getSpectrumRows().size(), 256u * 16u);
    // And one shorter than the transform is read as far as it goes.
    analyse(noise(100, 2, 1000));
}

TEST_F(SpectrumTest, SizesThatCannotWorkAreMadeToWork) {
    DemoSettings::getInstance().fft.size = 512;
    AudioSettings::getInstance().samples = 3000;
    const std::string log = captureLog([] { fftDataInit(); });
    const SpectrumShape shape = getSpectrumShape();
    EXPECT_EQ(shape.transformSize, 2048u);
    EXPECT_EQ(shape.width, 512u);
    EXPECT_NE(log.find("FFT size must be a power of two"), std::string::npos) << log;
    analyse(noise(2048, 3, 1000));
}

// The history keeps rows with the music's position; with nothing playing that is the
// position the clock has run on to.
TEST_F(SpectrumTest, HistoryRowsNeedNoPlayingFile) {
    GuiSettings::getInstance().tool = true;
    AudioSdl::getInstance().publishSettings();
    analyse(noise(4096, 4, 1000));
    EXPECT_EQ(getFftHistorySize(), 1u);
}

TEST_F(SpectrumTest, SeeksShowRecordedRowsOrStartAFreshHistory) {
    makeOgg("music.ogg", 44100, 2, "10 sine 200-8000");
    DemoSettings &demo = DemoSettings::getInstance();
    demo.fft.enable = true;
    GuiSettings::getInstance().tool = true;
    startDiskAudio();
    AudioSdl &audio = AudioSdl::getInstance();
    ASSERT_TRUE(audio.load("music.ogg"));
    ASSERT_TRUE(audio.play("music.ogg"));
    for (int i = 0; i < 6000 && getFftHistorySize() < 40; i++) {
        SystemTime::sleepInMilliseconds(5);
    }
    audio.pause(true);
    const double newest = fftDataMaxPosition();
    ASSERT_GT(newest, 2.0);

    // A step back within the recorded time shows the row recorded there as the newest.
    const double target = newest - 0.2;
    audio.setPosition(target);
    std::vector<float> recorded;
    {
        std::lock_guard<std::mutex> lock(AudioSdl::getMutex());
        const SpectrumState &state = spectrumState();
        const int64_t position = static_cast<int64_t>(2 * 44100.0 * target);
        for (auto row = state.history.rbegin(); row != state.history.rend(); ++row) {
            if (std::llabs(position - static_cast<int64_t>(row->samplePosition)) <= 2 * 4096) {
                recorded = row->row;
                break;
            }
        }
    }
    ASSERT_FALSE(recorded.empty());
    const std::vector<float> ring = getSpectrumRows();
    EXPECT_TRUE(std::equal(recorded.begin(), recorded.end(), ring.end() - 256));
    EXPECT_GT(getFftHistorySize(), 0u);

    const std::string log = captureLog([&] { fftDataPosition(newest + 5.0); });
    EXPECT_NE(log.find("No FFT data found"), std::string::npos) << log;

    // Two seconds away the history starts afresh.
    audio.setPosition(newest - 2.0);
    EXPECT_EQ(getFftHistorySize(), 0u);
}

class SpectrumTextureTest : public GlTestFixture {};

TEST_F(SpectrumTextureTest, TheTextureShowsTheRingOldestRowFirst) {
    fftDataDeinit();
    fftTextureInit();
    TextureOpenGl *texture = dynamic_cast<TextureOpenGl *>(getFftTexture());
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getWidth(), 256);
    EXPECT_EQ(texture->getHeight(), 16);
    {
        std::lock_guard<std::mutex> lock(AudioSdl::getMutex());
        SpectrumState &state = spectrumState();
        // The next row goes to ring row 3, so ring row 3 is the oldest.
        state.offset = 3 * 256;
        for (uint32_t r = 0; r < 16; r++) {
            std::fill(state.data.begin() + r * 256, state.data.begin() + (r + 1) * 256, 0.5f + r);
        }
    }
    fftTextureUpdate();
    std::vector<float> pixels(256 * 16);
    glBindTexture(GL_TEXTURE_2D, texture->getId());
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RED, GL_FLOAT, pixels.data());
    for (uint32_t row = 0; row < 16; row++) {
        EXPECT_EQ(pixels[row * 256], 0.5f + (row + 3) % 16) << row;
    }
    fftTextureDeinit();
    EXPECT_EQ(getFftTexture(), nullptr);
}

// A frame uploads the ring only when it changed since the last upload: a demo without
// music, or paused, keeps its spectrum as it is without an upload every frame.
TEST_F(SpectrumTextureTest, AnUnchangedRingIsNotUploadedAgain) {
    fftDataDeinit();
    fftTextureInit();
    TextureOpenGl *texture = dynamic_cast<TextureOpenGl *>(getFftTexture());
    ASSERT_NE(texture, nullptr);
    fftTextureUpdate();
    // A marker only an upload can overwrite.
    const float marker = 7.0f;
    glBindTexture(GL_TEXTURE_2D, texture->getId());
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 1, 1, GL_RED, GL_FLOAT, &marker);
    auto firstTexel = [texture] {
        std::vector<float> pixels(256 * 16);
        glBindTexture(GL_TEXTURE_2D, texture->getId());
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RED, GL_FLOAT, pixels.data());
        return pixels[0];
    };

    fftTextureUpdate();
    EXPECT_EQ(firstTexel(), marker);
    // Any change of the ring reaches the texture with the next frame.
    fftDataClear();
    fftTextureUpdate();
    EXPECT_EQ(firstTexel(), 0.0f);
    fftTextureDeinit();
}

}  // namespace
