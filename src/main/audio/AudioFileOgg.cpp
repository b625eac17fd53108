// Ogg Vorbis decoding: libvorbisfile reads the compressed bytes from memory and writes
// signed 16-bit little-endian PCM into one buffer sized once from the stream's length.
// A long single-link stream is decoded by several threads from seek points. The length
// a stream claims is trusted only as far as its bytes could plausibly hold it: beyond
// that the buffer grows with what really decodes, and the file's length is what did.
#include "audio/AudioFileOgg.h"

#include "Logger.h"
#include "audio/AudioSdl.h"
#include "audio/VorbisMemory.h"
#include "time/SystemTime.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cinttypes>
#include <climits>
#include <cstring>
#include <new>
#include <thread>

namespace {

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
    std::string extension = getExtension();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == "ogg";
}

std::string AudioFileOgg::notFoundReason(const std::string &path) {
    File file(path);
    if (!file.isFile()) {
        return "";
    }
    // There is a file, but it is not taken for audio: its name says why.
    return " (the file exists, but only .ogg files are played)";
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
    const char *bytes = File::getData();
    // The decoder is given the bytes up to the stream's last page: whatever follows it
    // (a file padded or glued to other data) holds nothing it could decode, but would
    // make opening take minutes.
    const uint64_t byteCount = bytes ? oggStreamEnd(bytes, File::getDataSize()) : 0;
    VorbisMemory source{bytes, byteCount, 0};

    OggVorbis_File vorbis;
    memset(&vorbis, 0, sizeof(vorbis));
    const int opened = ov_open_callbacks(&source, &vorbis, nullptr, 0, vorbisMemoryCallbacks());
    DecoderGuard guard{&vorbis};
    if (opened < 0) {
        LOG_ERROR("Error opening ogg vorbis file, %s. file:'%s'", openErrorText(opened), path);
        return false;
    }
    // On a chained stream the decoder would otherwise start at the second link. The seek
    // to the first sample goes by the granule positions of the links' last pages: when a
    // link ends in pages that carry none (granule -1, as empty pages padding a stream),
    // it fails, leaving the decoder part way in, or starts past that link. A seek to the
    // first byte then starts the decoder at the first page of the first link.
    const bool sampleSeekWorked = ov_pcm_seek(&vorbis, 0) == 0 && vorbis.current_link == 0;
    const bool fromStart = sampleSeekWorked || ov_raw_seek(&vorbis, 0) == 0;

    const vorbis_info *info = ov_info(&vorbis, -1);
    if (!info) {
        LOG_ERROR("Could not read ogg vorbis file info header. file:'%s'", path);
        return false;
    }
    const int firstChannels = info->channels;
    const long firstRate = info->rate;
    // A device cannot play such a rate, and one at 1 Hz would hold the audio thread
    // for a second per buffer.
    if (firstRate < MIN_SAMPLE_RATE || firstRate > MAX_SAMPLE_RATE) {
        LOG_ERROR("Sample rate %ld Hz is not supported, it must be from %ld to %ld Hz. file:'%s'", firstRate,
                  MIN_SAMPLE_RATE, MAX_SAMPLE_RATE, path);
        return false;
    }
    channels = firstChannels;
    sampleRate = static_cast<double>(firstRate);

    pcm.reset();
    const int wordSize = bitsPerSample / 8;
    const PcmLayout layout{wordSize * std::max(channels, 1), wordSize, bigEndian, signedSamples};
    // The PCM is addressed with 32-bit byte counts.
    const uint64_t maxFrames = static_cast<uint64_t>(INT32_MAX) / layout.frameBytes;
    const uint64_t claimedFrames = static_cast<uint64_t>(std::max<ogg_int64_t>(ov_pcm_total(&vorbis, -1), 0));
    // The length comes from the last page's granule position, which nothing backs: a
    // few kilobytes can claim hours. A claim beyond what the bytes could plausibly hold
    // starts the buffer at that bound, and the buffer grows only as samples decode.
    const uint64_t plausibleFrames = byteCount * MAX_EXPANSION / layout.frameBytes;
    const bool claimBelievable = claimedFrames <= plausibleFrames && claimedFrames <= maxFrames;
    const uint64_t startFrames = std::min({claimedFrames, plausibleFrames, maxFrames});

    auto buffer = std::shared_ptr<PcmBuffer>(new (std::nothrow) PcmBuffer());
    if (!buffer || !buffer->reserve(std::max<uint64_t>(startFrames, 1) * layout.frameBytes)) {
        LOG_FATAL("Could not allocate memory for audio. file:'%s'", path);
        return false;
    }
    pcm = buffer;

    // Each share seeks to its first sample.
    const unsigned shares =
        ov_streams(&vorbis) == 1 && claimBelievable && sampleSeekWorked ? parallelShares(claimedFrames) : 1;
    const unsigned threads = std::min(shares, decodeThreadCount());
    if (threads > 1 && decodeVorbisInParallel(bytes, byteCount, static_cast<int64_t>(claimedFrames), layout,
                                              buffer->data(), threads, shares)) {
        buffer->decoded = static_cast<int32_t>(claimedFrames * layout.frameBytes);
    } else if (!decodeInOnePass(vorbis, *buffer, maxFrames * layout.frameBytes, firstChannels, firstRate)) {
        return false;
    }
    buffer->setSize(static_cast<size_t>(buffer->decoded));
    const uint64_t decodedFrames = static_cast<uint64_t>(buffer->decoded / layout.frameBytes);
    length = static_cast<double>(decodedFrames) / sampleRate;
    if (decodedFrames < claimedFrames) {
        LOG_WARNING("The stream claims %.2f s but holds %.2f s, which is what plays. file:'%s'",
                    static_cast<double>(claimedFrames) / sampleRate, length, path);
    }
    if (!fromStart) {
        LOG_WARNING("The stream could not be decoded from its start: %.2f s of it plays. file:'%s'", length, path);
    }
    LOG_DEBUG("Music decoded in %u ms. file:'%s'",
              static_cast<unsigned>(SystemTime::getMonotonicTimeInMilliseconds() - startTime), path);
    return true;
}

