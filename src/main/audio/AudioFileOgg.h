// Ogg Vorbis files decoded with libvorbisfile from the file's bytes in memory. Chained
// streams decode link after link as long as every link keeps the first one's format.
#pragma once

#include "audio/AudioFile.h"
#include "io/MemoryManager.h"

class AudioFileOgg : public AudioFile {
public:
    // A new, undecoded file; none for a name that is not an ".ogg" file.
    static AudioFile *newInstance(const std::string &path);

    ~AudioFileOgg() override;

    bool isSupported() const override;
    // Reads the bytes and decodes them; when this is the music that plays, playback
    // goes on at the same position with the new content.
    bool load(bool rollback) override;
    bool decode();

private:
    explicit AudioFileOgg(const std::string &path) : AudioFile(path) {}
};

template <> struct MemoryManagerTraits<AudioFile> {
    static constexpr const char *name = "AudioFile";
    static AudioFile *newInstance(const std::string &path) { return AudioFileOgg::newInstance(path); }
};
