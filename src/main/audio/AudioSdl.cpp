// The SDL2 audio output. The main thread changes the playing list and positions; SDL's
// audio thread mixes it in audioCallback. Whatever the callback reads is either guarded
// by the audio mutex or an atomic copy that the main thread publishes.
#include "audio/AudioSdl.h"

#include "Logger.h"
#include "Settings.h"
#include "audio/AudioFileOgg.h"
#include "audio/Spectrum.h"
#include "audio/SpectrumState.h"
#include "io/MemoryManager.h"
#include "time/SystemTime.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

uint64_t nowMs() { return SystemTime::getMonotonicTimeInMilliseconds(); }

AudioFile *findAudioFile(const std::string &path) {
    return MemoryManager<AudioFile>::getInstance().getResource(path, false);
}

struct FileSpec {
    int frequency;
    SDL_AudioFormat format;
    int channels;
};

FileSpec specOf(const AudioFile &file) {
    SDL_AudioFormat format = file.getBitsPerSample();
    if (file.isSigned()) {
        format |= 0x8000;
    }
    if (file.isBigEndian()) {
        format |= 0x1000;
    }
    return {static_cast<int>(file.getSampleRate()), format, file.getChannels()};
}

bool sameFormat(const FileSpec &file, const SDL_AudioSpec &device) {
    return file.frequency == device.freq && file.format == device.format && file.channels == device.channels;
}

}  // namespace

std::string audioFormatText(SDL_AudioFormat format) {
    auto flag = [format](unsigned bit) { return (format & bit) ? "true" : "false"; };
    return "{raw:" + std::to_string(format) + ",bits:" + std::to_string(format & 0xFF) + ",float:" + flag(0x100) +
           ",bigEndian:" + flag(0x1000) + ",signed:" + flag(0x8000) + "}";
}

AudioSdl &AudioSdl::getInstance() {
    static AudioSdl instance;
    return instance;
}

std::mutex &AudioSdl::getMutex() {
    static std::mutex mutex;
    return mutex;
}

namespace {

// Set on SDL's audio thread while it mixes.
thread_local bool mixing = false;

}  // namespace

// Whatever the audio thread uses beside this object is made first, so that it outlives
// this object: static objects are destroyed in the reverse order of their making.
AudioSdl::AudioSdl() {
    getMutex();
    spectrumState();
}

// A program that ends through exit() (a library's fatal-error handler: Xlib's when the
// display goes away) destroys its static objects while SDL's audio thread still mixes:
// the devices are closed first, which waits for a running callback to return. Closed
// already after exit(); when SDL has been shut down, the ids are unknown to it and the
// close does nothing. The audio thread itself cannot wait for its own end.
AudioSdl::~AudioSdl() {
    if (mixing) {
        return;
    }
    for (SDL_AudioDeviceID device : {outputDevice, captureDevice}) {
        if (device != 0) {
            SDL_CloseAudioDevice(device);
        }
    }
}

bool AudioSdl::init() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        LOG_ERROR("SDL_mixer audio could not initialize! SDL Error: %s", SDL_GetError());
        return false;
    }
    initialized = true;
    publishSettings();
    return true;
}

bool AudioSdl::exit() {
    stop();
    if (initialized) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        initialized = false;
    }
    return true;
}

void AudioSdl::publishSettings() {
    const AudioSettings &audio = AudioSettings::getInstance();
    const FftSettings &fftSettings = DemoSettings::getInstance().fft;
    muteSetting = audio.mute;
    fftEnableSetting = fftSettings.enable;
    toolSetting = GuiSettings::getInstance().tool;
    mixVolume = static_cast<int>(std::clamp(audio.captureMixVolume, 0.0, 1.0) * SDL_MIX_MAXVOLUME);
    std::lock_guard<std::mutex> lock(getMutex());
    SpectrumState &spectrum = spectrumState();
    spectrum.divisor = fftSettings.divisor;
    spectrum.clipMin = fftSettings.clipMin;
    spectrum.clipMax = fftSettings.clipMax;
    spectrum.keepHistory = GuiSettings::getInstance().tool;
}

