/*
 * Audio test helpers shell out to sox to make Ogg files and to oggdec to decode them, and read
 * back what SDL's disk driver writes while it keeps running. The Ogg byte recipes all locate pages
 * with pageOffsets, patch header bytes, then recompute that page's CRC in place through libogg
 * with rewriteChecksum. AudioTest saves the audio and demo settings in SetUp and, in TearDown,
 * shuts the output, clears the spectrum and the audio-file manager, then restores them.
 * startDiskAudio sets the disk driver's environment before initialising the output.
 */
#include "support/AudioTestSupport.h"

#include "audio/AudioFileOgg.h"
#include "audio/AudioSdl.h"
#include "audio/Spectrum.h"
#include "time/SystemTime.h"

#include <ogg/ogg.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

// std::system returns the wait status, which is 0 only when the shell ran and the command exited
// 0.
bool runCommand(const std::string &command) {
    return std::system(command.c_str()) == 0;
}

// sox picks the output format from the path's extension. The ASSERT ends only this helper on
// failure, not the calling test.
void makeOgg(const std::string &path, int rate, int channels, const std::string &synth) {
    const std::string command = "sox -n -r " + std::to_string(rate) + " -c " + std::to_string(channels) + " '" + path +
                                "' synth " + synth;
    ASSERT_TRUE(runCommand(command)) << command;
}