bool AudioFileOgg::decodeInOnePass(OggVorbis_File &vorbis, PcmBuffer &buffer, uint64_t maxBytes, int firstChannels,
                                   long firstRate) {
    const char *path = getFilePath().c_str();
    const int wordSize = bitsPerSample / 8;
    const int frameBytes = wordSize * std::max(channels, 1);
    int section = 0;
    char probe[4096];
    for (;;) {
        // A full buffer reads into the probe first: at the stream's end it need not grow.
        const uint64_t room = buffer.getCapacity() - static_cast<uint64_t>(buffer.decoded);
        char *target = room == 0 ? probe : buffer.data() + buffer.decoded;
        const int chunk = static_cast<int>(room == 0 ? sizeof(probe) : std::min<uint64_t>(sizeof(probe), room));
        const int previous = section;
        const long n = ov_read(&vorbis, target, chunk, bigEndian ? 1 : 0, wordSize, signedSamples ? 1 : 0, &section);
        if (n == 0) {
            return true;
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
        if (target == probe) {
            // More than the stream claimed, or than the first reservation believed.
            const uint64_t wanted = std::min<uint64_t>(
                std::max<uint64_t>(buffer.getCapacity() * 2, 1u << 16) / frameBytes * frameBytes, maxBytes);
            if (wanted < buffer.getCapacity() + static_cast<uint64_t>(n)) {
                LOG_ERROR("Audio is too long to be played. decoded:%ld bytes, file:'%s'",
                          static_cast<long>(buffer.decoded), path);
                return false;
            }
            if (!buffer.reserve(wanted)) {
                LOG_FATAL("Could not allocate memory for audio. file:'%s'", path);
                return false;
            }
            memcpy(buffer.data() + buffer.decoded, probe, static_cast<size_t>(n));
        }
        buffer.decoded += static_cast<int32_t>(n);
        if (section != previous) {
            const vorbis_info *linkInfo = ov_info(&vorbis, -1);
            bool changed = false;
            if (linkInfo && linkInfo->channels != firstChannels) {
                LOG_ERROR("Amount of channels (%d -> %d) has changed in the ogg. This is not supported, please "
                          "re-encode the audio! rawPosition:%ld/%ld, file:'%s'",
                          firstChannels, linkInfo->channels, static_cast<long>(buffer.decoded),
                          static_cast<long>(buffer.getCapacity()), path);
                changed = true;
            }
            if (linkInfo && linkInfo->rate != firstRate) {
                LOG_ERROR("Frequency (%ld -> %ld) has changed in the ogg. This is not supported, please re-encode "
                          "the audio! rawPosition:%ld/%ld, file:'%s'",
                          firstRate, linkInfo->rate, static_cast<long>(buffer.decoded),
                          static_cast<long>(buffer.getCapacity()), path);
                changed = true;
            }
            if (changed) {
                return false;
            }
        }
    }
}

void AudioFileOgg::setDecodeThreads(unsigned threads) { decodeThreads() = threads; }

unsigned AudioFileOgg::decodeThreadCount() {
    const unsigned threads = decodeThreads();
    return threads > 0 ? threads : std::min(std::max(std::thread::hardware_concurrency(), 1u), MAX_DECODE_THREADS);
}

unsigned AudioFileOgg::parallelShares(uint64_t frames) const {
    // Every share seeks its decoder: short pieces go in one pass.
    const uint64_t shares = frames / static_cast<uint64_t>(MIN_SHARE_SECONDS * sampleRate);
    return static_cast<unsigned>(std::max<uint64_t>(1, std::min<uint64_t>(shares, SHARES_PER_THREAD * decodeThreadCount())));
}

std::atomic<unsigned> &AudioFileOgg::decodeThreads() {
    static std::atomic<unsigned> threads{0};
    return threads;
}