void AudioSdl::pause(bool pause) {
    const uint64_t now = nowMs();
    {
        std::lock_guard<std::mutex> lock(getMutex());
        if (keptActive) {
            keptPosition = keptSeconds(now);
            keptSinceMs = pause ? 0 : now;
        }
        // Time spent paused is not played: a resume counts on from the moment it happens.
        if (paused && !pause) {
            for (AudioInstance &instance : playing) {
                instance.setLastCallbackMs(now);
            }
        }
        paused = pause;
    }
    for (SDL_AudioDeviceID device : {outputDevice, captureDevice}) {
        if (device != 0) {
            SDL_PauseAudioDevice(device, pause ? 1 : 0);
        }
    }
    publishSettings();
}

void AudioSdl::setDuration(const std::string &path, double seconds) {
    AudioFile *file = findAudioFile(path);
    if (!file) {
        LOG_WARNING("File not found: '%s'", path.c_str());
        return;
    }
    file->setDuration(seconds);
}

bool AudioSdl::load(const std::string &path) {
    AudioFile *file = findAudioFile(path);
    if (!file || !file->exists()) {
        LOG_FATAL("File not found: '%s'%s", path.c_str(), AudioFileOgg::notFoundReason(path).c_str());
        return false;
    }
    // A file whose bytes did not decode has no PCM and is tried again.
    if (file->getPcm()) {
        return true;
    }
    // The decode has logged why.
    if (!file->load(false)) {
        LOG_FATAL("Could not load audio: '%s'", path.c_str());
        return false;
    }
    if (outputDevice == 0) {
        return true;
    }
    const FileSpec spec = specOf(*file);
    if (!sameFormat(spec, outputSpec)) {
        // Not an error: play converts the file to the device's format.
        LOG_INFO("Output audio setup is incompatible with loaded file! samples:%u, originalRate:%d, originalFormat:%s, "
                 "originalChannels:%d, newFile:%s, newRate:%d, newFormat:%s, newChannels:%d",
                 outputSpec.samples, outputSpec.freq, audioFormatText(outputSpec.format).c_str(), outputSpec.channels,
                 path.c_str(), spec.frequency, audioFormatText(spec.format).c_str(), spec.channels);
    }
    return true;
}

std::shared_ptr<const PcmBuffer> AudioSdl::pcmForDevice(AudioFile &file) {
    std::shared_ptr<const PcmBuffer> source = file.getPcm();
    const FileSpec spec = specOf(file);
    if (!source || outputDevice == 0 || sameFormat(spec, outputSpec)) {
        return source;
    }
    SDL_AudioCVT conversion;
    if (SDL_BuildAudioCVT(&conversion, spec.format, static_cast<Uint8>(spec.channels), spec.frequency,
                          outputSpec.format, outputSpec.channels, outputSpec.freq) < 0) {
        LOG_ERROR("Could not convert audio to the output format. file:'%s', error:%s", file.getFilePath().c_str(),
                  SDL_GetError());
        return nullptr;
    }
    const int frameBytes = std::max(1, spec.channels * (spec.format & 0xFF) / 8);
    const int length = source->decoded - source->decoded % frameBytes;
    auto converted = std::make_shared<PcmBuffer>();
    if (!converted->reserve(std::max<size_t>(1, static_cast<size_t>(length) * std::max(conversion.len_mult, 1)))) {
        LOG_ERROR("Could not allocate memory for audio. file:'%s'", file.getFilePath().c_str());
        return nullptr;
    }
    if (length > 0) {
        memcpy(converted->data(), source->data(), static_cast<size_t>(length));
    }
    conversion.buf = reinterpret_cast<Uint8 *>(converted->data());
    conversion.len = length;
    if (conversion.needed && length > 0 && SDL_ConvertAudio(&conversion) != 0) {
        LOG_ERROR("Could not convert audio to the output format. file:'%s', error:%s", file.getFilePath().c_str(),
                  SDL_GetError());
        return nullptr;
    }
    const int convertedLength = conversion.needed ? conversion.len_cvt : length;
    converted->setSize(static_cast<size_t>(convertedLength));
    converted->decoded = convertedLength;
    LOG_DEBUG("Converted audio to the output format. file:'%s', rate:%d -> %d, channels:%d -> %d",
              file.getFilePath().c_str(), spec.frequency, outputSpec.freq, spec.channels, outputSpec.channels);
    return converted;
}

