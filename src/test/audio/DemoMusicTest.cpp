// The demo's song at the first frame: an ".ogg" file in any letter case; a song that is missing or does not decode ends the program with a message
// that says which and names the setting; rates a device cannot play are refused.
#include "audio/AudioFileOgg.h"
#include "audio/AudioSdl.h"
#include "audio/DemoMusic.h"
#include "support/AudioTestSupport.h"
#include "time/Timer.h"

#include <filesystem>

namespace {

class DemoMusicTest : public AudioTest {
protected:
    void SetUp() override {
        AudioTest::SetUp();
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        ASSERT_TRUE(AudioSdl::getInstance().init());
    }

    static void startSong(const std::string &song) {
        DemoSettings::getInstance().song = song;
        Timer timer;
        loadDemoMusic(AudioSdl::getInstance());
        startDemoMusic(AudioSdl::getInstance(), timer);
    }
};

TEST_F(DemoMusicTest, ASongPlaysUnderAnOggNameInAnyCase) {
    makeOgg("theme.ogg", 44100, 2, "0.5 sine 440");
    for (const char *name : {"SONG.OGG", "Other.Ogg"}) {
        std::filesystem::copy_file("theme.ogg", name);
        startSong(name);
        AudioFile *music = AudioSdl::getInstance().getAudioFile();
        ASSERT_NE(music, nullptr) << name;
        EXPECT_EQ(music->getFilePath(), root + "/" + name);
        AudioSdl::getInstance().stop();
    }
}

TEST_F(DemoMusicTest, AMissingOrUndecodableSongIsFatalAndSaysWhich) {
    makeOgg("good.ogg", 44100, 2, "0.5 sine 440");
    const std::vector<char> good = readBytes("good.ogg");
    writeBytes("cut.ogg", std::vector<char>(good.begin(), good.begin() + 28));
    std::filesystem::copy_file("good.ogg", "theme.oga");
    ASSERT_TRUE(runCommand("sox -n -r 44100 -c 2 wave.wav synth 0.5 sine 1000"));
    std::filesystem::copy_file("wave.wav", "wave.ogg");
    std::filesystem::create_directory("folder.ogg");
    const std::pair<const char *, const char *> cases[] = {
        {"missing.ogg", "FATAL.*File not found: 'missing.ogg'. It is the \"song\" of script.json."},
        {"folder.ogg", "FATAL.*File not found: 'folder.ogg'. It is the \"song\" of script.json."},
        {"theme.oga", "FATAL.*File not found: 'theme.oga'. It is the \"song\" of script.json. \\(the file exists, "
                      "but only .ogg files are played\\)"},
        {"cut.ogg", "FATAL.*Could not load audio: 'cut.ogg' does not decode as Ogg Vorbis. It is the \"song\" of "
                    "script.json."},
        {"wave.ogg", "FATAL.*Could not load audio: 'wave.ogg' does not decode as Ogg Vorbis."},
    };
    for (const auto &[song, message] : cases) {
        EXPECT_EXIT((logToStandardError(), startSong(song)), ::testing::ExitedWithCode(1), message) << song;
    }
}

// A rate the device cannot play is refused: at 1 Hz the audio thread would sleep a
// second per buffer and hold the program's exit.
TEST_F(DemoMusicTest, SampleRatesADeviceCannotPlayAreRefused) {
    makeOgg("low.ogg", 8000, 1, "0.5 sine 440");
    makeOgg("high.ogg", 192000, 2, "0.5 sine 440");
    AudioFile *low = MemoryManager<AudioFile>::getInstance().getResource("low.ogg", false);
    AudioFile *high = MemoryManager<AudioFile>::getInstance().getResource("high.ogg", false);
    ASSERT_TRUE(low && high);
    EXPECT_TRUE(low->load(false));
    EXPECT_TRUE(high->load(false));

    // The identification header's rate, patched: 1 Hz and 192,001 Hz.
    const std::vector<char> bytes = readBytes("low.ogg");
    for (uint32_t rate : {1u, 192001u}) {
        const std::string name = "rate" + std::to_string(rate) + ".ogg";
        writeBytes(name, withVorbisRate(bytes, rate));
        AudioFile *file = MemoryManager<AudioFile>::getInstance().getResource(name, false);
        ASSERT_NE(file, nullptr);
        bool loaded = true;
        const std::string log = captureLog([&] { loaded = file->load(false); });
        EXPECT_FALSE(loaded) << rate;
        EXPECT_NE(log.find("Sample rate " + std::to_string(rate) + " Hz is not supported, it must be from 8000 to "
                           "192000 Hz"),
                  std::string::npos)
            << log;
    }
    EXPECT_EXIT((logToStandardError(), startSong("rate1.ogg")), ::testing::ExitedWithCode(1),
                "Sample rate 1 Hz is not supported.*FATAL.*'rate1.ogg' does not decode as Ogg Vorbis");
}

}  // namespace
