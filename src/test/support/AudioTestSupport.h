// Audio fixtures made with sox at test time, their PCM as oggdec decodes it, and a
// fixture that resets the audio output, the spectrum and the audio-file manager around
// each test. SDL's disk driver writes the mixed output to a file that tests read back.
#pragma once

#include "io/FileTestSupport.h"

#include <cstdint>
#include <string>
#include <vector>

// Runs a shell command; true when it exits with 0.
bool runCommand(const std::string &command);
// An Ogg Vorbis file made by sox from `synth` arguments, e.g. "3 sine 1000".
void makeOgg(const std::string &path, int rate, int channels, const std::string &synth);
// The file's PCM as oggdec writes it (raw signed 16-bit little-endian).
std::vector<char> oggdecPcm(const std::string &path);
std::vector<char> readBytes(const std::string &path);
void writeBytes(const std::string &path, const std::vector<char> &bytes);
// The first `count` bytes of the file once it has that many, waiting at most `seconds`.
// Never reads more: a running disk device makes the file grow without end.
std::vector<char> waitForBytes(const std::string &path, size_t count, int seconds = 60);
size_t fileSizeOf(const std::string &path);
// What a disk device wrote to `path` from the start of the buffer (of `buffer` bytes)
// where sound first appears, once `count` bytes of it are there; empty when none
// appears. A device writes whole silent buffers while it is paused, also between its
// opening and its first resume.
std::vector<char> soundAfterSilence(const std::string &path, size_t count, size_t buffer = 4096 * 4);
// Signed 16-bit samples of little-endian bytes.
std::vector<int16_t> samplesOf(const std::vector<char> &bytes, size_t offset = 0, size_t count = SIZE_MAX);

// Byte recipes on an Ogg Vorbis file (page checksums rewritten): the rate of its
// identification header, and the granule position of its last page, which is where
// the stream's length is read from.
std::vector<char> withVorbisRate(const std::vector<char> &ogg, uint32_t rate);
std::vector<char> withLastGranule(const std::vector<char> &ogg, int64_t granule);
// The file with byte `at` of its first page's header set to `value` (checksum rewritten).
std::vector<char> withFirstPageHeaderByte(const std::vector<char> &ogg, size_t at, unsigned char value);
// The file's last page with serial number `serial`, its checksum rewritten or left as
// it was (then wrong).
std::vector<char> lastPageWithSerial(const std::vector<char> &ogg, uint32_t serial, bool rewriteSum = true);
// `count` valid pages that go on the stream of the file's last page after it: no packet
// on them and no position (granule -1), as a muxer that pads a stream writes them.
std::vector<char> emptyPagesAfter(const std::vector<char> &ogg, size_t count);

class AudioTest : public ScratchDirectoryTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // Starts the audio output on SDL's disk driver, writing to "output.raw" here; a
    // delay of a few ms per buffer keeps the file small while running ahead of time.
    void startDiskAudio(int delayMs = 2);
    std::string outputPath() const { return root + "/output.raw"; }

    AudioSettings savedAudio;
    std::string savedSong;
    bool savedLoop = false;
    double savedLength = -1.0;
};
