// The spectrum's ring, history and transform. All state below is shared between the
// audio thread (calculateFft, with the audio mutex held by the mixer) and the main
// thread, which takes the same mutex; devices are paused before the mutex is taken,
// never while it is held.
#include "audio/Spectrum.h"

#include "Logger.h"
#include "Settings.h"
#include "audio/AudioSdl.h"
#include "audio/SpectrumState.h"
#include "graphics/TextureOpenGl.h"
#include "time/SystemTime.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

namespace {

constexpr double PI = 3.14159265358979323846;

// Zero is excluded, and n & (n - 1) clears the lowest set bit, so only a single set bit leaves
// zero: 64 passes, 96 gives 64 and fails.
bool isPowerOfTwo(uint32_t n) { return n != 0 && (n & (n - 1)) == 0; }

// The largest power of two not above n, for n of at least 1: for 1000 the loop stops once power is
// 512, because 1024 would pass 500, the half of n.
uint32_t powerOfTwoAtMost(uint32_t n) {
    uint32_t power = 1;
    while (power <= n / 2) {
        power *= 2;
    }
    return power;
}

// Twiddle factors and the bit-reversal order of the transform size in use: computed
// once per size, so the audio thread does no trigonometry and no allocation per row.
struct FftPlan {
    uint32_t size = 0;
    std::vector<std::complex<double>> twiddles;
    std::vector<uint32_t> reversed;

    // A call with the size already prepared returns at once, so calculateFft can call it on every
    // buffer without recomputing.
    void prepare(uint32_t n) {
        if (size == n) {
            return;
        }
        size = n;
        twiddles.resize(n / 2);
        for (uint32_t k = 0; k < n / 2; k++) {
            // Twiddle k is e^(-2πik/n); the transform needs only the first half, because each
            // butterfly stage uses indices below n/2.
            twiddles[k] = std::polar(1.0, -2.0 * PI * k / n);
        }
        reversed.resize(n);
        uint32_t bits = 0;
        while ((1u << bits) < n) {
            bits++;
        }
        // Index i with its bits reversed over log2 n bits: for n = 8, index 1 (001) goes to 4
        // (100) and 3 (011) to 6 (110).
        for (uint32_t i = 0; i < n; i++) {
            uint32_t r = 0;
            for (uint32_t b = 0; b < bits; b++) {
                r |= ((i >> b) & 1u) << (bits - 1 - b);
            }
            reversed[i] = r;
        }
    }
};

void transform(std::complex<double> *x, const FftPlan &plan) {
    const uint32_t n = plan.size;
    for (uint32_t i = 0; i < n; i++) {
        const uint32_t r = plan.reversed[i];
        // Each pair is swapped once, from its lower index; swapping at both ends would undo it.
        if (r > i) {
            std::swap(x[i], x[r]);
        }
    }
    // Butterfly stages merge blocks of 2, 4, ... n values. Stage `half` needs twiddles spaced n /
    // (2 × half) apart: for n = 8 and half = 2 that is indices 0 and 2.
    for (uint32_t half = 1; half < n; half *= 2) {
        const uint32_t twiddleStep = n / (2 * half);
        for (uint32_t start = 0; start < n; start += 2 * half) {
            for (uint32_t k = 0; k < half; k++) {
                const std::complex<double> t = plan.twiddles[k * twiddleStep] * x[start + k + half];
                const std::complex<double> even = x[start + k];
                x[start + k] = even + t;
                x[start + k + half] = even - t;
            }
        }
    }
}

// Made as one, on first use: the audio output makes it before itself, so that it is
// destroyed after the output has stopped the audio thread that uses it.
struct SpectrumStatics {
    SpectrumState state;
    FftPlan plan;
};

SpectrumStatics &statics() {
    static SpectrumStatics instance;
    return instance;
}

SpectrumState &state() { return statics().state; }

FftPlan &plan() { return statics().plan; }

// Bumps the version so the emptied ring is uploaded again, though the sizes and the offset stay.
void clearLocked(SpectrumState &s) {
    std::fill(s.data.begin(), s.data.end(), 0.0f);
    std::fill(s.textureData.begin(), s.textureData.end(), 0.0f);
    s.history.clear();
    s.version++;
}

// The sizes are taken once, here: the callback writes rows of exactly these sizes
// whatever "script.json" says later.
void initLocked(SpectrumState &s) {
    // A ring already made keeps its sizes until fftDataDeinit empties data.
    if (!s.data.empty()) {
        return;
    }
    const FftSettings &settings = DemoSettings::getInstance().fft;
    uint32_t transformSize = AudioSettings::getInstance().samples;
    uint32_t width = settings.size;
    uint32_t height = std::max<uint32_t>(settings.history, 1);
    if (!isPowerOfTwo(transformSize)) {
        // For samples 1000 the transform takes 512; a value of 0 or 1 takes 2, the smallest size
        // with a butterfly.
        const uint32_t fixed = transformSize < 2 ? 2 : powerOfTwoAtMost(transformSize);
        LOG_WARNING("FFT size must be a power of two. samples:%u, using:%u", transformSize, fixed);
        transformSize = fixed;
    }
    if (width == 0 || width > transformSize) {
        // A width of 0 becomes 1 and one above the transform size becomes that size, so every
        // column gets at least one bin.
        const uint32_t fixed = std::clamp<uint32_t>(width, 1, transformSize);
        LOG_WARNING("FFT width must be between 1 and the FFT size. size:%u, samples:%u, using:%u", width,
                    transformSize, fixed);
        width = fixed;
    }
    s.width = width;
    s.height = height;
    s.transformSize = transformSize;
    s.offset = 0;
    // The ring holds width × height floats, and the upload copy is the same size.
    s.data.assign(static_cast<size_t>(width) * height, 0.0f);
    s.textureData.assign(s.data.size(), 0.0f);
    s.version++;
    s.values.assign(transformSize, std::complex<double>());
    plan().prepare(transformSize);
    clearLocked(s);
}

// Offset is where the next row goes, so it is the oldest row. With width 4, height 3 and offset 4,
// target gets floats 4 to 11 and then 0 to 3.
void copyChronologicalLocked(const SpectrumState &s, float *target) {
    const size_t tail = s.data.size() - s.offset;
    std::copy(s.data.begin() + s.offset, s.data.end(), target);
    std::copy(s.data.begin(), s.data.begin() + s.offset, target + tail);
}

// Positions count interleaved 16-bit samples, so the channels divide too: 88200 stereo samples at
// 44100 Hz are 1 s. It gives 0 while the output has no rate or channels.
double samplesToSeconds(double samples) {
    AudioSdl &audio = AudioSdl::getInstance();
    const double rate = audio.getSampleRate();
    const int channels = audio.getOutputChannels();
    if (rate <= 0.0 || channels <= 0) {
        return 0.0;
    }
    return samples / rate / channels;
}

}  // namespace

