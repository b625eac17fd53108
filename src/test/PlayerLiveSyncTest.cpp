// The player driven by a sync editor the way the GNU Rocket editor drives it: paused
// and at row 0 from the moment it connects, then keys, cursor moves and play. Each
// command is shown in the frame it arrives in, at the editor's row; the first frame
// starts on the row the editor greets with; every pause leaves the editor's cursor on
// the row the demo shows; and demo settings a script reads reach the frame counter, the
// clock and the sync.
#include "support/AudioTestSupport.h"
#include "support/BuildPaths.h"
#include "support/PlayerTestSupport.h"
#include "support/SyncEditorPeer.h"

#include "sync/SyncRocket.h"

#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <cstring>

#include <fstream>
#include <sstream>

namespace {

// One line of the recorded session: who sent it and its bytes.
struct SessionLine {
    std::string direction;
    Bytes bytes;
};

std::vector<SessionLine> readSession(const std::string &path) {
    std::vector<SessionLine> lines;
    std::ifstream file(path);
    std::string text;
    while (std::getline(file, text)) {
        std::istringstream fields(text);
        std::string time;
        SessionLine line;
        fields >> time >> line.direction;
        std::string hex;
        while (fields >> hex) {
            line.bytes.push_back(static_cast<uint8_t>(std::stoul(hex, nullptr, 16)));
        }
        lines.push_back(line);
    }
    return lines;
}

// Tool mode, with the sync editor sought at `peer`.
void useEditorInToolMode(const SyncEditorPeer &peer) {
    GuiSettings &gui = GuiSettings::getInstance();
    gui.tool = true;
    gui.gnuRocketHost = "127.0.0.1";
    gui.gnuRocketPort = peer.port();
}

const char *const TWO_TRACK_DEMO = R"(
Demo.prototype.init = function() {
    this.alpha = syncEditorGetTrack('alpha');
    this.beta = syncEditorGetTrack('group:beta');
    drawn = 0;
};
Demo.prototype.postInit = function() {};
Demo.prototype.run = function() {
    drawn++;
    alpha = syncEditorGetTrackCurrentValue(this.alpha.ptr);
    beta = syncEditorGetTrackCurrentValue(this.beta.ptr);
};
Demo.prototype.deinit = function() {};
)";

double number(const std::string &text) {
    return std::stod(text);
}

TEST_F(PlayerTest, APausedDemoShowsEveryEditorCommandInTheFrameItArrivesAtTheEditorsRow) {
    std::vector<SessionLine> session =
        readSession(std::string(engineSourceDir) + "/src/test/sync/fixtures/editor-session-bytes.txt");
    auto firstLine = [&session](const std::string &direction, uint8_t firstByte) {
        for (const SessionLine &line : session) {
            if (line.direction == direction && !line.bytes.empty() && line.bytes[0] == firstByte) {
                return line.bytes;
            }
        }
        return Bytes();
    };
    // The editor's answer to the greeting: "hello, demo!", PAUSE 1 and SET_ROW 0.
    const Bytes connectReply = firstLine("editor->engine", 'h');
    ASSERT_EQ(connectReply.size(), 12u + 2u + 5u);
    // The engine's requests for "alpha" and "group:beta", and the editor's answer: their keys.
    const Bytes requests = firstLine("engine->editor", SYNC_GET_TRACK);
    ASSERT_GE(requests.size(), 25u);
    const Bytes keys = firstLine("editor->engine", SYNC_SET_KEY);
    ASSERT_EQ(keys.size(), 13u * 14u);

    SyncEditorPeer peer(std::string(connectReply.begin(), connectReply.end()));
    useEditorInToolMode(peer);
    mkdir((scratch->path() + "/sync").c_str(), 0755);
    TinyProject project;
    project.length = 100.0;
    project.demo = TWO_TRACK_DEMO;
    // A row is 62.5 ms: odd rows fall between whole milliseconds.
    project.settings = {{"beatsPerMinute", 120}, {"rowsPerBeat", 8}};
    peer.expectClient();
    startPlayer(project);
    ASSERT_TRUE(peer.waitClient());

    // The first frame loads the demo, which asks for its tracks, and shows it although
    // the editor paused it.
    player().processFrame();
    EXPECT_TRUE(player().getTimer().isPaused());
    EXPECT_EQ(scriptValue("drawn"), "1");
    EXPECT_EQ(peer.receive(25), Bytes(requests.begin(), requests.begin() + 25));

    int socket = SyncRocket::getInstance().getDevice()->socket;
    auto frameAfter = [&](const Bytes &commands) {
        peer.send(commands);
        ASSERT_TRUE(waitForIncoming(socket, commands.size()));
        player().processFrame();
    };
    struct Step {
        const char *what;
        Bytes commands;
        double alpha;
        double beta;
    };
    // alpha: 0 at row 0 (linear), 16 at 16 (step), 42 at 20 (step), -3.5 at 32 (smooth),
    // 100 at 64 (ramp), 7 at 96. group:beta: 1, 2, 3, 4, 6, 8, 10 at rows 0, 1, 2, 3, 5,
    // 7, 9 (step); the 9 the editor sent first for row 0 was replaced at once.
    const double t = 1.0 / 32.0;
    const Step steps[] = {
        {"the keys", keys, 0.0, 1.0},
        {"a cursor move", SyncEditorPeer::setRow(5), 5.0, 6.0},
        {"a key changed", SyncEditorPeer::setKey(1, 5, 60.0f, KEY_STEP), 5.0, 60.0},
        {"a key deleted", SyncEditorPeer::deleteKey(1, 5), 5.0, 4.0},
        {"a key set", SyncEditorPeer::setKey(1, 4, 5.0f, KEY_STEP), 5.0, 5.0},
        {"a cursor move between keys", SyncEditorPeer::setRow(33), -3.5 + 103.5 * t * t * (3.0 - 2.0 * t), 10.0},
    };
    int drawn = 1;
    for (const Step &step : steps) {
        frameAfter(step.commands);
        EXPECT_EQ(scriptValue("drawn"), std::to_string(++drawn)) << step.what;
        EXPECT_DOUBLE_EQ(number(scriptValue("alpha")), step.alpha) << step.what;
        EXPECT_DOUBLE_EQ(number(scriptValue("beta")), step.beta) << step.what;
        // A paused frame without news draws nothing.
        player().processFrame();
        EXPECT_EQ(scriptValue("drawn"), std::to_string(drawn)) << step.what;
    }

    // Played on from row 33, the first row the editor hears back is 33.
    frameAfter(SyncEditorPeer::pause(false));
    EXPECT_EQ(peer.receive(5), SyncEditorPeer::setRow(33));
}

