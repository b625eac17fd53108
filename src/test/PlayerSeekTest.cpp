// Seeks in tool mode: from the sync editor and the seek keys, playing and paused, with a
// real song and its spectrum; the frame after a seek shows its own row's track values,
// and a paused frame's idle sleep gives way to news.
#include "audio/Spectrum.h"
#include "support/AudioTestSupport.h"
#include "support/BuildPaths.h"
#include "support/PlayerTestSupport.h"
#include "support/SyncEditorPeer.h"

#include "sync/SyncRocket.h"

#include <SDL.h>
#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <thread>

namespace {

const char *const TRACK_DEMO = R"(
Demo.prototype.init = function() {
    this.linear = syncEditorGetTrack('linear');
    this.step = syncEditorGetTrack('step');
    drawn = 0;
};
Demo.prototype.postInit = function() {};
Demo.prototype.run = function() {
    drawn++;
    linear = syncEditorGetTrackCurrentValue(this.linear.ptr);
    step = syncEditorGetTrackCurrentValue(this.step.ptr);
};
Demo.prototype.deinit = function() {};
)";

class PlayerSeekTest : public PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        GuiSettings::getInstance().tool = true;
        LoggerSettings::getInstance().showMessageBox = false;
        mkdir((scratch->path() + "/sync").c_str(), 0755);
    }

    void connectTo(const SyncEditorPeer &peer) {
        GuiSettings &gui = GuiSettings::getInstance();
        gui.gnuRocketHost = "127.0.0.1";
        gui.gnuRocketPort = peer.port();
    }

    int drawn() { return std::stoi(scriptValue("drawn")); }
};

// With the spectrum on and the song playing, a seek with no spectrum recorded for its
// time warns (and tool mode pauses on the warning) while the audio is held: every seek,
// from the editor or the keys, forward, back or past the end, playing or paused, is
// followed by frames.
TEST_F(PlayerSeekTest, EverySeekWithTheSpectrumOnIsFollowedByFrames) {
    makeOgg(scratch->path() + "/music.ogg", 44100, 2, "6 sine 110:880");
    SyncEditorPeer peer;
    connectTo(peer);
    peer.expectClient();
    TinyProject project;
    project.length = -1.0;
    project.demo = TRACK_DEMO;
    project.settings["song"] = "music.ogg";
    project.settings["fft"] = {{"enable", true}};
    project.settings["beatsPerMinute"] = 120;
    project.settings["rowsPerBeat"] = 8;
    startPlayer(project);
    ASSERT_TRUE(peer.waitClient());
    int socket = SyncRocket::getInstance().getDevice()->socket;

    player().processFrame();
    ASSERT_EQ(drawn(), 1);
    // The song plays until the spectrum has a history to seek in.
    for (int i = 0; i < 20000 && getFftHistorySize() < 8; i++) {
        player().processFrame();
    }
    ASSERT_GE(getFftHistorySize(), 8u);

    struct Seek {
        const char *what;
        Bytes editor;      // sent by the editor, or
        SDL_Keycode key;   // a seek key
    };
    const Seek seeks[] = {
        {"editor: one row forward", SyncEditorPeer::setRow(static_cast<int32_t>(SyncRocket::getInstance().getRow()) + 1), 0},
        {"editor: four rows forward", SyncEditorPeer::setRow(static_cast<int32_t>(SyncRocket::getInstance().getRow()) + 5), 0},
        {"editor: forward then back", SyncEditorPeer::setRow(60) + SyncEditorPeer::setRow(2), 0},
        {"key: a second forward", {}, SDLK_2},
        {"key: a second back", {}, SDLK_1},
        {"key: ten seconds forward", {}, SDLK_PAGEUP},
        {"editor: past the end", SyncEditorPeer::setRow(100000), 0},
        {"editor: back from past the end", SyncEditorPeer::setRow(8), 0},
        {"key: ten seconds back", {}, SDLK_PAGEDOWN},
        {"key: to the start", {}, SDLK_HOME},
    };
    for (bool paused : {false, true}) {
        for (const Seek &seek : seeks) {
            std::string what = std::string(seek.what) + (paused ? ", paused" : ", playing");
            player().getTimer().pause(paused);
            const int before = drawn();
            if (seek.key != 0) {
                pushShortcut(seek.key);
            } else {
                peer.send(seek.editor);
                ASSERT_TRUE(waitForIncoming(socket, seek.editor.size())) << what;
            }
            player().processFrame();
            player().processFrame();
            EXPECT_GT(drawn(), before) << what;
        }
    }
    player().getTimer().pause(false);
    const int before = drawn();
    for (int i = 0; i < 3; i++) {
        player().processFrame();
    }
    EXPECT_EQ(drawn(), before + 3);
}

