// Ogg Vorbis decoding: libvorbisfile reads the compressed bytes from memory through
// our read/seek/tell functions and writes signed 16-bit little-endian PCM, 4 kB at a
// time, into one buffer sized from the stream's total sample count.
#include "audio/AudioFileOgg.h"

#include "Logger.h"
#include "audio/AudioSdl.h"
#include "time/SystemTime.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cctype>
#include <cinttypes>
#include <climits>
#include <cstring>
#include <new>

namespace {

// The compressed bytes being decoded and the decoder's read position in them.
struct MemorySource {
    const char *data;
    uint64_t size;
    uint64_t position;
};

size_t vorbisRead(void *destination, size_t size, size_t count, void *source) {
    MemorySource &memory = *static_cast<MemorySource *>(source);
    uint64_t bytes = static_cast<uint64_t>(size) * count;
    bytes = std::min(bytes, memory.size - memory.position);
    if (bytes == 0) {
        return 0;
    }
    memcpy(destination, memory.data + memory.position, bytes);
    memory.position += bytes;
    return bytes;
}

int vorbisSeek(void *source, ogg_int64_t offset, int whence) {
    MemorySource &memory = *static_cast<MemorySource *>(source);
    int64_t target;
    switch (whence) {
    case SEEK_SET:
        target = offset;
        break;
    case SEEK_CUR:
        target = static_cast<int64_t>(memory.position) + offset;
        break;
    case SEEK_END:
        target = static_cast<int64_t>(memory.size) + offset;
        break;
    default:
        return -1;
    }
    if (target < 0 || static_cast<uint64_t>(target) > memory.size) {
        return -1;
    }
    memory.position = static_cast<uint64_t>(target);
    return 0;
}

long vorbisTell(void *source) {
    return static_cast<long>(static_cast<MemorySource *>(source)->position);
}

const char *openErrorText(int result) {
    switch (result) {
    case OV_EVERSION:
        return "vorbis version mismatch";
    case OV_EBADHEADER:
        return "corrupt or invalid stream header";
    case OV_ENOTVORBIS:
        return "file is not recognized as ogg vorbis file";
    case OV_EFAULT:
        return "internal logic fault";
    case OV_EREAD:
        return "read error";
    default:
        return "unknown error";
    }
}

// Clears the decoder on every way out of decode.
struct DecoderGuard {
    OggVorbis_File *file;
    ~DecoderGuard() { ov_clear(file); }
};

}  // namespace

AudioFile *AudioFileOgg::newInstance(const std::string &path) {
    AudioFileOgg *file = new (std::nothrow) AudioFileOgg(path);
    if (!file) {
        LOG_FATAL("Could not allocate memory for audio file:'%s'", path.c_str());
        return nullptr;
    }
    if (!file->isSupported()) {
        delete file;
        return nullptr;
    }
    return file;
}

AudioFileOgg::~AudioFileOgg() {
    pcm.reset();
}

bool AudioFileOgg::isSupported() const {
    const std::string extension = getLowerCaseExtension();
    return extension == "ogg";
}

bool AudioFileOgg::load(bool) {
    setLastLoaded(getLastModified());
    if (!isFile()) {
        LOG_ERROR("Not a file. file:'%s'", getFilePath().c_str());
        return false;
    }
    if (!isSupported()) {
        LOG_ERROR("File type not supported. file:'%s'", getFilePath().c_str());
        return false;
    }
    if (!loadRaw(0)) {
        LOG_ERROR("Could not load file. file:'%s'", getFilePath().c_str());
        return false;
    }

    // The music that plays is stopped for the decode and continues where it was.
    Audio &audio = AudioSdl::getInstance();
    const bool playing = audio.getAudioFile() == this;
    double position = 0.0;
    if (playing) {
        position = audio.getPosition();
        audio.stop();
    }
    // A broken file (say, half written while the editor saves it) keeps the sound that
    // played: what a failed decode left is dropped and the previous decode comes back.
    const std::shared_ptr<PcmBuffer> previousPcm = pcm;
    const int32_t previousChannels = channels;
    const double previousSampleRate = sampleRate;
    const double previousLength = length;
    const bool decoded = decode();
    if (!decoded) {
        pcm = previousPcm;
        channels = previousChannels;
        sampleRate = previousSampleRate;
        length = previousLength;
    }
    if (playing && pcm) {
        // Held paused until positioned: play starts the device at the beginning.
        const bool wasPaused = audio.isPaused();
        if (!wasPaused) {
            audio.pause(true);
        }
        audio.load(getName());
        audio.play(getName());
        audio.setPosition(position);
        if (!wasPaused) {
            audio.pause(false);
        }
    }
    if (!decoded) {
        return false;
    }
    LOG_INFO("Loaded audio. file:'%s', length:%.2f, channels:%d, sampleRate:%.0f", getFilePath().c_str(), length,
             channels, sampleRate);
    return true;
}

