// A sound file decoded whole into 16-bit PCM in memory, with its format, length, play
// duration and a waveform summary. The PCM lives in a shared buffer: a new decode makes
// a new buffer, and whoever still plays the old one keeps it alive until it lets go.
#pragma once

#include "audio/PcmBuffer.h"
#include "io/File.h"

#include <cstdint>
#include <memory>

class AudioFile : public File {
public:
    explicit AudioFile(const std::string &path);
    ~AudioFile() override = default;

    bool isSupported() const override = 0;
    bool load(bool rollback) override = 0;

    virtual int32_t getChannels() const { return channels; }
    virtual double getSampleRate() const { return sampleRate; }
    virtual double getLength() const { return length; }
    virtual bool isBigEndian() const { return bigEndian; }
    virtual bool isSigned() const { return signedSamples; }
    virtual uint8_t getBitsPerSample() const { return bitsPerSample; }
    // Pairs of (mean of the positive, mean of the non-positive values) over equal
    // windows from the start of the data: `size` floats, size / 2 pairs.
    virtual void calculateHistogram(float *histogram, uint32_t size, float &minOut, float &maxOut) const;
    virtual void setDuration(double seconds) { duration = seconds; }
    virtual double getDuration() const { return duration; }
    virtual const char *getData() const { return pcm ? pcm->data() : nullptr; }
    virtual int32_t getDataSize() const { return pcm ? static_cast<int32_t>(pcm->size()) : 0; }
    virtual int32_t getDecodedSize() const { return pcm ? pcm->decoded : 0; }

    // The current PCM, shared with whoever plays it.
    std::shared_ptr<const PcmBuffer> getPcm() const { return pcm; }

protected:
    std::shared_ptr<PcmBuffer> pcm;
    int32_t channels = 2;
    double sampleRate = 44100.0;
    double length = 0.0;
    double duration = -1.0;
    bool bigEndian = false;
    bool signedSamples = true;
    uint8_t bitsPerSample = 16;
};