// Paused, each seek key draws one frame at its new time, with the values that GNU
// Rocket's own library gives for that row (its files, 40 rows a second).
TEST_F(PlayerSeekTest, APausedSeekKeyShowsTheTrackValuesOfItsNewRow) {
    for (const char *name : {"sync_linear.track", "sync_step.track"}) {
        writeTextFile(scratch->path() + "/sync/" + name,
                      readTextFile(std::string(engineSourceDir) + "/src/test/sync/fixtures/" + name));
    }
    TinyProject project;
    project.length = 100.0;
    project.demo = TRACK_DEMO;
    project.settings["beatsPerMinute"] = 300;
    project.settings["rowsPerBeat"] = 8;
    // No editor answers: the tracks play from their files.
    GuiSettings::getInstance().gnuRocketHost = "127.0.0.1";
    GuiSettings::getInstance().gnuRocketPort = 1;
    startPlayer(project);
    player().processFrame();
    player().getTimer().pause(true);
    player().getTimer().setTime(0.0);
    player().processFrame();

    struct Step {
        SDL_Keycode key;
        double row;
        double linear;
        double step;
    };
    const Step steps[] = {
        {SDLK_2, 40, -5.0 + 8.5 * 15.0 / 35.0, 0.125},
        {SDLK_2, 80, 3.5 + 96.5 * 20.0 / 140.0, 0.125},
        {SDLK_1, 40, -5.0 + 8.5 * 15.0 / 35.0, 0.125},
        {SDLK_HOME, 0, 0.0, 1.5},
        {SDLK_PAGEUP, 400, 100.0, 0.125},
        {SDLK_PAGEDOWN, 0, 0.0, 1.5},
    };
    for (const Step &step : steps) {
        std::string what = "to row " + std::to_string(step.row);
        const int before = drawn();
        pushShortcut(step.key);
        player().processFrame();
        EXPECT_EQ(drawn(), before + 1) << what;
        EXPECT_DOUBLE_EQ(SyncRocket::getInstance().getRow(), step.row) << what;
        EXPECT_NEAR(std::stod(scriptValue("linear")), step.linear, 1e-12) << what;
        EXPECT_EQ(std::stod(scriptValue("step")), step.step) << what;
        // Nothing new: nothing drawn.
        player().processFrame();
        EXPECT_EQ(drawn(), before + 1) << what;
    }
}

// A seek key landing exactly on the demo's length reaches its end as playing there does:
// the program ends, or, with a sync editor connected, the demo waits there paused. A
// seek past the end lands 0.1 s before it and the demo goes on. The clock stands still
// (paused), so only the seek can bring the end.
struct SeekToEndCase {
    const char *name;
    double from;
    SDL_Keycode key;
    double landsAt;
    bool editorConnected;
    bool ends;
};

void PrintTo(const SeekToEndCase &c, std::ostream *out) {
    *out << c.name;
}

class SeekToEndTest : public PlayerSeekTest, public ::testing::WithParamInterface<SeekToEndCase> {};