bool AudioSdl::play(const std::string &path) {
    AudioFile *file = findAudioFile(path);
    if (!file || !file->exists()) {
        LOG_FATAL("File not found: '%s'%s", path.c_str(), AudioFileOgg::notFoundReason(path).c_str());
        return false;
    }
    if (!file->getPcm()) {
        LOG_ERROR("Audio file not loaded");
        return false;
    }
    publishSettings();

    bool first;
    {
        std::lock_guard<std::mutex> lock(getMutex());
        first = playing.empty();
    }
    // Only this thread appends, so a list seen empty here is still empty below. A file
    // joining a device already open is converted to that device's format first.
    std::shared_ptr<const PcmBuffer> pcm = first ? file->getPcm() : pcmForDevice(*file);
    if (!pcm) {
        return false;
    }
    const AudioInstance instance(file, pcm, DemoSettings::getInstance().songLoop, file->getDuration(), nowMs());
    {
        std::lock_guard<std::mutex> lock(getMutex());
        playing.push_back(instance);
        if (first) {
            music = file;
        }
        if (first || file == endedMusic) {
            endedMusic = nullptr;
        }
        if (!first) {
            return true;
        }
        keptActive = false;
    }

    // A demo without a song starts the audio subsystem with its first sound.
    if ((!initialized && !init()) || !openAudioDevice()) {
        // A file whose device did not open is not playing.
        std::lock_guard<std::mutex> lock(getMutex());
        playing.clear();
        return false;
    }
    // Positioned before the device runs, so that the first buffer heard is the start.
    setPosition(0.0);
    for (SDL_AudioDeviceID device : {outputDevice, captureDevice}) {
        if (device != 0) {
            SDL_PauseAudioDevice(device, 0);
        }
    }
    DemoSettings &demo = DemoSettings::getInstance();
    if (demo.length < 0.0 && file->getLength() > 0.0) {
        demo.length = file->getLength();
    }
    return true;
}

void AudioSdl::stop() {
    const uint64_t now = nowMs();
    double position;
    bool hadMusic;
    {
        std::lock_guard<std::mutex> lock(getMutex());
        hadMusic = !playing.empty();
        position = getPositionLocked(now);
        // Stopped on purpose: a seek does not bring it back.
        endedMusic = nullptr;
    }
    closeAudioDevices();
    std::lock_guard<std::mutex> lock(getMutex());
    playing.clear();
    // A clock that follows the music runs on from where it stopped.
    if (hadMusic) {
        keptActive = true;
        keptPosition = position;
        keptSinceMs = paused ? 0 : now;
    }
}

bool AudioSdl::closeAudioDevices() {
    if (outputDevice != 0) {
        SDL_CloseAudioDevice(outputDevice);
        outputDevice = 0;
    }
    if (captureDevice != 0) {
        SDL_CloseAudioDevice(captureDevice);
        captureDevice = 0;
    }
    setPosition(0.0);
    return true;
}

void AudioSdl::setPosition(double seconds) {
    const bool wasPaused = isPaused();
    if (!wasPaused) {
        pause(true);
    }
    restartEndedMusic(seconds);
    const double samplesPerSecond = outputSpec.channels * static_cast<double>(outputSpec.freq);
    bool hasFirst = false;
    uint32_t firstPosition = 0;
    {
        std::lock_guard<std::mutex> lock(getMutex());
        // Any time may come (a seek far past the end): a looping file wraps, any other
        // keeps the position (its end is found by the next mix), up to what a sample
        // position holds. Playing starts on a whole frame, or every left sample would
        // come out on the right; the rest of the frame is kept for the time reported.
        const double wanted = std::trunc(samplesPerSecond * std::max(seconds, 0.0));
        const uint32_t frame = std::max<uint32_t>(outputSpec.channels, 1);
        for (AudioInstance &instance : playing) {
            const uint32_t samples = instance.getDecodedSize() / 2 / frame * frame;
            uint32_t position;
            if (instance.isLooping() && samples > 0) {
                position = static_cast<uint32_t>(std::fmod(wanted, static_cast<double>(samples)));
            } else {
                position = wanted < 4294967295.0 ? static_cast<uint32_t>(wanted) : UINT32_MAX;
            }
            // (The resume that follows counts the new position on from its own moment.)
            instance.seek(position - position % frame, position % frame);
            if (!hasFirst) {
                hasFirst = true;
                firstPosition = position - position % frame;
            }
        }
        if (!hasFirst && keptActive) {
            keptPosition = std::max(seconds, 0.0);
            keptSinceMs = 0;
        }
        positionMoves++;
    }
    if (hasFirst) {
        const double recorded = fftDataMaxPosition();
        if (firstPosition == 0 || std::fabs(recorded - seconds) >= 0.5) {
            LOG_TRACE("Clearing FFT history! position:%.3f, bufferMaxPosition:%.3f", seconds, recorded);
            fftDataClear();
        }
        fftDataSamplePosition(static_cast<int32_t>(firstPosition));
    }
    if (!wasPaused) {
        pause(false);
    }
}

