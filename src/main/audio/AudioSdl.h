// The audio output on one SDL2 device: the ordered list of playing files, mixed on SDL's
// audio thread together with an optional capture input, with the music spectrum computed
// from every mixed buffer. One mutex guards the list and the spectrum; it is never held
// while a device is opened, paused, resumed or closed.
#pragma once

#include "audio/Audio.h"
#include "audio/AudioInstance.h"

#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// "{raw:32784,bits:16,float:false,bigEndian:false,signed:true}" for SDL's format word.
std::string audioFormatText(SDL_AudioFormat format);

class AudioSdl : public Audio {
public:
    static AudioSdl &getInstance();
    // Guards the playing list, the position kept after the list emptied, and the
    // spectrum's ring and history.
    static std::mutex &getMutex();

    bool init() override;
    bool exit() override;
    void pause(bool pause) override;
    void setDuration(const std::string &path, double seconds) override;
    bool load(const std::string &path) override;
    bool play(const std::string &path) override;
    void stop() override;
    void setPosition(double seconds) override;
    double getPosition() override;
    double getSampleRate() override;
    bool isPaused() override;
    AudioFile *getAudioFile() override;
    std::vector<std::string> getAudioDevices() override;
    uint64_t getPositionMoves() override { return positionMoves; }

    bool closeAudioDevices();
    // Copies the settings that the audio thread reads ("mute", "captureMixVolume", the
    // spectrum's "enable", the tool mode) into values it can read safely. The main thread
    // calls it whenever it may have changed them: at every play, pause and seek, and
    // once per frame.
    void publishSettings();

    // Mixes one buffer: SDL's callback, also called directly by tests and benchmarks.
    void mix(uint8_t *buffer, int length);

    int getOutputChannels() const { return outputSpec.channels; }
    const SDL_AudioSpec &getOutputSpec() const { return outputSpec; }
    bool isOutputOpen() const { return outputDevice != 0; }
    size_t getPlayingCount();
    // Seconds of the first playing file (the music) not yet handed to the device; 0 when
    // nothing plays, it loops, or the output is paused or closed.
    double getMusicSecondsLeft();
    // The sample position (16-bit samples of the interleaved output) of the first
    // playing file, or of where the music would be now once the list emptied. Called
    // with the mutex held.
    uint32_t getFirstSamplePositionLocked(uint64_t now) const;

private:
    AudioSdl();
    ~AudioSdl() override;
    AudioSdl(const AudioSdl &) = delete;
    AudioSdl &operator=(const AudioSdl &) = delete;

    bool openAudioDevice();
    static void audioCallback(void *userData, uint8_t *buffer, int length);
    // The PCM of the file as the open device plays it: the file's own buffer when the
    // formats match, else a converted copy.
    std::shared_ptr<const PcmBuffer> pcmForDevice(AudioFile &file);
    // Seconds of the first playing file, or of the kept position once the list emptied.
    double getPositionLocked(uint64_t now) const;
    // Remembers where the first file was when it leaves the list, so that a clock
    // driven by the audio keeps running from there.
    void keepPositionOf(const AudioInstance &instance, uint64_t now);
    double keptSeconds(uint64_t now) const;
    // Plays the music again from `seconds` when it had played to its end.
    void restartEndedMusic(double seconds);

    SDL_AudioDeviceID captureDevice = 0;
    SDL_AudioDeviceID outputDevice = 0;
    SDL_AudioSpec outputSpec{};
    SDL_AudioSpec captureSpec{};
    std::list<AudioInstance> playing;
    std::atomic<bool> paused{false};
    bool initialized = false;
    // Seeks and passes of a looping first file: the position moved, not played on.
    std::atomic<uint64_t> positionMoves{0};

    // What the audio thread reads instead of the settings records.
    std::atomic<bool> muteSetting{false};
    std::atomic<bool> fftEnableSetting{false};
    std::atomic<bool> toolSetting{false};
    std::atomic<int> mixVolume{SDL_MIX_MAXVOLUME};

    // Scratch for the capture input, sized when the devices open.
    std::vector<uint8_t> captureBuffer;

    // The position once the list has emptied: seconds at keptSinceMs (monotonic), which
    // runs on with the wall clock while the audio is not paused.
    double keptPosition = 0.0;
    uint64_t keptSinceMs = 0;
    bool keptActive = false;
    // The music: the file whose play opened the output.
    AudioFile *music = nullptr;
    // The music, once it has left the list by reaching its end (or its duration).
    AudioFile *endedMusic = nullptr;
};