TEST_P(SeekToEndTest, ASeekLandingOnTheLengthEndsTheDemo) {
    const SeekToEndCase &c = GetParam();
    LoggerSettings::getInstance().logLevel = LOG_LEVEL_DEBUG;
    std::unique_ptr<SyncEditorPeer> peer;
    if (c.editorConnected) {
        peer = std::make_unique<SyncEditorPeer>();
        connectTo(*peer);
        peer->expectClient();
    }
    TinyProject project;
    project.length = 20.0;
    startPlayer(project);
    if (peer) {
        ASSERT_TRUE(peer->waitClient());
    }
    Timer &timer = player().getTimer();
    player().processFrame();
    timer.pause(true);
    timer.setTime(c.from);
    player().processFrame();

    pushShortcut(c.key);
    bool endedByItself = false;
    const std::string log = captureStandardOutput([&] { endedByItself = runDemo(c.ends ? 60000 : 1000); });
    EXPECT_NEAR(timer.getTimeInSeconds(), c.landsAt, 1e-9);
    EXPECT_EQ(endedByItself, c.ends);
    EXPECT_EQ(log.find("Demo finished.") != std::string::npos, c.ends) << log;
    EXPECT_TRUE(timer.isPaused());
}

INSTANTIATE_TEST_SUITE_P(
    Keys, SeekToEndTest,
    ::testing::Values(SeekToEndCase{"PageUpFromTenInTwentyEnds", 10.0, SDLK_PAGEUP, 20.0, false, true},
                      SeekToEndCase{"TwoFromNineteenEnds", 19.0, SDLK_2, 20.0, false, true},
                      SeekToEndCase{"PageUpPastTheEndGoesOn", 15.0, SDLK_PAGEUP, 19.9, false, false},
                      SeekToEndCase{"OntoTheEndWithTheSyncEditorWaitsThere", 10.0, SDLK_PAGEUP, 20.0, true, false}),
    [](const ::testing::TestParamInfo<SeekToEndCase> &info) { return info.param.name; });

// The idle sleep of a paused frame ends as soon as there is something to show: a redraw
// already forced, a key press waiting, or a command from the editor arriving during it.
TEST_F(PlayerSeekTest, ThePausedSleepEndsOnNews) {
    SyncEditorPeer peer;
    connectTo(peer);
    peer.expectClient();
    startPlayer();
    ASSERT_TRUE(peer.waitClient());
    player().processFrame();
    player().getTimer().pause(true);
    player().processFrame();
    player().processFrame();
    ASSERT_FALSE(player().isRedrawForced());

    using Clock = std::chrono::steady_clock;
    auto secondsOf = [](Clock::duration d) { return std::chrono::duration<double>(d).count(); };
    // Each sleep asked for is a minute: returning at all shows that the news ended it.
    constexpr uint64_t MINUTE_MS = 60000;

    pushKeyDown(SDLK_a);
    Clock::time_point start = Clock::now();
    player().sleepWhilePaused(MINUTE_MS);
    EXPECT_LT(secondsOf(Clock::now() - start), 30.0) << "a key press";
    player().processFrame();

    std::thread editor([&peer] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        peer.send(SyncEditorPeer::setRow(3));
    });
    start = Clock::now();
    player().sleepWhilePaused(MINUTE_MS);
    EXPECT_LT(secondsOf(Clock::now() - start), 30.0) << "an editor command";
    editor.join();
    player().processFrame();
    EXPECT_EQ(SyncRocket::getInstance().getRow(), 3.0);

    player().forceRedraw();
    start = Clock::now();
    player().sleepWhilePaused(MINUTE_MS);
    EXPECT_LT(secondsOf(Clock::now() - start), 30.0) << "a forced redraw";
    player().processFrame();

    // Without news it sleeps as long as asked.
    ASSERT_FALSE(player().isRedrawForced());
    start = Clock::now();
    player().sleepWhilePaused(40);
    EXPECT_GE(secondsOf(Clock::now() - start), 0.039);
}

}  // namespace