SpectrumState &spectrumState() { return state(); }

void fft(std::complex<double> *values, uint32_t n) {
    if (n <= 1 || !isPowerOfTwo(n)) {
        return;
    }
    // A plan of its own, not the shared one that the audio thread reads: this call takes no mutex,
    // at the cost of trigonometry and allocation on each call.
    FftPlan local;
    local.prepare(n);
    transform(values, local);
}

void calculateFft(const uint8_t *buffer, uint32_t length) {
    SpectrumState &s = state();
    // Makes the ring on the first buffer if nothing has made it yet; the sizes come from the
    // settings at that moment.
    initLocked(s);
    const uint32_t n = s.transformSize;
    // The first channel of every frame when the buffer holds one device buffer; a
    // shorter buffer is read sample by sample and the rest padded with silence.
    const uint32_t stride = std::max<uint32_t>(length / n, 2);
    for (uint32_t i = 0; i < n; i++) {
        // Stride is in bytes. A stereo 16-bit buffer of 4096 bytes with n = 1024 gives stride 4,
        // the first channel of each frame; a stride below 2 is raised to 2 so that samples never
        // overlap.
        const uint64_t at = static_cast<uint64_t>(i) * stride;
        double v = 0.0;
        // Samples past the buffer's end stay 0.
        if (at + 2 <= length) {
            int16_t sample;
            memcpy(&sample, buffer + at, sizeof(sample));
            v = std::clamp(sample / 32768.0, -1.0, 1.0);
        }
        s.values[i] = std::complex<double>(v, 0.0);
    }
    transform(s.values.data(), plan());

    // The n bins are shared evenly across the columns: with n = 1024 and width 512, each column
    // averages the magnitudes of 2 adjacent bins.
    const uint32_t binsPerColumn = n / s.width;
    float *row = s.data.data() + s.offset;
    for (uint32_t column = 0; column < s.width; column++) {
        float sum = 0.0f;
        const uint32_t first = column * binsPerColumn;
        for (uint32_t k = first; k < first + binsPerColumn; k++) {
            sum += static_cast<float>(std::abs(s.values[k]));
        }
        const double mean = sum / static_cast<float>(binsPerColumn);
        // A divisor of 0 leaves the mean unscaled, so no division by zero occurs.
        const double scaled = s.divisor != 0.0 ? mean / s.divisor : mean;
        // The upper bound is raised to clipMin when clipMax lies below it, so std::clamp never
        // gets a range whose low end is above its high end.
        row[column] = static_cast<float>(std::clamp(scaled, s.clipMin, std::max(s.clipMin, s.clipMax)));
    }
    // Only in tool mode; each row is copied with the output position at the time, for
    // fftDataSamplePosition to find later.
    if (s.keepHistory) {
        FftHistoryRow record;
        record.samplePosition = AudioSdl::getInstance().getFirstSamplePositionLocked(
            SystemTime::getMonotonicTimeInMilliseconds());
        record.row.assign(row, row + s.width);
        s.history.push_back(std::move(record));
    }
    // The ring's size is a multiple of width, so offset reaches its size exactly and wraps to 0.
    s.offset += s.width;
    if (s.offset >= s.data.size()) {
        s.offset = 0;
    }
    s.version++;
}