TEST_F(PlayerTest, DemoSettingsAScriptLoadsReachTheFrameCounterTheClockAndTheSync) {
    startPlayer();
    std::string result = scriptValue("settingsDemoLoadDemoSettingsFromString("
                                     "'{\"beatsPerMinute\": 90, \"targetFps\": 30, \"rowsPerBeat\": 4}')");
    EXPECT_EQ(result.find("<error"), std::string::npos) << result;
    EXPECT_EQ(scriptValue("timerGetBeatsPerMinute()"), "90");
    EXPECT_EQ(player().getTimer().getBeatsPerMinute(), 90.0);
    EXPECT_EQ(player().getFps().getTargetFps(), 30.0);
    EXPECT_EQ(SyncRocket::getInstance().getRowsPerBeat(), 4.0);
}


// Where the demo's first frame starts, in tool mode: on the row a sync editor greets
// with, whether it pauses the demo or lets it play, and over the start position; with
// no editor answering, at the start position. A row is 10 s here (6 beats a minute, one
// row a beat), so the clock stays on a row for the whole test. The track "alpha" steps
// to each key's row number at rows 0, 12, 13, 35 and 36: its value is the whole row.
struct FirstRowCase {
    const char *name;
    bool editor;
    bool pausedByEditor;
    double startPosition;
    int row;
};

class FirstRowTest : public PlayerTest, public ::testing::WithParamInterface<FirstRowCase> {};

