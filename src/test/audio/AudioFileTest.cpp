// Ogg Vorbis decoding against oggdec, chained streams, bytes after the stream, refused
// inputs and the waveform summary.
#include "audio/AudioFileOgg.h"
#include "audio/VorbisMemory.h"
#include "support/AudioTestSupport.h"

#include <cstring>

namespace {

// Bytes no page can be found in.
std::vector<char> noise(size_t size) {
    std::vector<char> bytes(size);
    uint32_t seed = 2024;
    for (char &byte : bytes) {
        seed = seed * 1103515245u + 12345u;
        byte = static_cast<char>(seed >> 23);
    }
    return bytes;
}

// Where the file's last page starts.
size_t lastPageStart(const std::vector<char> &ogg) {
    const std::string text(ogg.begin(), ogg.end());
    return text.rfind("OggS");
}

std::vector<char> joined(std::vector<char> bytes, const std::vector<char> &more) {
    bytes.insert(bytes.end(), more.begin(), more.end());
    return bytes;
}

class AudioFileTest : public AudioTest {
protected:
    AudioFile *loaded(const std::string &name) {
        AudioFile *file = MemoryManager<AudioFile>::getInstance().getResource(name, false);
        EXPECT_NE(file, nullptr);
        if (file) {
            EXPECT_TRUE(file->load(false));
        }
        return file;
    }
};

TEST_F(AudioFileTest, DecodesTheSamePcmAsOggdec) {
    struct Case {
        int rate;
        int channels;
        const char *synth;
    };
    // The long one is decoded in shares on several threads, each from a seek point.
    for (const Case &c : {Case{44100, 2, "3 sine 1000"}, Case{22050, 1, "1.5 sine 300-3000"},
                          Case{44100, 2, "41.3 sine 100-4000 sine 300-6000 remix 1 2 tremolo 3 60"}}) {
        const std::string name = "tone" + std::to_string(c.rate) + ".ogg";
        makeOgg(name, c.rate, c.channels, c.synth);
        AudioFile *file = loaded(name);
        ASSERT_NE(file, nullptr);
        const std::vector<char> expected = oggdecPcm(name);
        ASSERT_EQ(file->getDecodedSize(), static_cast<int32_t>(expected.size()));
        EXPECT_EQ(file->getDataSize(), file->getDecodedSize());
        EXPECT_EQ(memcmp(file->getData(), expected.data(), expected.size()), 0);
        EXPECT_EQ(file->getChannels(), c.channels);
        EXPECT_EQ(file->getSampleRate(), c.rate);
        EXPECT_NEAR(file->getLength(), static_cast<double>(expected.size()) / (2.0 * c.channels * c.rate), 1e-6);
    }
}

TEST_F(AudioFileTest, EveryLinkOfAChainInOneFormatDecodes) {
    makeOgg("a.ogg", 44100, 2, "1 sine 440");
    makeOgg("b.ogg", 44100, 2, "1 sine 880");
    std::vector<char> chain = readBytes("a.ogg");
    const std::vector<char> second = readBytes("b.ogg");
    chain.insert(chain.end(), second.begin(), second.end());
    writeBytes("chain.ogg", chain);

    AudioFile *file = loaded("chain.ogg");
    ASSERT_NE(file, nullptr);
    std::vector<char> expected = oggdecPcm("a.ogg");
    const std::vector<char> secondPcm = oggdecPcm("b.ogg");
    expected.insert(expected.end(), secondPcm.begin(), secondPcm.end());
    ASSERT_EQ(file->getDecodedSize(), static_cast<int32_t>(expected.size()));
    EXPECT_EQ(memcmp(file->getData(), expected.data(), expected.size()), 0);
}

// What may follow a stream's last page: nothing, zeros, noise, a capture pattern with
// no page behind it, a capture pattern every 7 bytes, the first half of a page, a page
// whose checksum is right but whose version or header type no page has, false pages
// (headers 9 bytes apart that pass every test but the checksum, each claiming 32 KB).
// The stream ends after its last page whatever follows; a whole page appended (of this
// stream or another: a copy of the last page with another serial, the next link of a
// chain) belongs to it.
TEST_F(AudioFileTest, TheStreamEndsAfterItsLastCompletePage) {
    makeOgg("song.ogg", 44100, 2, "2 sine 440");
    const std::vector<char> song = readBytes("song.ogg");
    const size_t last = lastPageStart(song);
    ASSERT_NE(last, std::string::npos);
    const size_t firstPageLength = std::string(song.begin(), song.end()).find("OggS", 4);
    const std::vector<char> firstPage(song.begin(), song.begin() + firstPageLength);
    std::vector<char> capture(300, 0);
    memcpy(capture.data(), "OggS", 4);
    std::vector<char> dense;
    while (dense.size() < 65536) {
        dense.insert(dense.end(), {'O', 'g', 'g', 'S', '\xff', '\xff', '\xff'});
    }
    std::vector<char> falsePages;
    while (falsePages.size() < 65536) {
        falsePages.insert(falsePages.end(), {'O', 'g', 'g', 'S', '\0', '\0', '\xff', '\xff', '\xff'});
    }
    const std::vector<char> otherSerial = lastPageWithSerial(song, 0x12345678);
    const std::vector<char> otherSerials = joined(joined(otherSerial, lastPageWithSerial(song, 7)), otherSerial);
    makeOgg("link.ogg", 44100, 2, "1 sine 880");
    const std::vector<char> link = readBytes("link.ogg");
    const struct {
        const char *what;
        std::vector<char> tail;
        size_t pageBytes;  // of the tail, up to the end of its last page
    } cases[] = {
        {"nothing", {}, 0},
        {"zeros", std::vector<char>(size_t{3} << 20, 0), 0},
        {"noise", noise(300000), 0},
        {"a capture pattern", capture, 0},
        {"half of the last page", std::vector<char>(song.begin() + last, song.begin() + (last + song.size()) / 2), 0},
        {"the first page", std::vector<char>(song.begin(), song.begin() + firstPageLength), firstPageLength},
        {"the first page and zeros", joined(firstPage, std::vector<char>(100000, 0)), firstPageLength},
        {"capture patterns", dense, 0},
        {"capture patterns and the first page", joined(dense, firstPage), dense.size() + firstPageLength},
        {"the first page as version 1", withFirstPageHeaderByte(firstPage, 4, 1), 0},
        {"the first page with header type 0x0a", withFirstPageHeaderByte(firstPage, 5, 0x0a), 0},
        {"false pages", falsePages, 0},
        {"false pages and the first page", joined(falsePages, firstPage), falsePages.size() + firstPageLength},
        {"copies of the last page with other serials", otherSerials, otherSerials.size()},
        {"zeros and a copy of the last page with another serial", joined(std::vector<char>(100000, 0), otherSerial),
         100000 + otherSerial.size()},
        {"false pages and a copy of the last page with another serial", joined(falsePages, otherSerial),
         falsePages.size() + otherSerial.size()},
        {"the last page with another serial and its old checksum", lastPageWithSerial(song, 0x12345678, false), 0},
        {"a second link", link, link.size()},
        {"a second link and false pages", joined(link, falsePages), link.size()},
    };
    for (const auto &entry : cases) {
        const std::vector<char> bytes = joined(song, entry.tail);
        EXPECT_EQ(oggStreamEnd(bytes.data(), bytes.size()), song.size() + entry.pageBytes) << entry.what;
    }
    // Bytes whose first capture pattern starts no page tell no serial: pages of every
    // stream are taken as pages of another.
    const std::vector<char> unknownSerial = joined(joined(capture, song), falsePages);
    EXPECT_EQ(oggStreamEnd(unknownSerial.data(), unknownSerial.size()), capture.size() + song.size());
    const std::vector<char> pageless = noise(100000);
    EXPECT_EQ(oggStreamEnd(pageless.data(), pageless.size()), pageless.size());
    EXPECT_EQ(oggStreamEnd(song.data(), 0), 0u);
}

// A song and the same song followed by megabytes of other bytes (zeros, noise, part of
// a page, capture patterns, false pages) decode alike, in one pass and in shares on
// several threads.
TEST_F(AudioFileTest, BytesAfterTheLastPageChangeNothingDecoded) {
    const char *const synths[] = {"2 sine 440", "41.3 sine 100-4000 sine 300-6000 remix 1 2 tremolo 3 60"};
    for (int i = 0; i < 2; i++) {
        const std::string plain = "plain" + std::to_string(i) + ".ogg";
        const std::string tailed = "tailed" + std::to_string(i) + ".ogg";
        makeOgg(plain, 44100, 2, synths[i]);
        const std::vector<char> song = readBytes(plain);
        const size_t last = lastPageStart(song);
        std::vector<char> tail(size_t{8} << 20, 0);
        tail = joined(joined(tail, noise(65536)), std::vector<char>(song.begin() + last, song.end() - 10));
        // A capture pattern every 7 bytes, which no page starts at, for a megabyte.
        for (size_t end = tail.size() + (size_t{1} << 20); tail.size() < end;) {
            tail.insert(tail.end(), {'O', 'g', 'g', 'S', '\xff', '\xff', '\xff'});
        }
        // A header every 9 bytes that passes every test but the checksum, each claiming
        // a page of about 32 KB, for a megabyte.
        for (size_t end = tail.size() + (size_t{1} << 20); tail.size() < end;) {
            tail.insert(tail.end(), {'O', 'g', 'g', 'S', '\0', '\0', '\xff', '\xff', '\xff'});
        }
        writeBytes(tailed, joined(song, tail));

        AudioFile *expected = loaded(plain);
        AudioFile *file = loaded(tailed);
        ASSERT_NE(expected, nullptr);
        ASSERT_NE(file, nullptr);
        ASSERT_GT(expected->getDecodedSize(), 0);
        ASSERT_EQ(file->getDecodedSize(), expected->getDecodedSize()) << synths[i];
        EXPECT_EQ(memcmp(file->getData(), expected->getData(), static_cast<size_t>(expected->getDecodedSize())), 0);
        EXPECT_EQ(file->getLength(), expected->getLength());
        EXPECT_EQ(file->getChannels(), 2);
        EXPECT_EQ(file->getSampleRate(), 44100.0);
    }
}

// Links that end in valid empty pages with no position (granule -1) after their last
// samples: a two-second song padded with 10,000 of them, a chain whose two links end in
// them, and a chain whose first link does. libvorbisfile's seek to the first sample
// fails on the first two and starts in the second link on the last. Each decodes whole,
// as oggdec decodes its links alone, and says nothing.
TEST_F(AudioFileTest, LinksPaddedWithEmptyPagesDecodeWhole) {
    makeOgg("a.ogg", 44100, 2, "2 sine 440");
    makeOgg("b.ogg", 44100, 2, "1 sine 880");
    const std::vector<char> a = readBytes("a.ogg");
    const std::vector<char> b = readBytes("b.ogg");
    const std::vector<char> pcmA = oggdecPcm("a.ogg");
    const std::vector<char> pcmAB = joined(pcmA, oggdecPcm("b.ogg"));
    const struct {
        const char *name;
        std::vector<char> bytes;
        const std::vector<char> &pcm;
    } cases[] = {
        {"padded.ogg", joined(a, emptyPagesAfter(a, 10000)), pcmA},
        {"padded-links.ogg", joined(joined(joined(a, emptyPagesAfter(a, 100)), b), emptyPagesAfter(b, 10000)), pcmAB},
        {"padded-first-link.ogg", joined(joined(a, emptyPagesAfter(a, 10000)), b), pcmAB},
    };
    for (const auto &c : cases) {
        writeBytes(c.name, c.bytes);
        AudioFile *file = nullptr;
        const std::string log = captureLog([&] { file = loaded(c.name); });
        ASSERT_NE(file, nullptr) << c.name;
        EXPECT_EQ(log, "") << c.name;
        EXPECT_DOUBLE_EQ(file->getLength(), static_cast<double>(c.pcm.size()) / (4 * 44100)) << c.name;
        EXPECT_EQ(file->getDecodedSize(), static_cast<int32_t>(c.pcm.size())) << c.name;
        if (file->getDecodedSize() == static_cast<int32_t>(c.pcm.size())) {
            EXPECT_EQ(memcmp(file->getData(), c.pcm.data(), c.pcm.size()), 0) << c.name;
        }
    }
    EXPECT_EQ(pcmA.size(), size_t{4 * 88200});
}

TEST_F(AudioFileTest, AChainThatChangesItsRateIsRefused) {
    makeOgg("a.ogg", 44100, 2, "1 sine 440");
    makeOgg("b.ogg", 22050, 2, "1 sine 440");
    std::vector<char> chain = readBytes("a.ogg");
    const std::vector<char> second = readBytes("b.ogg");
    chain.insert(chain.end(), second.begin(), second.end());
    writeBytes("chain.ogg", chain);

    AudioFile *file = MemoryManager<AudioFile>::getInstance().getResource("chain.ogg", false);
    ASSERT_NE(file, nullptr);
    bool result = true;
    const std::string log = captureLog([&] { result = file->load(false); });
    EXPECT_FALSE(result);
    EXPECT_NE(log.find("Frequency (44100 -> 22050) has changed in the ogg"), std::string::npos) << log;
}

// What load says about files that are not whole Ogg Vorbis streams.
TEST_F(AudioFileTest, BadFilesAreRefusedWithTheirError) {
    makeOgg("good.ogg", 44100, 2, "10 sine 300-3000");
    const std::vector<char> good = readBytes("good.ogg");
    // Bytes changed inside a page in the middle: the page fails its checksum and is lost.
    std::vector<char> corruptMiddle = good;
    const size_t middlePage = std::string(good.begin(), good.end()).find("OggS", good.size() / 2);
    ASSERT_NE(middlePage, std::string::npos);
    for (size_t i = middlePage + 100; i < middlePage + 300; i++) {
        corruptMiddle[i] = static_cast<char>(corruptMiddle[i] ^ 0x5a);
    }
    ASSERT_TRUE(runCommand("sox -n -r 44100 -c 2 wave.wav synth 0.5 sine 1000"));

    struct Case {
        const char *name;
        std::vector<char> bytes;
        const char *error;
    };
    const Case cases[] = {
        {"empty.ogg", {}, "Could not load file. file:"},
        {"garbage.ogg", std::vector<char>(5000, 'x'), "Error opening ogg vorbis file, file is not recognized"},
        {"wave.ogg", readBytes("wave.wav"), "Error opening ogg vorbis file, file is not recognized"},
        {"header.ogg", std::vector<char>(good.begin(), good.begin() + 100), "Error opening ogg vorbis file, "},
        {"middle.ogg", corruptMiddle, "Could not decode ogg, interruption in data. errorCode: -3"},
    };
    for (const Case &c : cases) {
        writeBytes(c.name, c.bytes);
        AudioFile *file = MemoryManager<AudioFile>::getInstance().getResource(c.name, false);
        ASSERT_NE(file, nullptr) << c.name;
        bool result = true;
        const std::string log = captureLog([&] { result = file->load(false); });
        EXPECT_FALSE(result) << c.name;
        EXPECT_NE(log.find(c.error), std::string::npos) << c.name << ": " << log;
    }

    // A file cut short after its headers holds a shorter piece: it decodes to what
    // oggdec finds in it.
    writeBytes("truncated.ogg", std::vector<char>(good.begin(), good.begin() + good.size() / 2));
    AudioFile *truncated = loaded("truncated.ogg");
    ASSERT_NE(truncated, nullptr);
    const std::vector<char> expected = oggdecPcm("truncated.ogg");
    ASSERT_GT(expected.size(), 0u);
    ASSERT_EQ(truncated->getDecodedSize(), static_cast<int32_t>(expected.size()));
    EXPECT_EQ(memcmp(truncated->getData(), expected.data(), expected.size()), 0);
}

// Only a name ending in ".ogg", in any letter case, is an audio file: the same Ogg
// Vorbis bytes under another name are none.
TEST_F(AudioFileTest, OnlyAnOggNameInAnyCaseIsAnAudioFile) {
    makeOgg("tone.ogg", 44100, 2, "0.5 sine 440");
    const std::vector<char> bytes = readBytes("tone.ogg");
    const std::vector<char> expected = oggdecPcm("tone.ogg");
    for (const char *name : {"a.ogg", "b.OGG", "c.Ogg"}) {
        writeBytes(name, bytes);
        AudioFile *file = loaded(name);
        ASSERT_NE(file, nullptr) << name;
        ASSERT_EQ(file->getDecodedSize(), static_cast<int32_t>(expected.size())) << name;
        EXPECT_EQ(memcmp(file->getData(), expected.data(), expected.size()), 0) << name;
    }
    for (const char *name : {"a.oga", "c.wav", "plain", "d.ogg.bak"}) {
        writeBytes(name, bytes);
        EXPECT_EQ(MemoryManager<AudioFile>::getInstance().getResource(name, false), nullptr) << name;
        EXPECT_EQ(AudioFileOgg::notFoundReason(name), " (the file exists, but only .ogg files are played)") << name;
    }
    EXPECT_EQ(AudioFileOgg::notFoundReason("missing.oga"), "");
}

// Nine kilobytes whose last page claims 2^29 - 1 frames (hours): the file holds what
// decodes, its length is that, and no buffer of gigabytes is taken for the claim.
TEST_F(AudioFileTest, ALengthTheBytesDoNotHoldIsNotBelieved) {
    makeOgg("short.ogg", 44100, 2, "2 sine 440");
    writeBytes("claims.ogg", withLastGranule(readBytes("short.ogg"), (int64_t{1} << 29) - 1));
    const std::vector<char> expected = oggdecPcm("claims.ogg");
    ASSERT_GT(expected.size(), 0u);
    AudioFile *file = nullptr;
    const std::string log = captureLog([&] { file = loaded("claims.ogg"); });
    ASSERT_NE(file, nullptr);
    EXPECT_NE(log.find("The stream claims 12173.94 s but holds 2.01 s, which is what plays."), std::string::npos)
        << log;
    ASSERT_EQ(file->getDecodedSize(), static_cast<int32_t>(expected.size()));
    EXPECT_EQ(file->getDataSize(), file->getDecodedSize());
    EXPECT_EQ(memcmp(file->getData(), expected.data(), expected.size()), 0);
    EXPECT_NEAR(file->getLength(), static_cast<double>(expected.size()) / (4 * 44100), 1e-6);
    EXPECT_LT(file->getPcm()->getCapacity(), size_t{16} << 20);
}

TEST_F(AudioFileTest, HistogramSummarisesWindowsFromTheStart) {
    makeOgg("second.ogg", 44100, 2, "1 sine 1000");
    AudioFile *file = loaded("second.ogg");
    ASSERT_NE(file, nullptr);
    std::vector<float> histogram(1000, 7.0f);
    float minimum = 1.0f;
    float maximum = -1.0f;
    file->calculateHistogram(histogram.data(), 1000, minimum, maximum);
    // Every 2 ms window holds two periods of the sine: a positive and a negative mean.
    for (size_t i = 0; i < histogram.size(); i += 2) {
        EXPECT_GT(histogram[i], 0.0f) << i;
        EXPECT_LT(histogram[i + 1], 0.0f) << i;
    }
    EXPECT_LT(minimum, 0.0f);
    EXPECT_GT(maximum, 0.0f);
    EXPECT_EQ(minimum, *std::min_element(histogram.begin(), histogram.end()));
    EXPECT_EQ(maximum, *std::max_element(histogram.begin(), histogram.end()));

    std::vector<float> tooLarge(static_cast<size_t>(file->getDecodedSize() / 2), 7.0f);
    const std::string log = captureLog([&] {
        file->calculateHistogram(tooLarge.data(), static_cast<uint32_t>(tooLarge.size()), minimum, maximum);
    });
    EXPECT_NE(log.find("Too many histogram values requested"), std::string::npos) << log;
    EXPECT_TRUE(std::all_of(tooLarge.begin(), tooLarge.end(), [](float v) { return v == 0.0f; }));
}

}  // namespace
