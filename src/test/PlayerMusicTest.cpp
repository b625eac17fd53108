// The player with music: the song starts at the first frame, gives the demo its length
// and drives the clock; the spectrum texture exists from the demo's load on.
#include "audio/AudioFileOgg.h"
#include "audio/AudioSdl.h"
#include "audio/Spectrum.h"
#include "graphics/TextureOpenGl.h"
#include "support/PlayerTestSupport.h"
#include "support/AudioTestSupport.h"

namespace {

class PlayerMusicTest : public PlayerTest {};

TEST_F(PlayerMusicTest, TheSongPlaysFromTheFirstFrameAndSetsTheLength) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    makeOgg(scratch->path() + "/music.ogg", 44100, 2, "2 sine 440");
    TinyProject project;
    project.length = -1.0;
    project.settings["song"] = "music.ogg";
    AudioSettings::getInstance().timeSource = true;
    startPlayer(project);
    EXPECT_EQ(getFftTexture(), nullptr);

    player().scheduleLoad();
    player().processFrame();
    AudioFile *music = AudioSdl::getInstance().getAudioFile();
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(music->getFilePath(), scratch->path() + "/music.ogg");
    EXPECT_NEAR(DemoSettings::getInstance().length, 2.0, 0.01);
    EXPECT_NE(getFftTexture(), nullptr);

    // The clock reads the music's position: once the device has played, the clock lies
    // between two reads of the position, however slowly the machine runs.
    AudioSdl &audio = AudioSdl::getInstance();
    for (int i = 0; i < 6000 && audio.getPosition() <= 0.0; i++) {
        SystemTime::sleepInMilliseconds(5);
    }
    const double before = audio.getPosition();
    player().getTimer().update();
    const double after = audio.getPosition();
    EXPECT_GT(player().getTimer().getTimeInMilliseconds(), 0u);
    EXPECT_GE(player().getTimer().getTimeInMilliseconds(), static_cast<uint64_t>(before * 1000.0));
    EXPECT_LE(player().getTimer().getTimeInMilliseconds(), static_cast<uint64_t>(after * 1000.0) + 1);
}

// Scripts reach the spectrum as the image "fft0", the device list and the audio output.
TEST_F(PlayerMusicTest, ScriptsSeeTheSpectrumTheDevicesAndTheMusic) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    makeOgg(scratch->path() + "/music.ogg", 44100, 2, "2 sine 440");
    TinyProject project;
    project.settings["song"] = "music.ogg";
    startPlayer(project);
    player().scheduleLoad();
    player().processFrame();

    const TextureOpenGl *spectrum = dynamic_cast<const TextureOpenGl *>(getFftTexture());
    ASSERT_NE(spectrum, nullptr);
    EXPECT_EQ(scriptValue("var fft = imageLoadImage('fft0'); [fft.id, fft.width, fft.height].join()"),
              std::to_string(spectrum->getId()) + ",64,36");

    std::string devices;
    for (const std::string &device : AudioSdl::getInstance().getAudioDevices()) {
        devices += (devices.empty() ? "" : ",") + device;
    }
    EXPECT_FALSE(devices.empty());
    EXPECT_EQ(scriptValue("getAudioDevices().join()"), devices);

    EXPECT_EQ(scriptValue("audioStop(); 'stopped'"), "stopped");
    EXPECT_EQ(AudioSdl::getInstance().getAudioFile(), nullptr);
    EXPECT_EQ(scriptValue("audioPlay('music.ogg'); 'playing'"), "playing");
    EXPECT_NE(AudioSdl::getInstance().getAudioFile(), nullptr);
}

// The program itself, as a child process: a song that is not there is FATAL.
TEST(PlayerMusicProgramTest, AMissingSongEndsTheProgram) {
    ScratchDirectory scratch;
    TinyProject project;
    project.settings["song"] = "missing.ogg";
    writeTinyProject(scratch.path(), project);
    writeTextFile("settings.json", R"({"logger": {"showMessageBox": false}})");
    const ProcessResult result =
        runEngine({"--log-file=", "--resolution=64x36", "--fullscreen=false", "--vertical-sync=false",
                   "--project-path=" + scratch.path()});
    EXPECT_EQ(result.status, 1) << result.out;
    EXPECT_NE(result.out.find("FATAL:\nFile not found: 'missing.ogg'"), std::string::npos) << result.out;
}

}  // namespace