void fftDataInit() {
    std::lock_guard<std::mutex> lock(AudioSdl::getMutex());
    initLocked(state());
}

void fftDataClear() {
    std::lock_guard<std::mutex> lock(AudioSdl::getMutex());
    clearLocked(state());
}

void fftDataDeinit() {
    std::lock_guard<std::mutex> lock(AudioSdl::getMutex());
    SpectrumState &s = state();
    clearLocked(s);
    // Assigning fresh empty vectors releases the old storage, which clear alone would keep.
    s.data = std::vector<float>();
    s.textureData = std::vector<float>();
    s.values = std::vector<std::complex<double>>();
    s.offset = 0;
    // The next ring takes the sizes the settings give then.
    s.width = 0;
    s.height = 0;
    s.transformSize = 0;
}

void fftTextureInit() {
    SpectrumState &s = state();
    if (s.texture) {
        return;
    }
    // The ring must exist first, because its width and height size the texture.
    fftDataInit();
    TextureOpenGl *texture = TextureOpenGl::newInstance();
    if (!texture) {
        return;
    }
    texture->setFormat(TEXTURE_FORMAT_RED);
    texture->setDataType(TEXTURE_DATA_TYPE_FLOAT);
    texture->setTargetType(TEXTURE_TARGET_2D);
    // One value per column and row: no mip levels to rebuild after every upload.
    texture->setFilter(TEXTURE_FILTER_LINEAR);
    texture->setWrap(TEXTURE_WRAP_CLAMP_TO_EDGE);
    uint32_t width;
    uint32_t height;
    {
        std::lock_guard<std::mutex> lock(AudioSdl::getMutex());
        width = s.width;
        height = s.height;
    }
    // A texture that fails to create is deleted and not stored, so a later call tries again.
    if (!texture->create(static_cast<int32_t>(width), static_cast<int32_t>(height), nullptr)) {
        delete texture;
        return;
    }
    s.texture = texture;
    // A value that version is not expected to hold, so the first fftTextureUpdate uploads.
    s.uploadedVersion = UINT64_MAX;
    LOG_DEBUG("FFT texture created");
}

void fftTextureUpdate() {
    // Called before the texture check, so it runs on every call, whether or not a texture exists.
    AudioSdl::getInstance().publishSettings();
    SpectrumState &s = state();
    if (!s.texture) {
        return;
    }
    {
        std::lock_guard<std::mutex> lock(AudioSdl::getMutex());
        // Skips both the copy and the upload when the audio thread has added no row since the last
        // upload.
        if (s.data.empty() || s.version == s.uploadedVersion) {
            return;
        }
        copyChronologicalLocked(s, s.textureData.data());
        s.uploadedVersion = s.version;
    }
    // Only the main thread writes textureData, so the upload needs no lock.
    s.texture->update(s.textureData.data());
}

void fftTextureDeinit() {
    SpectrumState &s = state();
    if (!s.texture) {
        return;
    }
    // The data is torn down only when a texture existed; fftDataDeinit alone does it without one.
    fftDataDeinit();
    delete s.texture;
    s.texture = nullptr;
}

