// One playing sound: its PCM in the output device's format, the next sample to play,
// looping and an optional duration. Lives in the audio output's playing list.
#pragma once

#include "audio/AudioFile.h"

#include <cstdint>
#include <memory>

class AudioInstance {
public:
    AudioInstance(AudioFile *file, std::shared_ptr<const PcmBuffer> pcm, bool loop, double duration, uint64_t now);

    AudioFile *getFile() const { return file; }
    // Bytes decoded, as the buffer this instance plays holds them.
    uint32_t getDecodedSize() const { return pcm ? static_cast<uint32_t>(pcm->decoded) : 0; }
    uint32_t getSize() const { return size; }
    // The PCM from the next sample on; none at or past the end of the decoded bytes.
    const uint8_t *getAudioBufferCurrentPosition() const;
    // Bytes from the next sample to the end of the decoded data; 0 at or past the end.
    uint32_t getRemainingBytes() const;
    void advancePosition(uint32_t samples);
    void rewind() { position = 0; }
    uint32_t getSamplePosition() const { return position; }
    void setSamplePosition(uint32_t samples) { position = samples; }
    // Moves to `samples`, which must start a frame (a position inside a frame would swap
    // the channels from then on); `remainder` is the part of a frame that the seek asked
    // for beyond it. Only the position reported in seconds counts the remainder, so that
    // a clock that follows the audio reads the time sought exactly as it did before the
    // seek kept to whole frames; it stays until the next seek.
    void seek(uint32_t samples, uint32_t remainder) {
        position = samples;
        seekRemainder = remainder;
    }
    bool isLooping() const { return loop; }
    void setDuration(double seconds) { duration = seconds; }
    double getDuration() const { return duration; }
    void setLastCallbackMs(uint64_t now) { lastCallbackMs = now; }
    // Seconds played at `now`: the position plus the time since the last callback
    // mixed this instance, unless the audio is paused.
    double getPositionSeconds(double sampleRate, int channels, bool paused, uint64_t now) const;
    bool isDurationReached(double sampleRate, int channels, bool paused, uint64_t now) const;

private:
    AudioFile *file;
    std::shared_ptr<const PcmBuffer> pcm;
    uint32_t size;
    uint32_t position = 0;
    uint32_t seekRemainder = 0;
    bool loop;
    uint64_t lastCallbackMs;
    double duration;
};
