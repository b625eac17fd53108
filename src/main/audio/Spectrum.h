// The music spectrum: every mixed output buffer is transformed (FFT) into one row of W
// magnitude columns in a ring of the last H rows; once per frame the ring is uploaded,
// oldest row first, into a W x H float texture that scripts see as the image "fft0". In
// tool mode every row is also kept with its sample position, so that a seek shows the
// spectrum of the time drawn. The sizes are fixed when the ring is first made.
#pragma once

#include <complex>
#include <cstdint>
#include <vector>

class Texture;

// In-place radix-2 transform of n complex values, n a power of two (others: nothing).
void fft(std::complex<double> *values, uint32_t n);

// One row from one mixed output buffer of `length` bytes (16-bit samples). Audio thread,
// with the audio mutex held.
void calculateFft(const uint8_t *buffer, uint32_t length);

void fftDataInit();
void fftDataClear();
void fftDataDeinit();
void fftTextureInit();
void fftTextureUpdate();
void fftTextureDeinit();
// Seconds of the newest history row; 0 with no history.
double fftDataMaxPosition();
// Rebuilds the ring from the history so that its newest row is the one recorded within
// one device buffer of `samplePosition`.
void fftDataSamplePosition(int32_t samplePosition);
void fftDataPosition(double seconds);

// The spectrum texture, none before fftTextureInit: the image "fft0".
Texture *getFftTexture();

// Read-only views for tests and tools, taken under the audio mutex.
struct SpectrumShape {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t transformSize = 0;
};
SpectrumShape getSpectrumShape();
// The ring in chronological order (what the texture shows: oldest row first).
std::vector<float> getSpectrumRows();
size_t getFftHistorySize();