// A missing file gives an empty vector, since the stream reads nothing.
std::vector<char> readBytes(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writeBytes(const std::string &path, const std::vector<char> &bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Decodes into path + ".oggdec.raw". A failed command is reported with EXPECT, and whatever the
// raw file holds is still returned, empty if it was never written.
std::vector<char> oggdecPcm(const std::string &path) {
    const std::string raw = path + ".oggdec.raw";
    const std::string command = "oggdec -Q -R -o '" + raw + "' '" + path + "'";
    EXPECT_TRUE(runCommand(command)) << command;
    return readBytes(raw);
}

// Polls the size every 5 ms until it reaches `count` or the deadline passes. On timeout the read
// comes up short and is trimmed to gcount, e.g. 10000 of 16384 bytes, and the EXPECT fails.
std::vector<char> waitForBytes(const std::string &path, size_t count, int seconds) {
    const uint64_t end = SystemTime::getMonotonicTimeInMilliseconds() + static_cast<uint64_t>(seconds) * 1000;
    struct stat status;
    while (SystemTime::getMonotonicTimeInMilliseconds() < end) {
        if (stat(path.c_str(), &status) == 0 && static_cast<size_t>(status.st_size) >= count) {
            break;
        }
        SystemTime::sleepInMilliseconds(5);
    }
    // Only the prefix: the file keeps growing while the device runs.
    std::vector<char> bytes(count);
    std::ifstream in(path, std::ios::binary);
    in.read(bytes.data(), static_cast<std::streamsize>(count));
    bytes.resize(static_cast<size_t>(in.gcount()));
    EXPECT_EQ(bytes.size(), count) << "the audio output did not write enough";
    return bytes;
}

// A file that cannot be stat'ed counts as 0 bytes, the same as an empty one.
size_t fileSizeOf(const std::string &path) {
    struct stat status;
    return stat(path.c_str(), &status) == 0 ? static_cast<size_t>(status.st_size) : 0;
}

// Waits for growing prefixes of count, count + 8 buffers and so on while below 400 buffers. In
// each it finds the first non-zero byte and rounds its offset down to a buffer boundary. With
// buffer 16384, a first sound byte at 40000 gives start 32768, which needs 49152 bytes for a
// 16384-byte count.
std::vector<char> soundAfterSilence(const std::string &path, size_t count, size_t buffer) {
    for (size_t have = count; have < 400 * buffer; have += 8 * buffer) {
        const std::vector<char> output = waitForBytes(path, have);
        const auto first = std::find_if(output.begin(), output.end(), [](char c) { return c != 0; });
        const size_t start = static_cast<size_t>(first - output.begin()) / buffer * buffer;
        if (first != output.end() && output.size() >= start + count) {
            return std::vector<char>(output.begin() + static_cast<long>(start),
                                     output.begin() + static_cast<long>(start + count));
        }
    }
    return {};
}

// Stops at `count` samples or when fewer than 2 bytes remain, so an odd trailing byte is dropped.
// memcpy takes host byte order, which matches the bytes only on little-endian hosts.
std::vector<int16_t> samplesOf(const std::vector<char> &bytes, size_t offset, size_t count) {
    std::vector<int16_t> samples;
    for (size_t at = offset; at + 2 <= bytes.size() && samples.size() < count; at += 2) {
        int16_t sample;
        memcpy(&sample, bytes.data() + at, 2);
        samples.push_back(sample);
    }
    return samples;
}

namespace {

// Offsets of the pages of an Ogg file, first to last.
std::vector<size_t> pageOffsets(const std::vector<char> &ogg) {
    // A page is a 27-byte header whose byte 26 counts lacing bytes, whose sum is the body size.
    // Two segments of 255 and 10 put the next page at 27 + 2 + 265 = 294. The walk stops at the
    // first offset without "OggS".
    std::vector<size_t> offsets;
    size_t at = 0;
    while (at + 27 <= ogg.size() && memcmp(ogg.data() + at, "OggS", 4) == 0) {
        offsets.push_back(at);
        const size_t segments = static_cast<unsigned char>(ogg[at + 26]);
        size_t body = 0;
        for (size_t i = 0; i < segments && at + 27 + i < ogg.size(); i++) {
            body += static_cast<unsigned char>(ogg[at + 27 + i]);
        }
        at += 27 + segments + body;
    }
    return offsets;
}

// `at` must be a page offset whose whole page lies in the vector, since segment sizes are read
// without bounds checks. libogg recomputes the CRC over header and body and stores it in header
// bytes 22 to 25.
void rewriteChecksum(std::vector<char> &ogg, size_t at) {
    unsigned char *header = reinterpret_cast<unsigned char *>(ogg.data() + at);
    const size_t segments = header[26];
    size_t body = 0;
    for (size_t i = 0; i < segments; i++) {
        body += header[27 + i];
    }
    ogg_page page;
    page.header = header;
    page.header_len = static_cast<long>(27 + segments);
    page.body = header + 27 + segments;
    page.body_len = static_cast<long>(body);
    ogg_page_checksum_set(&page);
}

}  // namespace

std::vector<char> withVorbisRate(const std::vector<char> &ogg, uint32_t rate) {
    std::vector<char> result = ogg;
    const std::vector<size_t> pages = pageOffsets(result);
    if (pages.empty()) {
        return result;
    }
    // The packet: 1, "vorbis", version (4 bytes), channels (1), rate (4, little-endian).
    const size_t body = pages[0] + 27 + static_cast<unsigned char>(result[pages[0] + 26]);
    // Writes the rate at byte 12 of the first page's body, little-endian, which assumes that body
    // starts with the identification packet.
    for (int i = 0; i < 4; i++) {
        result[body + 12 + i] = static_cast<char>(rate >> (8 * i));
    }
    rewriteChecksum(result, pages[0]);
    return result;
}

std::vector<char> withLastGranule(const std::vector<char> &ogg, int64_t granule) {
    std::vector<char> result = ogg;
    const std::vector<size_t> pages = pageOffsets(result);
    if (pages.empty()) {
        return result;
    }
    // The granule position is header bytes 6 to 13, little-endian. The cast to uint64 makes -1
    // write eight 0xff bytes.
    for (int i = 0; i < 8; i++) {
        result[pages.back() + 6 + i] = static_cast<char>(static_cast<uint64_t>(granule) >> (8 * i));
    }
    rewriteChecksum(result, pages.back());
    return result;
}

std::vector<char> withFirstPageHeaderByte(const std::vector<char> &ogg, size_t at, unsigned char value) {
    std::vector<char> result = ogg;
    // Only header bytes 0 to 26 can be set. A change to bytes 22 to 25 is overwritten, since the
    // checksum is recomputed afterwards.
    if (pageOffsets(result).empty() || at >= 27) {
        return result;
    }
    result[at] = static_cast<char>(value);
    rewriteChecksum(result, 0);
    return result;
}

std::vector<char> lastPageWithSerial(const std::vector<char> &ogg, uint32_t serial, bool rewriteSum) {
    const std::vector<size_t> pages = pageOffsets(ogg);
    if (pages.empty()) {
        return {};
    }
    // Copies from the last page's offset to the end of the file, so any bytes after that page come
    // along. The serial is header bytes 14 to 17.
    std::vector<char> page(ogg.begin() + static_cast<std::ptrdiff_t>(pages.back()), ogg.end());
    for (int i = 0; i < 4; i++) {
        page[14 + i] = static_cast<char>(serial >> (8 * i));
    }
    if (rewriteSum) {
        rewriteChecksum(page, 0);
    }
    return page;
}

std::vector<char> emptyPagesAfter(const std::vector<char> &ogg, size_t count) {
    const std::vector<size_t> pages = pageOffsets(ogg);
    if (pages.empty()) {
        return {};
    }
    // The new pages take the last page's serial and number on from its sequence (bytes 18 to 21).
    // After sequence 9, three pages get 10, 11 and 12 and are 27 bytes each, 81 in all.
    const unsigned char *last = reinterpret_cast<const unsigned char *>(ogg.data() + pages.back());
    uint32_t sequence = 0;
    for (int i = 0; i < 4; i++) {
        sequence |= static_cast<uint32_t>(last[18 + i]) << (8 * i);
    }
    std::vector<char> result;
    for (size_t n = 0; n < count; n++) {
        // Capture pattern, version, no flags, granule -1, the serial, the sequence
        // number, the checksum and no segments.
        std::vector<char> page(27, 0);
        memcpy(page.data(), "OggS", 4);
        memset(page.data() + 6, 0xff, 8);
        memcpy(page.data() + 14, last + 14, 4);
        for (int i = 0; i < 4; i++) {
            page[18 + i] = static_cast<char>((sequence + 1 + n) >> (8 * i));
        }
        rewriteChecksum(page, 0);
        result.insert(result.end(), page.begin(), page.end());
    }
    return result;
}

// The settings saved here are written back in TearDown, and the project path points at this test's
// scratch directory.
void AudioTest::SetUp() {
    ScratchDirectoryTest::SetUp();
    savedAudio = AudioSettings::getInstance();
    DemoSettings &demo = DemoSettings::getInstance();
    savedSong = demo.song;
    savedLoop = demo.songLoop;
    savedLength = demo.length;
    LoggerSettings::getInstance().logLevel = LOG_LEVEL_WARNING;
    setProjectPathQuietly(root);
}

void AudioTest::TearDown() {
    // The output is one object for the process: the next test starts unpaused.
    AudioSdl::getInstance().exit();
    AudioSdl::getInstance().pause(false);
    // The spectrum and the loaded audio files go too, so no test sees another's decoded files.
    // demo.fft is reset to its defaults rather than restored.
    fftDataDeinit();
    MemoryManager<AudioFile>::getInstance().clear();
    AudioSettings::getInstance() = savedAudio;
    DemoSettings &demo = DemoSettings::getInstance();
    demo.song = savedSong;
    demo.songLoop = savedLoop;
    demo.length = savedLength;
    demo.fft = FftSettings();
    GuiSettings::getInstance().tool = false;
    ScratchDirectoryTest::TearDown();
}

void AudioTest::startDiskAudio(int delayMs) {
    // Set before init so SDL reads them when it opens the driver; overwriting replaces values a
    // previous test left in the process environment.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", outputPath().c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", std::to_string(delayMs).c_str(), 1);
    ASSERT_TRUE(AudioSdl::getInstance().init());
}
