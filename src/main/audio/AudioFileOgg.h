// Ogg Vorbis files decoded with libvorbisfile from the file's bytes in memory. Chained
// streams decode link after link as long as every link keeps the first one's format.
#pragma once

#include "audio/AudioFile.h"
#include "io/MemoryManager.h"

#include <vorbis/vorbisfile.h>

#include <atomic>

class AudioFileOgg : public AudioFile {
public:
    // A new, undecoded file. Any name will do: whether it is Ogg Vorbis shows in the
    // decode (sound themes name theirs ".oga").
    static AudioFile *newInstance(const std::string &path);

    ~AudioFileOgg() override;

    // Only a name ending in ".ogg", in any letter case, is an audio file.
    bool isSupported() const override;
    // What follows "File not found: '<path>'" when the path names a file after all
    // (one that is not an ".ogg" file); empty when there is none.
    static std::string notFoundReason(const std::string &path);
    // Reads the bytes and decodes them; when this is the music that plays, playback
    // goes on at the same position with the new content.
    bool load(bool rollback) override;
    bool decode();

    // Threads a long song is decoded on; 0 (the default) takes one per processor, up
    // to MAX_DECODE_THREADS.
    static void setDecodeThreads(unsigned threads);

    // Sample rates outside these a device does not play.
    static constexpr long MIN_SAMPLE_RATE = 8000;
    static constexpr long MAX_SAMPLE_RATE = 192000;

private:
    explicit AudioFileOgg(const std::string &path) : AudioFile(path) {}

    // Decodes from the stream's current position to its end into the buffer, growing it
    // as needed up to maxBytes. A link in another format is refused.
    bool decodeInOnePass(OggVorbis_File &vorbis, PcmBuffer &buffer, uint64_t maxBytes, int firstChannels,
                         long firstRate);
    // The shares a stream of `frames` is decoded in, 1 for one pass.
    unsigned parallelShares(uint64_t frames) const;
    static unsigned decodeThreadCount();
    static std::atomic<unsigned> &decodeThreads();

    // PCM bytes one compressed byte is believed to hold. Music at the lowest bitrates
    // stays well below it; a stream claiming more has to decode it to get the room.
    static constexpr uint64_t MAX_EXPANSION = 256;
    static constexpr unsigned MAX_DECODE_THREADS = 8;
    // Seconds of audio below which a share of its own does not pay for its seek.
    static constexpr double MIN_SHARE_SECONDS = 4.0;
    static constexpr uint64_t SHARES_PER_THREAD = 3;
};

template <> struct MemoryManagerTraits<AudioFile> {
    static constexpr const char *name = "AudioFile";
    static AudioFile *newInstance(const std::string &path) { return AudioFileOgg::newInstance(path); }
};