double fftDataMaxPosition() {
    uint32_t newest;
    {
        std::lock_guard<std::mutex> lock(AudioSdl::getMutex());
        const SpectrumState &s = state();
        if (s.history.empty()) {
            return 0.0;
        }
        // The position is copied under the lock and converted after the lock is released.
        newest = s.history.back().samplePosition;
    }
    return samplesToSeconds(newest);
}

void fftDataSamplePosition(int32_t samplePosition) {
    AudioSdl &audio = AudioSdl::getInstance();
    {
        std::lock_guard<std::mutex> lock(AudioSdl::getMutex());
        if (state().history.empty()) {
            return;
        }
    }
    // Paused only when it was playing, and resumed only then, so a caller that had paused it keeps
    // it paused.
    const bool wasPaused = audio.isPaused();
    if (!wasPaused) {
        audio.pause(true);
    }
    // Logged once the lock is released: in tool mode a warning pauses the clock, which
    // pauses the audio, which takes this lock.
    std::string missing;
    {
        std::lock_guard<std::mutex> lock(AudioSdl::getMutex());
        SpectrumState &s = state();
        // One device buffer in samples: for stereo and a transform size of 1024, rows within 2048
        // samples of the position match.
        const int64_t reach = static_cast<int64_t>(audio.getOutputChannels()) * s.transformSize;
        auto found = s.history.end();
        // Searches from the newest row back, so when several rows match, as positions recur after
        // a seek, the newest of them wins.
        for (auto row = s.history.end(); row != s.history.begin();) {
            --row;
            if (std::llabs(static_cast<int64_t>(samplePosition) - static_cast<int64_t>(row->samplePosition)) <=
                reach) {
                found = row;
                break;
            }
        }
        if (found != s.history.end()) {
            std::fill(s.data.begin(), s.data.end(), 0.0f);
            s.offset = 0;
            auto source = found;
            // The match becomes the last, newest ring row, with older history above it, down to
            // row 0. With offset 0, row 0 is the oldest, which is the order the texture reads.
            // Short history leaves the earliest rows zero.
            for (int64_t ringRow = static_cast<int64_t>(s.height) - 1; ringRow >= 0; ringRow--) {
                std::copy(source->row.begin(), source->row.end(), s.data.begin() + ringRow * s.width);
                if (source == s.history.begin()) {
                    break;
                }
                --source;
            }
            s.version++;
        } else {
            const uint32_t oldest = s.history.front().samplePosition;
            const uint32_t newest = s.history.back().samplePosition;
            char text[256];
            snprintf(text, sizeof(text),
                     "No FFT data found. size:%d, approximatePosition:%.3f, approximateSamplePosition:%u, "
                     "minSamplePosition:%u, maxSamplePosition:%u",
                     static_cast<int>(s.history.size()), samplesToSeconds(samplePosition),
                     static_cast<unsigned>(samplePosition), oldest, newest);
            missing = text;
        }
    }
    if (!wasPaused) {
        audio.pause(false);
    }
    if (!missing.empty()) {
        LOG_WARNING("%s", missing.c_str());
    }
}

void fftDataPosition(double seconds) {
    AudioSdl &audio = AudioSdl::getInstance();
    // A whole frame, as the rows' positions are.
    const int32_t channels = std::max(audio.getOutputChannels(), 1);
    const double frames = std::trunc(audio.getSampleRate() * seconds);
    // Capping the frames at INT32_MAX divided by the channel count keeps the multiplication within
    // int32_t.
    fftDataSamplePosition(static_cast<int32_t>(std::clamp(frames, 0.0, 2147483647.0 / channels)) * channels);
}

Texture *getFftTexture() { return state().texture; }

SpectrumShape getSpectrumShape() {
    std::lock_guard<std::mutex> lock(AudioSdl::getMutex());
    const SpectrumState &s = state();
    return {s.width, s.height, s.transformSize};
}

std::vector<float> getSpectrumRows() {
    std::lock_guard<std::mutex> lock(AudioSdl::getMutex());
    const SpectrumState &s = state();
    // Empty while no ring exists; otherwise copied in the same order as the texture upload.
    std::vector<float> rows(s.data.size());
    if (!rows.empty()) {
        copyChronologicalLocked(s, rows.data());
    }
    return rows;
}

size_t getFftHistorySize() {
    std::lock_guard<std::mutex> lock(AudioSdl::getMutex());
    return state().history.size();
}
