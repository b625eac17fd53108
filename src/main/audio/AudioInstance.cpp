// Position keeping of one playing sound.
#include "audio/AudioInstance.h"

#include "Logger.h"

#include <algorithm>

// size is fixed here from the buffer's full size, while the decoded count is read live and may lag
// behind it.
AudioInstance::AudioInstance(AudioFile *file, std::shared_ptr<const PcmBuffer> pcm, bool loop, double duration,
                             uint64_t now)
    : file(file), pcm(std::move(pcm)), size(this->pcm ? static_cast<uint32_t>(this->pcm->size()) : 0),
      loop(loop), lastCallbackMs(now), duration(duration) {}

const uint8_t *AudioInstance::getAudioBufferCurrentPosition() const {
    // position counts 16-bit samples, so sample 1000 starts at byte 2000.
    if (pcm && pcm->data() && 2ull * position < getDecodedSize()) {
        return reinterpret_cast<const uint8_t *>(pcm->data()) + 2ull * position;
    }
    if (getDecodedSize() < size) {
        LOG_WARNING("Audio decoder lagging!");
    }
    return nullptr;
}

uint32_t AudioInstance::getRemainingBytes() const {
    const uint64_t played = 2ull * position;
    return played < getDecodedSize() ? static_cast<uint32_t>(getDecodedSize() - played) : 0;
}

void AudioInstance::advancePosition(uint32_t samples) {
    position += samples;
    // Wraps to 0 at the end of the decoded bytes, whether or not the sound loops.
    if (2ull * position >= getDecodedSize()) {
        position = 0;
    }
}

double AudioInstance::getPositionSeconds(double sampleRate, int channels, bool paused, uint64_t now) const {
    if (sampleRate <= 0.0 || channels <= 0) {
        return 0.0;
    }
    // Example: position 88200 at 44100 Hz stereo is 1.0 s, and read 30 ms after the last callback
    // it gives 1.03 s; a clock reading from before the callback time adds nothing.
    const double elapsed = (paused || now < lastCallbackMs) ? 0.0 : (now - lastCallbackMs) / 1000.0;
    const double reported = static_cast<double>(position) + seekRemainder;
    const double seconds = std::max(0.0, reported / sampleRate / channels + elapsed);
    // A late callback does not carry the position past the end it has not yet played: a
    // clock that follows the music reaches the end only with the last sample.
    if (!loop) {
        // With 176400 decoded bytes the cap is 88200 samples, 1.0 s at 44100 Hz stereo, unless a
        // seek put the position past it.
        return std::min(seconds, std::max(reported, getDecodedSize() / 2.0) / sampleRate / channels);
    }
    return seconds;
}

bool AudioInstance::isDurationReached(double sampleRate, int channels, bool paused, uint64_t now) const {
    return duration >= 0.0 && getPositionSeconds(sampleRate, channels, paused, now) >= duration;
}