TEST_P(FirstRowTest, TheFirstFrameStartsOnTheEditorsRowElseAtTheStartPosition) {
    const FirstRowCase &c = GetParam();
    const int keyRows[] = {0, 12, 13, 35, 36};
    std::string file;
    auto putLittleEndian = [&file](uint32_t value) {
        for (int shift = 0; shift < 32; shift += 8) {
            file.push_back(static_cast<char>(value >> shift));
        }
    };
    putLittleEndian(5);
    Bytes keys;
    for (int row : keyRows) {
        const float value = static_cast<float>(row);
        uint32_t bits = 0;
        std::memcpy(&bits, &value, sizeof(bits));
        putLittleEndian(static_cast<uint32_t>(row));
        putLittleEndian(bits);
        file.push_back(static_cast<char>(KEY_STEP));
        keys = keys + SyncEditorPeer::setKey(0, row, value, KEY_STEP);
    }
    mkdir((scratch->path() + "/sync").c_str(), 0755);
    writeTextFile(scratch->path() + "/sync/sync_alpha.track", file);

    // The editor's answer to the greeting: the GNU Rocket editor pauses the demo first.
    const Bytes greeting = c.pausedByEditor ? SyncEditorPeer::pause(true) + SyncEditorPeer::setRow(35)
                                            : SyncEditorPeer::setRow(35);
    const std::string hello = "hello, demo!";
    SyncEditorPeer peer(hello + std::string(greeting.begin(), greeting.end()));
    useEditorInToolMode(peer);
    GuiSettings::getInstance().startPosition = c.startPosition;
    if (c.editor) {
        peer.expectClient();
    } else {
        peer.stopListening();
    }
    TinyProject project;
    project.length = 1000.0;
    project.demo = R"(
Demo.prototype.init = function() { this.alpha = syncEditorGetTrack('alpha'); drawn = 0; };
Demo.prototype.postInit = function() {};
Demo.prototype.run = function() { drawn++; alpha = syncEditorGetTrackCurrentValue(this.alpha.ptr); };
Demo.prototype.deinit = function() {};
)";
    project.settings = {{"beatsPerMinute", 6}, {"rowsPerBeat", 1}};
    startPlayer(project);
    int socket = -1;
    if (c.editor) {
        ASSERT_TRUE(peer.waitClient());
        ASSERT_TRUE(SyncRocket::getInstance().isConnected());
        // A playing demo tells the editor its row at once; then the track the sync
        // directory names is asked for, and the editor sends its keys.
        if (!c.pausedByEditor) {
            EXPECT_EQ(peer.receive(5), SyncEditorPeer::setRow(35));
        }
        EXPECT_EQ(peer.receive(SyncEditorPeer::getTrack("alpha").size()), SyncEditorPeer::getTrack("alpha"));
        socket = SyncRocket::getInstance().getDevice()->socket;
        peer.send(keys);
        ASSERT_TRUE(waitForIncoming(socket, keys.size()));
    } else {
        ASSERT_FALSE(SyncRocket::getInstance().isConnected());
    }

    player().processFrame();
    EXPECT_EQ(scriptValue("drawn"), "1");
    EXPECT_EQ(scriptValue("alpha"), std::to_string(c.row));
    EXPECT_EQ(static_cast<int>(SyncRocket::getInstance().getRow()), c.row);
    if (!c.editor) {
        return;
    }
    // The editor is told the row the demo is on: a playing demo tells a cursor move back
    // (and nothing between), a paused one tells its row when played.
    const Bytes next = c.pausedByEditor ? SyncEditorPeer::pause(false) : SyncEditorPeer::setRow(40);
    peer.send(next);
    ASSERT_TRUE(waitForIncoming(socket, next.size()));
    player().processFrame();
    EXPECT_EQ(peer.receive(5), SyncEditorPeer::setRow(c.pausedByEditor ? 35 : 40));
}

INSTANTIATE_TEST_SUITE_P(
    Starts, FirstRowTest,
    ::testing::Values(FirstRowCase{"EditorPlaying", true, false, 0.0, 35},
                      FirstRowCase{"EditorPausedOverTheStartPosition", true, true, 125.0, 35},
                      FirstRowCase{"NoEditorStartPosition", false, false, 125.0, 12},
                      FirstRowCase{"NoEditorStart", false, false, 0.0, 0}),
    [](const ::testing::TestParamInfo<FirstRowCase> &info) { return info.param.name; });

// Every pause leaves the editor's cursor on the row the demo shows: the last row sent is
// the whole row of the last frame drawn, whoever paused it (the editor, Ctrl+3, or a
// warning in tool mode, which is also how a script stops the demo), with the clock on
// its own or following the music. A pause comes a little after the frame's clock was
// read (a warning here 30 ms into the frame's drawing), and the music's position stands
// still a little behind where it ran at: the paused demo still shows no row before the
// one it played to. At 174 beats a minute and 16 rows a beat a row
// lasts 21.6 ms. The track "row" is a straight line through the rows: its value is the
// row each frame was drawn at.
enum class PauseBy { EDITOR, SHORTCUT, WARNING };

struct PauseRowCase {
    const char *name;
    PauseBy by;
    bool music;
};

class PauseRowTest : public PlayerTest, public ::testing::WithParamInterface<PauseRowCase> {};

// The last SET_ROW in what the engine sent, or INT32_MIN when it sent none.
int32_t lastRowSent(const Bytes &sent) {
    auto bigEndian = [&sent](size_t at) {
        return static_cast<uint32_t>(sent[at]) << 24 | static_cast<uint32_t>(sent[at + 1]) << 16 |
               static_cast<uint32_t>(sent[at + 2]) << 8 | static_cast<uint32_t>(sent[at + 3]);
    };
    int32_t row = INT32_MIN;
    size_t at = 0;
    while (at + 5 <= sent.size()) {
        if (sent[at] == SYNC_GET_TRACK) {
            at += 5 + bigEndian(at + 1);
        } else if (sent[at] == SYNC_SET_ROW) {
            row = static_cast<int32_t>(bigEndian(at + 1));
            at += 5;
        } else {
            ADD_FAILURE() << "unexpected command " << static_cast<int>(sent[at]);
            break;
        }
    }
    return row;
}

