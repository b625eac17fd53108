// Accessors and the waveform summary that the editor's timeline draws.
#include "audio/AudioFile.h"

#include "Logger.h"
#include "Settings.h"

#include <algorithm>
#include <cstring>

AudioFile::AudioFile(const std::string &path) : File(path) {
    // Music files are large: an editor takes a while to write one out.
    setModifyGracePeriod(GuiSettings::getInstance().largeFileModifyGracePeriod);
}

// minOut ends as the lowest negative mean and maxOut as the highest positive mean of any pair,
// both starting from 0.
void AudioFile::calculateHistogram(float *histogram, uint32_t size, float &minOut, float &maxOut) const {
    if (!histogram || size == 0) {
        LOG_ERROR("Invalid histogram input parameters");
        return;
    }
    // Cleared first, so every early return below leaves a flat histogram and a zero range.
    minOut = 0.0f;
    maxOut = 0.0f;
    std::fill(histogram, histogram + size, 0.0f);

    const int32_t valueBytes = bitsPerSample / 8;
    const char *data = getData();
    const int32_t decodedSize = getDecodedSize();
    if (!data || decodedSize <= 0 || channels == 0 || valueBytes <= 0) {
        LOG_WARNING("File not decoded, can't calculate histogram");
        return;
    }
    const long values = decodedSize / valueBytes;
    // Each pair must average more than one value: for example, 100 slots need more than 100
    // values.
    if (values <= static_cast<long>(size)) {
        LOG_ERROR("Too many histogram values requested. histogramDataSize:%ld, pcmDataValueSize:%ld",
                  static_cast<long>(size), values);
        return;
    }

    // Full scale: for 16 bits, 1 << 15 = 32768, so each sample maps into [-1, 1].
    const double full = static_cast<double>(1u << (bitsPerSample - 1));
    // A pair covers two slots' share of the bytes: 1,000,000 decoded bytes over 100 slots give
    // 20,000-byte windows, 50 pairs in all.
    const int64_t window = static_cast<int64_t>(decodedSize / size) * 2;
    int64_t start = 0;
    for (uint32_t i = 0; i < size; i += 2) {
        const int64_t end = std::min<int64_t>(start + window, decodedSize);
        double positive = 0.0;
        double negative = 0.0;
        long count = 0;
        for (int64_t at = start; at + valueBytes <= end; at += valueBytes) {
            int16_t sample;
            memcpy(&sample, data + at, sizeof(sample));
            double v = std::clamp(sample / full, -1.0, 1.0);
            // Zero counts with the negatives, and both means divide by every value in the window,
            // so interleaved channels share one mean.
            if (v > 0.0) {
                positive += v;
            } else {
                negative += v;
            }
            count++;
        }
        if (count > 0) {
            positive /= count;
            negative /= count;
        }
        histogram[i] = static_cast<float>(positive);
        if (i + 1 < size) {
            histogram[i + 1] = static_cast<float>(negative);
        }
        minOut = std::min(minOut, static_cast<float>(negative));
        maxOut = std::max(maxOut, static_cast<float>(positive));
        start += window;
        // Once the windows pass the end of the data, the remaining slots stay zero.
        if (start >= decodedSize) {
            break;
        }
    }
}