void AudioSdl::restartEndedMusic(double seconds) {
    AudioFile *file = nullptr;
    {
        std::lock_guard<std::mutex> lock(getMutex());
        file = endedMusic;
    }
    // Once the music has played to its end, a seek back into it (the editor's cursor,
    // a rewind) plays it again from there, into the device that is still open.
    if (!file || outputDevice == 0 || !(seconds < file->getLength())) {
        return;
    }
    std::shared_ptr<const PcmBuffer> pcm = pcmForDevice(*file);
    if (!pcm) {
        return;
    }
    std::lock_guard<std::mutex> lock(getMutex());
    playing.emplace_front(file, pcm, DemoSettings::getInstance().songLoop, file->getDuration(), nowMs());
    endedMusic = nullptr;
    keptActive = false;
}

double AudioSdl::getMusicSecondsLeft() {
    std::lock_guard<std::mutex> lock(getMutex());
    if (playing.empty() || paused || outputDevice == 0 || outputSpec.freq <= 0 || outputSpec.channels == 0) {
        return 0.0;
    }
    const AudioInstance &music = playing.front();
    if (music.isLooping()) {
        return 0.0;
    }
    return music.getRemainingBytes() / 2.0 / outputSpec.channels / outputSpec.freq;
}

double AudioSdl::keptSeconds(uint64_t now) const {
    if (!keptActive || keptSinceMs == 0 || paused || now < keptSinceMs) {
        return keptPosition;
    }
    return keptPosition + (now - keptSinceMs) / 1000.0;
}

double AudioSdl::getPositionLocked(uint64_t now) const {
    if (playing.empty()) {
        return keptSeconds(now);
    }
    return playing.front().getPositionSeconds(outputSpec.freq, outputSpec.channels, paused, now);
}

double AudioSdl::getPosition() {
    std::lock_guard<std::mutex> lock(getMutex());
    return getPositionLocked(nowMs());
}

uint32_t AudioSdl::getFirstSamplePositionLocked(uint64_t now) const {
    if (!playing.empty()) {
        return playing.front().getSamplePosition();
    }
    // On a whole frame, as every position the music plays from.
    const uint32_t channels = outputSpec.channels;
    const double frames = std::trunc(keptSeconds(now) * outputSpec.freq);
    return static_cast<uint32_t>(std::min(frames, static_cast<double>(UINT32_MAX / std::max(channels, 1u)))) *
           channels;
}

double AudioSdl::getSampleRate() { return outputSpec.freq; }

bool AudioSdl::isPaused() { return paused; }

AudioFile *AudioSdl::getAudioFile() {
    std::lock_guard<std::mutex> lock(getMutex());
    return playing.empty() ? nullptr : playing.front().getFile();
}

size_t AudioSdl::getPlayingCount() {
    std::lock_guard<std::mutex> lock(getMutex());
    return playing.size();
}

std::vector<std::string> AudioSdl::getAudioDevices() {
    std::vector<std::string> names;
    const int count = SDL_GetNumAudioDevices(0);
    for (int i = 0; i < count; i++) {
        const char *name = SDL_GetAudioDeviceName(i, 0);
        names.push_back(name ? name : "");
    }
    return names;
}