TEST_P(PauseRowTest, TheLastRowSentIsTheRowOfTheLastFrameDrawn) {
    const PauseRowCase &c = GetParam();
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    LoggerSettings::getInstance().showMessageBox = false;
    SyncEditorPeer peer;
    useEditorInToolMode(peer);
    mkdir((scratch->path() + "/sync").c_str(), 0755);
    TinyProject project;
    project.length = 100.0;
    project.settings = {{"beatsPerMinute", 174}, {"rowsPerBeat", 16}};
    if (c.music) {
        makeOgg(scratch->path() + "/music.ogg", 44100, 2, "20 sine 440");
        project.settings["song"] = "music.ogg";
        AudioSettings::getInstance().timeSource = true;
    }
    project.demo = R"(
var shownRow = -1, warnAfterMs = 0, warnings = 0;
Demo.prototype.init = function() { this.row = syncEditorGetTrack('row'); };
Demo.prototype.postInit = function() {};
Demo.prototype.run = function() {
    shownRow = syncEditorGetTrackCurrentValue(this.row.ptr);
    if (warnAfterMs > 0) {
        var end = Date.now() + warnAfterMs;
        while (Date.now() < end) {}
        warnAfterMs = 0;
        // Each one its own: the logger passes over a message that repeats.
        loggerWarning('Stopped to look, ' + ++warnings);
    }
};
Demo.prototype.deinit = function() {};
)";
    peer.expectClient();
    startPlayer(project);
    ASSERT_TRUE(peer.waitClient());
    player().processFrame();
    const int socket = SyncRocket::getInstance().getDevice()->socket;
    const Bytes keys = SyncEditorPeer::setKey(0, 0, 0.0f, KEY_LINEAR) +
                       SyncEditorPeer::setKey(0, 1 << 20, static_cast<float>(1 << 20), KEY_LINEAR);
    peer.send(keys);
    ASSERT_TRUE(waitForIncoming(socket, keys.size()));

    Bytes sent;
    for (int round = 0; round < 4; round++) {
        SCOPED_TRACE("pause " + std::to_string(round + 1));
        // Played for a while, each time stopping at another point of a row.
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(200 + 37 * round);
        while (std::chrono::steady_clock::now() < until) {
            player().processFrame();
        }
        ASSERT_FALSE(player().getTimer().isPaused());
        const double playedTo = std::stod(scriptValue("shownRow"));
        switch (c.by) {
        case PauseBy::EDITOR:
            peer.send(SyncEditorPeer::pause(true));
            ASSERT_TRUE(waitForIncoming(socket, 2));
            break;
        case PauseBy::SHORTCUT:
            pushShortcut(SDLK_3);
            break;
        case PauseBy::WARNING:
            scriptValue("warnAfterMs = 30");
            break;
        }
        for (int frame = 0; frame < 3; frame++) {
            player().processFrame();
        }
        ASSERT_TRUE(player().getTimer().isPaused());
        const double shown = std::stod(scriptValue("shownRow"));
        const Bytes arrived = peer.receiveAvailable();
        sent.insert(sent.end(), arrived.begin(), arrived.end());
        EXPECT_EQ(lastRowSent(sent), static_cast<int32_t>(std::floor(shown))) << "the demo shows row " << shown;
        // The paused demo shows no row before the one it played to.
        EXPECT_GE(shown, playedTo);

        if (c.by == PauseBy::EDITOR) {
            peer.send(SyncEditorPeer::pause(false));
            ASSERT_TRUE(waitForIncoming(socket, 2));
        } else {
            player().getTimer().pause(false);
        }
        player().processFrame();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Pauses, PauseRowTest,
    ::testing::Values(PauseRowCase{"Editor", PauseBy::EDITOR, false}, PauseRowCase{"CtrlThree", PauseBy::SHORTCUT, false},
                      PauseRowCase{"WarningInToolMode", PauseBy::WARNING, false},
                      PauseRowCase{"EditorWithMusic", PauseBy::EDITOR, true},
                      PauseRowCase{"CtrlThreeWithMusic", PauseBy::SHORTCUT, true},
                      PauseRowCase{"WarningInToolModeWithMusic", PauseBy::WARNING, true}),
    [](const ::testing::TestParamInfo<PauseRowCase> &info) { return info.param.name; });

}  // namespace