bool AudioFileOgg::decode() {
    const uint64_t startTime = SystemTime::getMonotonicTimeInMilliseconds();
    const char *path = getFilePath().c_str();
    MemorySource source{File::getData(), File::getDataSize(), 0};
    if (!source.data) {
        source.size = 0;
    }

    OggVorbis_File vorbis;
    memset(&vorbis, 0, sizeof(vorbis));
    const ov_callbacks callbacks{vorbisRead, vorbisSeek, nullptr, vorbisTell};
    const int opened = ov_open_callbacks(&source, &vorbis, nullptr, 0, callbacks);
    DecoderGuard guard{&vorbis};
    if (opened < 0) {
        LOG_ERROR("Error opening ogg vorbis file, %s. file:'%s'", openErrorText(opened), path);
        return false;
    }
    // On a chained stream the decoder would otherwise start at the second link.
    ov_pcm_seek(&vorbis, 0);

    const vorbis_info *info = ov_info(&vorbis, -1);
    if (!info) {
        LOG_ERROR("Could not read ogg vorbis file info header. file:'%s'", path);
        return false;
    }
    const int firstChannels = info->channels;
    const long firstRate = info->rate;
    channels = firstChannels;
    sampleRate = static_cast<double>(firstRate);
    length = ov_time_total(&vorbis, -1);

    pcm.reset();
    const int wordSize = bitsPerSample / 8;
    const ogg_int64_t frames = std::max<ogg_int64_t>(ov_pcm_total(&vorbis, -1), 0);
    const uint64_t totalBytes = static_cast<uint64_t>(frames) * wordSize * std::max(channels, 0);
    // The PCM is addressed with 32-bit byte counts: a longer piece is refused rather than
    // wrapped into a short buffer.
    auto buffer = std::shared_ptr<PcmBuffer>(new (std::nothrow) PcmBuffer());
    if (!buffer || totalBytes > static_cast<uint64_t>(INT32_MAX)) {
        LOG_FATAL("Could not allocate memory for audio. file:'%s'", path);
        return false;
    }
    try {
        buffer->bytes.resize(totalBytes);
    } catch (const std::bad_alloc &) {
        LOG_FATAL("Could not allocate memory for audio. file:'%s'", path);
        return false;
    }
    pcm = buffer;

    const int32_t dataSize = static_cast<int32_t>(totalBytes);
    int section = 0;
    while (buffer->decoded < dataSize) {
        const int previous = section;
        const int chunk = std::min<int32_t>(4096, dataSize - buffer->decoded);
        const long n = ov_read(&vorbis, buffer->bytes.data() + buffer->decoded, chunk, bigEndian ? 1 : 0, wordSize,
                               signedSamples ? 1 : 0, &section);
        if (n == 0) {
            break;
        }
        if (n < 0) {
            const int code = static_cast<int>(n);
            if (code == OV_EBADLINK) {
                LOG_ERROR("Could not decode ogg, corrupt or invalid stream section. errorCode: %d, file:'%s'", code,
                          path);
            } else if (code == OV_HOLE) {
                LOG_ERROR("Could not decode ogg, interruption in data. errorCode: %d, file:'%s'", code, path);
            } else {
                LOG_ERROR("Could not decode ogg. errorCode: %d, file:'%s'", code, path);
            }
            return false;
        }
        buffer->decoded += static_cast<int32_t>(n);
        if (section != previous) {
            const vorbis_info *linkInfo = ov_info(&vorbis, -1);
            bool changed = false;
            if (linkInfo && linkInfo->channels != firstChannels) {
                LOG_ERROR("Amount of channels (%d -> %d) has changed in the ogg. This is not supported, please "
                          "re-encode the audio! rawPosition:%ld/%ld, file:'%s'",
                          firstChannels, linkInfo->channels, static_cast<long>(buffer->decoded),
                          static_cast<long>(dataSize), path);
                changed = true;
            }
            if (linkInfo && linkInfo->rate != firstRate) {
                LOG_ERROR("Frequency (%ld -> %ld) has changed in the ogg. This is not supported, please re-encode "
                          "the audio! rawPosition:%ld/%ld, file:'%s'",
                          firstRate, linkInfo->rate, static_cast<long>(buffer->decoded), static_cast<long>(dataSize),
                          path);
                changed = true;
            }
            if (changed) {
                return false;
            }
        }
    }
    LOG_DEBUG("Music decoded in %u ms. file:'%s'",
              static_cast<unsigned>(SystemTime::getMonotonicTimeInMilliseconds() - startTime), path);
    return true;
}
