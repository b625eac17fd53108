// The spectrum's shared state, guarded by the audio mutex. The audio output copies the
// settings that the callback's rows depend on into it (setSpectrumLevels).
#pragma once

#include <complex>
#include <cstdint>
#include <deque>
#include <vector>

class TextureOpenGl;

struct FftHistoryRow {
    // Where the first playing file was, in 16-bit samples of the output, when the row
    // was computed.
    uint32_t samplePosition = 0;
    std::vector<float> row;
};

struct SpectrumState {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t transformSize = 0;
    // Ring of height rows of width floats; offset is where the next row goes.
    std::vector<float> data;
    size_t offset = 0;
    // The ring in chronological order, uploaded by the main thread.
    std::vector<float> textureData;
    // Counts the changes of the ring; the texture holds the change it was last
    // uploaded with (none after it is made), so an unchanged ring is not uploaded again.
    uint64_t version = 0;
    uint64_t uploadedVersion = UINT64_MAX;
    std::deque<FftHistoryRow> history;
    // Transform scratch, one value per sample analysed.
    std::vector<std::complex<double>> values;
    // Copies of the "fft" settings and of the tool mode, refreshed by the main thread.
    double divisor = 25.0;
    double clipMin = 0.0;
    double clipMax = 1.0;
    bool keepHistory = false;
    TextureOpenGl *texture = nullptr;
};

// Call with the audio mutex held.
SpectrumState &spectrumState();