bool AudioSdl::openAudioDevice() {
    closeAudioDevices();
    AudioFile *file = getAudioFile();
    if (!file) {
        LOG_ERROR("Audio file must not be NULL, is it loaded?");
        return false;
    }
    if (!file->isLoaded()) {
        LOG_ERROR("Audio file not loaded. file:'%s'", file->getFilePath().c_str());
        return false;
    }
    const AudioSettings &settings = AudioSettings::getInstance();
    const std::vector<std::string> devices = getAudioDevices();
    for (const std::string &name : devices) {
        LOG_TRACE("Non-capturing audio device: '%s'", name.c_str());
    }
    if (settings.capture) {
        const int count = SDL_GetNumAudioDevices(1);
        for (int i = 0; i < count; i++) {
            const char *name = SDL_GetAudioDeviceName(i, 1);
            LOG_TRACE("Capturing audio device %02d: %s", i, name ? name : "");
        }
    }

    const FileSpec spec = specOf(*file);
    outputSpec = SDL_AudioSpec{};
    outputSpec.freq = spec.frequency;
    outputSpec.format = spec.format;
    outputSpec.channels = static_cast<Uint8>(spec.channels);
    outputSpec.samples = settings.samples;
    outputSpec.callback = audioCallback;
    outputSpec.userdata = this;

    std::string name = settings.device;
    if (name.empty() && !devices.empty()) {
        name = devices.front();
    }
    SDL_AudioSpec obtained{};
    outputDevice = SDL_OpenAudioDevice(name.empty() ? nullptr : name.c_str(), 0, &outputSpec, &obtained, 0);
    if (outputDevice == 0) {
        LOG_ERROR("Could not initialize SDL Audio for device '%s': %s\n", name.c_str(), SDL_GetError());
        return false;
    }

    if (obtained.format != outputSpec.format) {
        closeAudioDevices();
        LOG_ERROR("Could not initialize audio. Unsupported format: %s. requestedFormat: %s",
                  audioFormatText(obtained.format).c_str(), audioFormatText(outputSpec.format).c_str());
        return false;
    }
    if (obtained.freq != outputSpec.freq) {
        closeAudioDevices();
        LOG_ERROR("Could not initialize audio. Unsupported frequency: %d. requestedFrequency: %d", obtained.freq,
                  outputSpec.freq);
        return false;
    }
    if (obtained.channels != outputSpec.channels) {
        closeAudioDevices();
        LOG_ERROR("Could not initialize audio. Unsupported amount of channels: %d. requestedChannels: %d",
                  obtained.channels, outputSpec.channels);
        return false;
    }
    if (obtained.callback != outputSpec.callback) {
        closeAudioDevices();
        LOG_ERROR("Could not initialize audio. Incorrect callback! requested: %p. received: %p",
                  reinterpret_cast<void *>(outputSpec.callback), reinterpret_cast<void *>(obtained.callback));
        return false;
    }
    if (obtained.userdata != outputSpec.userdata) {
        closeAudioDevices();
        LOG_ERROR("Could not initialize audio. Incorrect callback! requested: %p. received: %p",
                  outputSpec.userdata, obtained.userdata);
        return false;
    }
    if (obtained.samples != outputSpec.samples) {
        LOG_WARNING("Did not receive requested sample amount. received: %d. requested: %d", obtained.samples,
                    outputSpec.samples);
        if (AudioSettings::getInstance().timeSource && outputSpec.samples < obtained.samples) {
            LOG_DEBUG("Too large requested/received sample discrepancy, can't synchronize timer to audio");
            AudioSettings::getInstance().timeSource = false;
        }
    }
    LOG_DEBUG("Output audio initialized successfully! device:'%s', rate:%d, format:%s, channels:%d, samples:%u",
              name.c_str(), obtained.freq, audioFormatText(obtained.format).c_str(), obtained.channels,
              obtained.samples);
    captureBuffer.assign(obtained.size, 0);

    if (settings.capture) {
        captureSpec = SDL_AudioSpec{};
        captureSpec.freq = outputSpec.freq;
        captureSpec.format = outputSpec.format;
        captureSpec.channels = outputSpec.channels;
        captureSpec.samples = outputSpec.samples;
        captureSpec.callback = nullptr;
        captureSpec.userdata = this;
        SDL_AudioSpec captured{};
        const char *captureName = SDL_GetNumAudioDevices(1) > 0 ? SDL_GetAudioDeviceName(0, 1) : nullptr;
        captureDevice = SDL_OpenAudioDevice(captureName, 1, &captureSpec, &captured, 0);
        if (captureDevice == 0) {
            LOG_ERROR("Could not initialize SDL Audio for capturing: %s\n", SDL_GetError());
            return false;
        }
        LOG_DEBUG("Input/capture audio initialized successfully! device:'%s', rate:%d, format:%d, channels:%d, "
                  "samples:%u",
                  captureName ? captureName : "", captured.freq, captured.format, captured.channels, captured.samples);
    }
    return true;
}

