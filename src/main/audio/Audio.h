// The audio output interface: the demo's music and other sounds, mixed on the audio
// device's callback thread. The demo clock can take its time from getPosition.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class AudioFile;

class Audio {
public:
    virtual ~Audio() = default;
    virtual bool init() = 0;
    virtual bool exit() = 0;
    virtual void pause(bool pause) = 0;
    virtual void setDuration(const std::string &path, double seconds) = 0;
    virtual bool load(const std::string &path) = 0;
    virtual bool play(const std::string &path) = 0;
    virtual void stop() = 0;
    virtual void setPosition(double seconds) = 0;
    // Playback position in seconds.
    virtual double getPosition() = 0;
    virtual double getSampleRate() = 0;
    virtual bool isPaused() = 0;
    virtual AudioFile *getAudioFile() = 0;
    virtual std::vector<std::string> getAudioDevices() = 0;
    // Counts the times the playing position was moved instead of played on: seeks, and
    // a looping song starting over. A clock that follows the position goes back with
    // these moves only; any other step back is the count wobbling between two buffers.
    virtual uint64_t getPositionMoves() { return 0; }
};
