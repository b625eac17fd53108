// The song starts once the demo's first frame is on the screen: a first frame that takes
// long (shaders compile on first use, a loaded machine) neither lets the song run ahead
// of the picture nor makes the demo skip its opening.
#include "audio/AudioSdl.h"
#include "support/AudioTestSupport.h"
#include "support/PlayerTestSupport.h"

namespace {

class PlayerMusicStartTest : public PlayerTest {};

TEST_F(PlayerMusicStartTest, TheSongStartsWithTheFirstFrameShown) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    makeOgg(scratch->path() + "/music.ogg", 44100, 2, "3 sine 440");
    TinyProject project;
    project.length = -1.0;
    project.settings["song"] = "music.ogg";
    // Each pass notes the clock; the first one takes a second.
    project.demo = "var passes = [];\n"
                   "Demo.prototype.init = function() {};\n"
                   "Demo.prototype.postInit = function() {};\n"
                   "Demo.prototype.run = function() {\n"
                   "    passes.push(new Timer().getTimeInSeconds());\n"
                   "    if (passes.length == 1) { var end = Date.now() + 1000; while (Date.now() < end) {} }\n"
                   "};\n"
                   "Demo.prototype.deinit = function() {};\n";
    AudioSettings::getInstance().timeSource = true;
    // Small buffers: the clock follows the song in steps of one.
    AudioSettings::getInstance().samples = 512;
    startPlayer(project);

    player().scheduleLoad();
    player().processFrame();
    ASSERT_EQ(scriptValue("passes.length"), "1");
    EXPECT_LT(std::stod(scriptValue("passes[0]")), 0.05);
    // The song plays from the end of that frame on; the demo's length is the song's.
    EXPECT_NE(AudioSdl::getInstance().getAudioFile(), nullptr);
    EXPECT_NEAR(DemoSettings::getInstance().length, 3.0, 0.01);

    // The next frame follows the first one closely in demo time, and so does the song:
    // the slow first frame is no part of either.
    player().processFrame();
    ASSERT_EQ(scriptValue("passes.length"), "2");
    EXPECT_LT(std::stod(scriptValue("passes[1]")), 0.5);
    EXPECT_LT(AudioSdl::getInstance().getPosition(), 0.5);
}

}  // namespace