void AudioSdl::audioCallback(void *userData, uint8_t *buffer, int length) {
    mixing = true;
    static_cast<AudioSdl *>(userData)->mix(buffer, length);
    mixing = false;
}

void AudioSdl::keepPositionOf(const AudioInstance &instance, uint64_t now) {
    keptActive = true;
    keptPosition = instance.getPositionSeconds(outputSpec.freq, outputSpec.channels, paused, now);
    keptSinceMs = now;
}

void AudioSdl::mix(uint8_t *buffer, int length) {
    const uint64_t now = nowMs();
    if (length <= 0) {
        return;
    }
    const uint32_t len = static_cast<uint32_t>(length);
    memset(buffer, 0, len);
    if (paused) {
        return;
    }
    const int volume = mixVolume;
    const SDL_AudioFormat format = outputSpec.format;
    {
        std::lock_guard<std::mutex> lock(getMutex());
        for (auto it = playing.begin(); it != playing.end();) {
            AudioInstance &instance = *it;
            const bool isFirst = it == playing.begin();
            bool remove = false;
            if (instance.isDurationReached(outputSpec.freq, outputSpec.channels, false, now)) {
                if (instance.isLooping()) {
                    LOG_ERROR("Duration and loop not supported");
                }
                remove = true;
            } else {
                const uint32_t rest = instance.getRemainingBytes();
                const uint8_t *source = instance.getAudioBufferCurrentPosition();
                if (source && len < rest) {
                    SDL_MixAudioFormat(buffer, source, format, len, volume);
                    instance.advancePosition(len / 2);
                } else if (source && instance.isLooping()) {
                    SDL_MixAudioFormat(buffer, source, format, rest, volume);
                    instance.rewind();
                    if (isFirst) {
                        positionMoves++;
                    }
                    const uint32_t more = std::min(len - rest, instance.getDecodedSize());
                    const uint8_t *start = instance.getAudioBufferCurrentPosition();
                    if (more > 0 && start) {
                        SDL_MixAudioFormat(buffer + rest, start, format, more, volume);
                        instance.advancePosition(more / 2);
                    }
                } else {
                    // The end falls inside this buffer: its last samples are played and
                    // the rest of the buffer stays silent.
                    if (source && rest > 0) {
                        SDL_MixAudioFormat(buffer, source, format, rest, volume);
                        instance.setSamplePosition(instance.getSamplePosition() + rest / 2);
                        instance.setLastCallbackMs(now);
                    }
                    remove = true;
                }
            }
            if (remove) {
                // The music, not a sound that came after it and outlasted it, is what a
                // seek back brings back and what a clock driven by the audio runs on from.
                if (isFirst && instance.getFile() == music) {
                    keepPositionOf(instance, now);
                    endedMusic = instance.getFile();
                }
                it = playing.erase(it);
            } else {
                instance.setLastCallbackMs(now);
                ++it;
            }
        }
    }
    if (captureDevice != 0 && !captureBuffer.empty()) {
        const uint32_t wanted = std::min<uint32_t>(len, static_cast<uint32_t>(captureBuffer.size()));
        const uint32_t got = SDL_DequeueAudio(captureDevice, captureBuffer.data(), wanted);
        std::fill(captureBuffer.begin() + got, captureBuffer.end(), 0);
        SDL_MixAudioFormat(buffer, captureBuffer.data(), format, wanted, volume);
    }
    if (fftEnableSetting) {
        std::lock_guard<std::mutex> lock(getMutex());
        calculateFft(buffer, len);
    }
    if (muteSetting) {
        memset(buffer, 0, len);
    }
}
