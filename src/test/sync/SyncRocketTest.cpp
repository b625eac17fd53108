// SyncRocket on a project directory: the XML export and its edge cases, the track
// files, rows from the demo clock, the editor driving the clock, losing and regaining
// the editor, and saving that never erases the demo's sync data.
#include "sync/SyncRocket.h"

#include "Settings.h"
#include "io/File.h"
#include "support/BuildPaths.h"
#include "support/SyncEditorPeer.h"
#include "support/TestSupport.h"
#include "time/Timer.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <set>
#include <cstdio>

namespace {

// One key (row 0, value 0, linear) then (row 10, value 1): 0.5 at row 5.
const std::string RAMP_TRACK = std::string("\x02\x00\x00\x00", 4) + std::string("\x00\x00\x00\x00\x00\x00\x00\x00\x01", 9) +
                               std::string("\x0A\x00\x00\x00\x00\x00\x80\x3F\x00", 9);

class SyncRocketTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetEngineState();
        setProjectPath(scratch.path());
        fakeclock::set(fakeclock::START);
        timer = std::make_unique<Timer>(fakeclock::now);
        // One beat a second: every row (an eighth of a beat) falls on a whole millisecond.
        timer->setBeatsPerMinute(60.0);
        LoggerSettings::getInstance().logLevel = 0;
        timer->start();
    }

    void TearDown() override { sync.exit(); }

    std::string syncDirectory() { return scratch.path() + "/sync"; }
    void makeSyncDirectory() { mkdir(syncDirectory().c_str(), 0755); }
    void writeTrack(const std::string &name, const std::string &bytes) {
        writeTextFile(syncDirectory() + "/sync_" + name + ".track", bytes);
    }
    std::string readTrack(const std::string &name) { return readTextFile(syncDirectory() + "/sync_" + name + ".track"); }

    // The clock at a row, with the default 8 rows per beat.
    void seekToRow(double row) {
        timer->setTimeInBeats(row / sync.getRowsPerBeat());
        sync.update();
    }

    void connectToolMode(SyncEditorPeer &peer) {
        GuiSettings::getInstance().tool = true;
        GuiSettings::getInstance().gnuRocketHost = "127.0.0.1";
        GuiSettings::getInstance().gnuRocketPort = peer.port();
        peer.expectClient();
    }

    ScratchDirectory scratch;
    std::unique_ptr<Timer> timer;
    SyncRocket sync;
};

TEST_F(SyncRocketTest, WithoutASyncDirectoryEveryLookupIsEmptyAndSafe) {
    GuiSettings::getInstance().tool = true;
    std::string log = captureStandardOutput([&] { EXPECT_FALSE(sync.init(timer.get())); });
    EXPECT_NE(log.find("Sync disabled. Sync directory not found: '"), std::string::npos);
    EXPECT_FALSE(sync.hasTrack("x"));
    EXPECT_EQ(sync.getTrack("x"), nullptr);
    EXPECT_EQ(sync.getValue("x"), 0.0);
    EXPECT_EQ(sync.getTrackValue(nullptr), 0.0);
    sync.update();
    sync.save();
    EXPECT_TRUE(sync.exit());
}

TEST_F(SyncRocketTest, XmlExportEdgeCases) {
    struct Case {
        const char *what;
        const char *xml;
        const char *track;  // looked up after init
        double row;
        double expected;    // NAN: the track must not exist
        bool xmlInUse;
        const char *logged;
    };
    const Case cases[] = {
        {"two keys", R"(<sync><tracks><track name="t"><key row="0" value="0" interpolation="1"/><key row="10" value="1" interpolation="0"/></track></tracks></sync>)",
         "t", 5, 0.5, true, "Loaded GNU Rocket file. file:'"},
        {"keys out of order are sorted", R"(<sync><tracks><track name="t"><key row="10" value="1" interpolation="0"/><key row="0" value="0" interpolation="1"/></track></tracks></sync>)",
         "t", 5, 0.5, true, "tracks:1"},
        {"duplicate rows: the last wins, no NaN", R"(<sync><tracks><track name="t"><key row="0" value="0" interpolation="1"/><key row="0" value="2" interpolation="1"/><key row="10" value="4" interpolation="0"/></track></tracks></sync>)",
         "t", 5, 3.0, true, "tracks:1"},
        {"missing attributes read 0", R"(<sync><tracks><track name="t"><key/><key row="4" value="8"/></track></tracks></sync>)",
         "t", 2, 0.0, true, "tracks:1"},
        {"unknown interpolation steps", R"(<sync><tracks><track name="t"><key row="0" value="1" interpolation="9"/><key row="4" value="8"/></track></tracks></sync>)",
         "t", 2, 1.0, true, "Unknown interpolation"},
        {"a track without keys is not created", R"(<sync><tracks><track name="t"/></tracks></sync>)",
         "t", 0, NAN, true, "tracks:0"},
        {"a track without a name is refused", R"(<sync><tracks><track><key row="0" value="1"/></track><track name="t"><key row="0" value="2"/></track></tracks></sync>)",
         "t", 0, 2.0, true, "Could not parse xml, track without a name"},
        {"of two same names the first with keys wins", R"(<sync><tracks><track name="t"/><track name="t"><key row="0" value="2"/></track><track name="t"><key row="0" value="3"/></track></tracks></sync>)",
         "t", 0, 2.0, true, "tracks:1"},
        {"no tracks: the track files are not read", R"(<sync><tracks/></sync>)", "file", 5, NAN, true, "tracks:0"},
        {"no sync element: the track files are read", R"(<other><tracks/></other>)", "file", 5, 0.5, false,
         "Could not parse xml, missing sync element"},
        {"no tracks element: the track files are read", R"(<sync/>)", "file", 5, 0.5, false,
         "Could not parse xml, missing tracks element"},
        {"not XML: the track files are read", R"(<sync><tracks>)", "file", 5, 0.5, false, "Could not load file '"},
    };
    makeSyncDirectory();
    writeTrack("file", RAMP_TRACK);
    for (const Case &c : cases) {
        SyncRocket fresh;
        writeTextFile(syncDirectory() + "/sync.rocket", c.xml);
        std::string log = captureStandardOutput([&] { EXPECT_TRUE(fresh.init(timer.get())) << c.what; });
        EXPECT_NE(log.find(c.logged), std::string::npos) << c.what << "\n" << log;
        EXPECT_EQ(log.find("0x0x"), std::string::npos) << "%p prints its own 0x\n" << log;
        EXPECT_EQ(fresh.isRocketXmlInUse(), c.xmlInUse) << c.what;
        if (std::isnan(c.expected)) {
            EXPECT_FALSE(fresh.hasTrack(c.track)) << c.what;
        } else {
            ASSERT_TRUE(fresh.hasTrack(c.track)) << c.what;
            timer->setTimeInBeats(c.row / fresh.getRowsPerBeat());
            fresh.update();
            EXPECT_DOUBLE_EQ(fresh.getValue(c.track), c.expected) << c.what;
        }
        fresh.exit();
    }
}

TEST_F(SyncRocketTest, TrackFilesAreNamedAfterTheirTracks) {
    makeSyncDirectory();
    writeTrack("intro", RAMP_TRACK);
    writeTrack("a.b", RAMP_TRACK);
    writeTextFile(syncDirectory() + "/other.track", RAMP_TRACK);
    writeTextFile(syncDirectory() + "/sync_notes.txt", "");
    std::string log = captureStandardOutput([&] { EXPECT_TRUE(sync.init(timer.get())); });
    EXPECT_NE(log.find("Loaded GNU Rocket tracks. directory:'" + syncDirectory() + "', tracks:2"), std::string::npos) << log;
    EXPECT_TRUE(sync.hasTrack("intro"));
    EXPECT_TRUE(sync.hasTrack("a.b"));
    EXPECT_EQ(sync.getDevice()->tracks.size(), 2u);
    seekToRow(5);
    EXPECT_DOUBLE_EQ(sync.getValue("a.b"), 0.5);

    // A name with no keys anywhere gives 0 and leaves an empty track behind.
    EXPECT_EQ(sync.getValue("new"), 0.0);
    EXPECT_TRUE(sync.hasTrack("new"));
}

TEST_F(SyncRocketTest, RowsFollowTheClockAndRowsPerBeat) {
    makeSyncDirectory();
    ASSERT_TRUE(sync.init(timer.get()));
    sync.setRowsPerBeat(4.0);
    timer->setTimeInBeats(1.5);
    sync.update();
    EXPECT_DOUBLE_EQ(sync.getRow(), 6.0);
    sync.setRowsPerBeat(0.0);
    sync.setRowsPerBeat(NAN);
    EXPECT_EQ(sync.getRowsPerBeat(), 4.0);
}

TEST_F(SyncRocketTest, SavingWithTheXmlInUseWritesNothingAndExitSavesOnlyWhileConnected) {
    makeSyncDirectory();
    writeTextFile(syncDirectory() + "/sync.rocket", R"(<sync><tracks><track name="t"><key row="0" value="1"/></track></tracks></sync>)");
    ASSERT_TRUE(sync.init(timer.get()));
    sync.save();
    EXPECT_FALSE(fileExists(syncDirectory() + "/sync_t.track"));

    SyncRocket files;
    writeTextFile(syncDirectory() + "/sync.rocket", "<sync/>");
    ASSERT_TRUE(files.init(timer.get()));
    files.getValue("fresh");
    files.exit();
    EXPECT_FALSE(fileExists(syncDirectory() + "/sync_fresh.track"));
}

TEST_F(SyncRocketTest, TheEditorSeeksAndPausesTheClockAndItsEditsAreSavedAtExit) {
    makeSyncDirectory();
    writeTrack("kept", RAMP_TRACK);
    writeTrack("edited", RAMP_TRACK);
    SyncEditorPeer peer;
    connectToolMode(peer);
    ASSERT_TRUE(sync.init(timer.get()));
    ASSERT_TRUE(peer.waitClient());
    ASSERT_TRUE(sync.isConnected());
    // The first update reports row 0; then, connected, the files are not read: the
    // tracks are requested from the editor.
    EXPECT_EQ(peer.receive(5 + 11 + 9),
              SyncEditorPeer::setRow(0) + SyncEditorPeer::getTrack("edited") + SyncEditorPeer::getTrack("kept"));

    Bytes commands = SyncEditorPeer::setRow(10) + SyncEditorPeer::pause(true) + SyncEditorPeer::setKey(0, 0, 7.0f, KEY_STEP);
    peer.send(commands);
    ASSERT_TRUE(waitForIncoming(sync.getDevice()->socket, commands.size()));
    sync.update();
    EXPECT_DOUBLE_EQ(timer->getTimeInBeats(), 1.25);
    EXPECT_TRUE(timer->isPaused());
    EXPECT_EQ(sync.getValue("edited"), 7.0);
    EXPECT_EQ(sync.getValue("kept"), 0.0);

    peer.send(SyncEditorPeer::pause(false));
    ASSERT_TRUE(waitForIncoming(sync.getDevice()->socket, 2));
    sync.update();
    EXPECT_FALSE(timer->isPaused());
    sync.update();
    EXPECT_EQ(peer.receive(5), SyncEditorPeer::setRow(10));

    sync.exit();
    EXPECT_FALSE(sync.isConnected());
    EXPECT_EQ(readTrack("kept"), RAMP_TRACK);  // the editor sent nothing for it
    EXPECT_EQ(readTrack("edited"), std::string("\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\xE0\x40\x00", 13));
}

TEST_F(SyncRocketTest, WithTheEditorConnectedTheExportsTracksAreRequestedNotRead) {
    makeSyncDirectory();
    writeTextFile(syncDirectory() + "/sync.rocket",
                  R"(<sync><tracks><track name="t"><key row="0" value="5"/></track></tracks></sync>)");
    SyncEditorPeer peer;
    connectToolMode(peer);
    ASSERT_TRUE(sync.init(timer.get()));
    ASSERT_TRUE(peer.waitClient());
    EXPECT_EQ(peer.receive(11), SyncEditorPeer::setRow(0) + SyncEditorPeer::getTrack("t"));
    EXPECT_TRUE(sync.isRocketXmlInUse());
    EXPECT_EQ(sync.getValue("t"), 0.0);

    peer.send(SyncEditorPeer::setKey(0, 0, 6.0f, KEY_STEP) + SyncEditorPeer::saveTracks());
    ASSERT_TRUE(waitForIncoming(sync.getDevice()->socket, 15));
    sync.update();
    EXPECT_EQ(sync.getValue("t"), 6.0);
    // The editor's own save request writes the track files; the exit does not, since
    // the demo plays from the export.
    EXPECT_EQ(readTrack("t").size(), 13u);
    std::remove((syncDirectory() + "/sync_t.track").c_str());
    sync.exit();
    EXPECT_FALSE(fileExists(syncDirectory() + "/sync_t.track"));
}

TEST_F(SyncRocketTest, ALostEditorIsReconnectedOnceAndWithoutItTheKeysPlayOn) {
    makeSyncDirectory();
    SyncEditorPeer peer;
    connectToolMode(peer);
    ASSERT_TRUE(sync.init(timer.get()));
    ASSERT_TRUE(peer.waitClient());
    sync.getTrack("t");
    EXPECT_EQ(peer.receive(11), SyncEditorPeer::setRow(0) + SyncEditorPeer::getTrack("t"));
    peer.send(SyncEditorPeer::setKey(0, 0, 3.0f, KEY_STEP));
    ASSERT_TRUE(waitForIncoming(sync.getDevice()->socket, 14));
    sync.update();

    peer.closeClient();
    peer.expectClient();
    std::string log = captureStandardOutput([&] { sync.update(); });
    EXPECT_TRUE(peer.waitClient());
    EXPECT_NE(log.find("Lost socket connection to GNU Rocket"), std::string::npos) << log;
    EXPECT_NE(log.find("Connected to GNU Rocket. server:'127.0.0.1:" + std::to_string(peer.port()) + "'"),
              std::string::npos) << log;
    EXPECT_TRUE(sync.isConnected());
    EXPECT_EQ(peer.receive(6), SyncEditorPeer::getTrack("t"));
    peer.send(SyncEditorPeer::setKey(0, 0, 4.0f, KEY_STEP));
    ASSERT_TRUE(waitForIncoming(sync.getDevice()->socket, 14));
    sync.update();
    EXPECT_EQ(sync.getValue("t"), 4.0);

    peer.closeClient();
    peer.stopListening();
    log = captureStandardOutput([&] { sync.update(); });
    EXPECT_NE(log.find("Could not connect to GNU Rocket. server:'127.0.0.1:"), std::string::npos) << log;
    EXPECT_FALSE(sync.isConnected());
    EXPECT_EQ(sync.getValue("t"), 4.0);
    sync.exit();
    EXPECT_FALSE(fileExists(syncDirectory() + "/sync_t.track"));
}

// The editor's cursor at tempos where its row falls between whole milliseconds: the
// row is exactly the editor's, its own key shows in the update that moved there, and
// playing on from it the first row sent back is that row.
TEST_F(SyncRocketTest, AnEditorRowIsShownAndSentBackExactlyAtAnyTempo) {
    makeSyncDirectory();
    SyncEditorPeer peer;
    connectToolMode(peer);
    ASSERT_TRUE(sync.init(timer.get()));
    ASSERT_TRUE(peer.waitClient());
    sync.getTrack("t");
    ASSERT_EQ(peer.receive(5 + 6), SyncEditorPeer::setRow(0) + SyncEditorPeer::getTrack("t"));
    struct Case {
        double beatsPerMinute;
        double rowsPerBeat;
        int32_t row;
    };
    const Case cases[] = {
        {120, 8, 1}, {120, 8, 33}, {100, 8, 1}, {90, 7, 29}, {133, 3, 1000}, {60.5, 6, 7}, {174, 4, 12345},
    };
    int socket = sync.getDevice()->socket;
    for (const Case &c : cases) {
        std::string what = std::to_string(c.beatsPerMinute) + " bpm, " + std::to_string(c.rowsPerBeat) +
                           " rows per beat, row " + std::to_string(c.row);
        timer->setBeatsPerMinute(c.beatsPerMinute);
        sync.setRowsPerBeat(c.rowsPerBeat);
        Bytes seek = SyncEditorPeer::pause(true) + SyncEditorPeer::setKey(0, c.row - 1, 1.0f, KEY_STEP) +
                     SyncEditorPeer::setKey(0, c.row, 2.0f, KEY_STEP) + SyncEditorPeer::setRow(c.row);
        peer.send(seek);
        ASSERT_TRUE(waitForIncoming(socket, seek.size()));
        sync.update();
        EXPECT_EQ(sync.getRow(), c.row) << what;
        EXPECT_EQ(sync.getValue("t"), 2.0) << what;

        peer.send(SyncEditorPeer::pause(false));
        ASSERT_TRUE(waitForIncoming(socket, 2));
        sync.update();
        EXPECT_EQ(peer.receive(5), SyncEditorPeer::setRow(c.row)) << what;
        fakeclock::advance(1);
        timer->update();
        sync.update();
        EXPECT_GE(sync.getRow(), c.row) << what;
        EXPECT_LT(sync.getRow(), c.row + 1) << what;

        Bytes clear = SyncEditorPeer::deleteKey(0, c.row - 1) + SyncEditorPeer::deleteKey(0, c.row);
        peer.send(clear);
        ASSERT_TRUE(waitForIncoming(socket, clear.size()));
        sync.update();
    }
    EXPECT_TRUE(sync.getTrack("t")->keys.empty());
}

// When the editor pauses a playing demo, the rows the demo played since the last row it
// sent are reported: the editor's cursor stands on the row the demo stopped at.
TEST_F(SyncRocketTest, WhenTheEditorPausesThePlayingDemoTheRowItStoppedAtIsSent) {
    makeSyncDirectory();
    SyncEditorPeer peer;
    connectToolMode(peer);
    timer->setBeatsPerMinute(174.0);
    sync.setRowsPerBeat(16.0);
    ASSERT_TRUE(sync.init(timer.get()));
    ASSERT_TRUE(peer.waitClient());
    ASSERT_EQ(peer.receive(5), SyncEditorPeer::setRow(0));
    int socket = sync.getDevice()->socket;

    // Playing: 46.4 rows a second, the row sent every update.
    fakeclock::advance(2600);
    timer->update();
    sync.update();
    EXPECT_EQ(peer.receive(5), SyncEditorPeer::setRow(120));
    // The frame that handles the pause has played on to row 121.94 first.
    fakeclock::advance(28);
    timer->update();
    peer.send(SyncEditorPeer::pause(true));
    ASSERT_TRUE(waitForIncoming(socket, 2));
    sync.update();
    EXPECT_TRUE(timer->isPaused());
    EXPECT_NEAR(sync.getRow(), 121.94, 0.01);
    EXPECT_EQ(peer.receive(5), SyncEditorPeer::setRow(121));
    // Paused, nothing more is sent.
    fakeclock::advance(500);
    timer->update();
    sync.update();
    EXPECT_TRUE(peer.receiveAvailable().empty());
}

// A pause comes a little after the frame's update read the clock: Ctrl+3, a warning in
// tool mode or a script pause the demo between two updates, and the editor's pause
// stops the clock while the update handles it. The clock then stands on the row the
// paused demo shows, and the update after the pause tells it, once, however the pause
// came: the frame read the clock at row 120.64, the pause came 28 ms later, at 121.94.
TEST_F(SyncRocketTest, APauseIsToldAtTheRowTheClockStoppedAtWhoeverMadeIt) {
    makeSyncDirectory();
    timer->setBeatsPerMinute(174.0);
    sync.setRowsPerBeat(16.0);
    for (const bool byEditor : {false, true}) {
        SCOPED_TRACE(byEditor ? "the editor's pause" : "the demo's own pause");
        SyncEditorPeer peer;
        connectToolMode(peer);
        timer->pause(false);
        timer->start();
        ASSERT_TRUE(sync.init(timer.get()));
        ASSERT_TRUE(peer.waitClient());
        ASSERT_EQ(peer.receive(5), SyncEditorPeer::setRow(0));
        int socket = sync.getDevice()->socket;

        fakeclock::advance(2600);
        timer->update();
        sync.update();
        ASSERT_EQ(peer.receive(5), SyncEditorPeer::setRow(120));
        fakeclock::advance(28);
        if (byEditor) {
            peer.send(SyncEditorPeer::pause(true));
            ASSERT_TRUE(waitForIncoming(socket, 2));
            sync.update();
        } else {
            timer->pause(true);
        }
        ASSERT_TRUE(timer->isPaused());
        timer->update();
        sync.update();
        EXPECT_NEAR(sync.getRow(), 121.94, 0.01);
        EXPECT_EQ(peer.receive(5), SyncEditorPeer::setRow(121));
        // Paused, nothing more is sent.
        fakeclock::advance(500);
        timer->update();
        sync.update();
        EXPECT_TRUE(peer.receiveAvailable().empty());
        sync.exit();
    }
}

// Any tempo the setters take, and any row the editor may send: the clock and the row
// stay finite numbers, and nothing overflows (the sanitizer build checks every
// conversion from floating point to integer).
TEST_F(SyncRocketTest, EveryEditorRowAtEveryAcceptedTempoKeepsTheClockInRange) {
    makeSyncDirectory();
    writeTrack("t", RAMP_TRACK);
    ASSERT_TRUE(sync.init(timer.get()));
    struct Case {
        double beatsPerMinute;
        double rowsPerBeat;
    };
    const Case tempos[] = {{1e-308, 8}, {100, 1e-308}, {1e-308, 1e-308}, {7, 3}, {1e308, 8}, {100, 1e308},
                           {5e-324, 5e-324}};
    const int32_t rows[] = {0, 1, -1, 2147483647, -2147483647 - 1};
    for (const Case &tempo : tempos) {
        timer->setBeatsPerMinute(tempo.beatsPerMinute);
        sync.setRowsPerBeat(tempo.rowsPerBeat);
        ASSERT_EQ(sync.getRowsPerBeat(), tempo.rowsPerBeat);
        for (int32_t row : rows) {
            std::string what = std::to_string(tempo.beatsPerMinute) + " bpm, " + std::to_string(tempo.rowsPerBeat) +
                               " rows per beat, row " + std::to_string(row);
            sync.seekToEditorRow(row);
            fakeclock::advance(16);
            timer->update();
            sync.update();
            EXPECT_TRUE(std::isfinite(timer->getTimeInSeconds())) << what;
            EXPECT_GE(timer->getTimeInSeconds(), 0.0) << what;
            EXPECT_LE(timer->getTimeInSeconds(), Timer::MAX_SECONDS + 1.0) << what;
            EXPECT_FALSE(std::isnan(sync.getRow())) << what;
            const double value = sync.getValue("t");
            EXPECT_TRUE(value >= 0.0 && value <= 1.0) << what << ": " << value;
        }
    }
}

// What the editor does to what the demo shows is reported once per update: the
// connection, a row set, keys set or deleted; a pause, a save or nothing is not.
TEST_F(SyncRocketTest, ChangesTheEditorMakesToWhatIsShownAreReportedOncePerUpdate) {
    makeSyncDirectory();
    SyncEditorPeer peer;
    connectToolMode(peer);
    int changes = 0;
    sync.setChangeHandler([&changes] { changes++; });
    ASSERT_TRUE(sync.init(timer.get()));
    ASSERT_TRUE(peer.waitClient());
    EXPECT_EQ(changes, 1);
    sync.getTrack("t");
    struct Case {
        const char *what;
        Bytes commands;
        int changes;
    };
    const Case cases[] = {
        {"nothing", Bytes{}, 0},
        {"a pause", SyncEditorPeer::pause(true), 0},
        {"a key set", SyncEditorPeer::setKey(0, 3, 1.0f, KEY_STEP), 1},
        {"a key deleted", SyncEditorPeer::deleteKey(0, 3), 1},
        {"a row set", SyncEditorPeer::setRow(8), 1},
        {"a save", SyncEditorPeer::saveTracks(), 0},
        {"keys and a row in one update",
         SyncEditorPeer::setKey(0, 1, 1.0f, KEY_STEP) + SyncEditorPeer::setRow(2) + SyncEditorPeer::deleteKey(0, 1), 1},
    };
    for (const Case &c : cases) {
        changes = 0;
        peer.send(c.commands);
        ASSERT_TRUE(waitForIncoming(sync.getDevice()->socket, c.commands.size()));
        sync.update();
        EXPECT_EQ(changes, c.changes) << c.what;
    }
}

std::string fixture(const std::string &name) {
    return std::string(engineSourceDir) + "/src/test/sync/fixtures/" + name;
}

// The Rocket client library writes "grp:val" to "sync_grp-3Aval.track"; a file is the
// track of its name as it stands, so such files are the tracks "grp-3Aval" and
// "dash-2Dname", and the demo's "grp:val" is a track of its own with a file of its own.
TEST_F(SyncRocketTest, FilesTheRocketLibraryWroteAreTracksOfTheirNamesAsTheyStand) {
    makeSyncDirectory();
    for (const char *name : {"sync_grp-3Aval.track", "sync_dash-2Dname.track"}) {
        writeTextFile(syncDirectory() + "/" + name, readTextFile(fixture(name)));
    }
    std::string log = captureStandardOutput([&] { EXPECT_TRUE(sync.init(timer.get())); });
    EXPECT_NE(log.find("tracks:2"), std::string::npos) << log;
    seekToRow(50);
    EXPECT_DOUBLE_EQ(sync.getValue("grp-3Aval"), 50.0);
    EXPECT_DOUBLE_EQ(sync.getValue("dash-2Dname"), 2.5);
    for (const char *other : {"grp:val", "dash-name"}) {
        EXPECT_FALSE(sync.hasTrack(other)) << other;
        EXPECT_EQ(sync.getValue(other), 0.0) << other;
    }

    track_key key{0, 9.0f, KEY_STEP};
    sync_set_key(sync.getTrack("grp:val"), &key);
    sync.save();
    EXPECT_EQ(readTrack("grp:val"), std::string("\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x10\x41\x00", 13));
    EXPECT_EQ(readTrack("grp-3Aval"), readTextFile(fixture("sync_grp-3Aval.track")));
}

// The editor names tracks, the demo asks for them, the editor's save writes them: names
// that are plain, names that look escaped, names with separators and control characters,
// and one too long for a file name. Each reads back what was saved whatever the files'
// dates, each file in the directory is one track, and a save writes a file for no name
// but those the demo asked for and those the directory held.
TEST_F(SyncRocketTest, EveryNameReadsBackWhatTheEditorSavedAndEachFileIsOneTrack) {
    makeSyncDirectory();
    const std::string libraryFile = "sync_grp-3Aval.track";
    writeTextFile(syncDirectory() + "/" + libraryFile, readTextFile(fixture(libraryFile)));
    std::vector<std::string> names = {"/", "\\", "a/b", "../x", "/abs", "cam/pos", "grp:val", "scene-20",
                                      "dash-2Dname", "part-01", "a.b", std::string(250, 'n'), "x-2Fy", "x%2Fy",
                                      ".", "..", "50%"};
    for (int c = 1; c < 0x20; c++) {
        names.push_back(std::string(1, static_cast<char>(c)));
    }
    names.push_back("\x7F");
    // Files whose names must be exactly these (the rest: one file each, counted below).
    const std::pair<std::string, std::string> knownFiles[] = {
        {"grp:val", "sync_grp:val.track"},   {"scene-20", "sync_scene-20.track"}, {"part-01", "sync_part-01.track"},
        {"x-2Fy", "sync_x-2Fy.track"},       {"cam/pos", "sync_cam%2Fpos.track"}, {"x%2Fy", "sync_x%252Fy.track"},
        {"\x01", "sync_%01.track"},          {"../x", "sync_..%2Fx.track"},       {"50%", "sync_50%.track"},
    };
    const std::set<std::string> expectedAsked = [&] {
        std::set<std::string> asked(names.begin(), names.end());
        asked.insert("grp-3Aval");
        return asked;
    }();
    auto valueOf = [&](const std::string &name) {
        return name == "grp-3Aval" ? 100.0f : static_cast<float>(std::find(names.begin(), names.end(), name) - names.begin() + 1);
    };
    // The track names in the editor's requests, in the order asked: a track's index.
    auto requested = [](const Bytes &bytes) {
        std::vector<std::string> asked;
        for (size_t at = 0; at < bytes.size();) {
            if (bytes[at] == 3) {  // the row
                at += 5;
                continue;
            }
            EXPECT_EQ(bytes[at], 2) << "a track request";
            const size_t size = static_cast<size_t>(bytes[at + 1]) << 24 | static_cast<size_t>(bytes[at + 2]) << 16 |
                                static_cast<size_t>(bytes[at + 3]) << 8 | bytes[at + 4];
            asked.emplace_back(reinterpret_cast<const char *>(bytes.data()) + at + 5, size);
            at += 5 + size;
        }
        return asked;
    };
    auto requestBytes = [](const std::set<std::string> &asked) {
        size_t size = 5;
        for (const std::string &name : asked) {
            size += 5 + name.size();
        }
        return size;
    };
    auto syncFiles = [&] {
        std::set<std::string> files;
        for (const File &file : File(syncDirectory()).getDirectoryFiles()) {
            struct stat status;
            EXPECT_EQ(lstat(file.getFilePath().c_str(), &status), 0);
            EXPECT_TRUE(S_ISREG(status.st_mode)) << file.getFilePath();
            files.insert(file.getFilePath().substr(syncDirectory().size() + 1));
        }
        return files;
    };

    // The editor's session: every track asked for once, each given a key, then saved.
    std::vector<std::string> asked;
    {
        SyncEditorPeer peer;
        connectToolMode(peer);
        ASSERT_TRUE(sync.init(timer.get()));
        ASSERT_TRUE(peer.waitClient());
        for (const std::string &name : names) {
            sync.getTrack(name);
        }
        asked = requested(peer.receive(requestBytes(expectedAsked)));
        EXPECT_EQ(std::set<std::string>(asked.begin(), asked.end()), expectedAsked);
        EXPECT_EQ(asked.size(), expectedAsked.size());
        Bytes edits;
        for (size_t index = 0; index < asked.size(); index++) {
            edits = edits + SyncEditorPeer::setKey(static_cast<uint32_t>(index), 0, valueOf(asked[index]), KEY_STEP);
        }
        edits = edits + SyncEditorPeer::saveTracks();
        peer.send(edits);
        ASSERT_TRUE(waitForIncoming(sync.getDevice()->socket, edits.size()));
        sync.update();
        sync.exit();
    }
    const std::set<std::string> saved = syncFiles();
    EXPECT_EQ(saved.size(), expectedAsked.size());
    EXPECT_EQ(saved.count(libraryFile), 1u);
    for (const auto &known : knownFiles) {
        EXPECT_EQ(saved.count(known.second), 1u) << known.second;
    }

    // Plain runs, with the library's file older and newer than the demo's own.
    GuiSettings::getInstance().tool = false;
    for (bool libraryNewer : {true, false}) {
        const struct timespec older[2] = {{1000000000, 0}, {1000000000, 0}};
        const struct timespec newer[2] = {{1000000010, 0}, {1000000010, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, (syncDirectory() + "/" + libraryFile).c_str(), libraryNewer ? newer : older, 0), 0);
        ASSERT_EQ(utimensat(AT_FDCWD, (syncDirectory() + "/sync_grp:val.track").c_str(), libraryNewer ? older : newer, 0), 0);
        SyncRocket run;
        ASSERT_TRUE(run.init(timer.get()));
        // Every file is one track; the long name's file is read once the demo asks for it.
        EXPECT_EQ(run.getDevice()->tracks.size(), expectedAsked.size() - 1);
        for (const std::string &name : expectedAsked) {
            EXPECT_EQ(run.getValue(name), valueOf(name)) << "'" << name << "'";
        }
        EXPECT_EQ(run.getDevice()->tracks.size(), expectedAsked.size());
        run.exit();
    }

    // Connected again: the editor is asked for those names alone, and its save makes no
    // new file.
    SyncEditorPeer peer;
    connectToolMode(peer);
    SyncRocket again;
    ASSERT_TRUE(again.init(timer.get()));
    ASSERT_TRUE(peer.waitClient());
    for (const std::string &name : names) {
        again.getTrack(name);
    }
    asked = requested(peer.receive(requestBytes(expectedAsked)));
    EXPECT_EQ(std::set<std::string>(asked.begin(), asked.end()), expectedAsked);
    EXPECT_EQ(asked.size(), expectedAsked.size());
    peer.send(SyncEditorPeer::saveTracks());
    ASSERT_TRUE(waitForIncoming(again.getDevice()->socket, 1));
    again.update();
    EXPECT_EQ(syncFiles(), saved);
    again.exit();
}

// File names as they may be found in a project's sync directory, hostile ones among
// them: each file is one track, read under the name it stands for, and saved back to
// itself; nothing is ever written anywhere but a plain file directly in the directory.
TEST_F(SyncRocketTest, EachTrackFileIsOneTrackAndEverySaveStaysAPlainFileInTheSyncDirectory) {
    makeSyncDirectory();
    const std::string directory = syncDirectory();
    // Files outside the sync directory that a save must never touch.
    writeTextFile(scratch.path() + "/outside.txt", "precious");
    writeTextFile(scratch.path() + "/linked.txt", "precious");
    writeTextFile(scratch.path() + "/target.txt", RAMP_TRACK);
    ASSERT_EQ(mkdir((directory + "/sync_d").c_str(), 0755), 0);
    ASSERT_EQ(symlink((scratch.path() + "/linked.txt").c_str(), (directory + "/sync_l").c_str()), 0);
    ASSERT_EQ(symlink((scratch.path() + "/target.txt").c_str(), (directory + "/sync_sym.track").c_str()), 0);
    ASSERT_EQ(mkdir((directory + "/sync_folder.track").c_str(), 0755), 0);
    const std::string longName(239, 'x');
    struct Case {
        std::string file;   // in the sync directory
        std::string track;  // the track it is read as
    };
    const Case cases[] = {
        {"sync_d-2F..-2F..-2Foutside.txt-00.track", "d-2F..-2F..-2Foutside.txt-00"},
        {"sync_d%2F..%2F..%2Foutside.txt.track", "d/../../outside.txt"},
        {"sync_l%2F.track", "l/"},
        {"sync_l-00.track", "l-00"},
        {"sync_part-01.track", "part-01"},
        {"sync_scene-12.track", "scene-12"},
        {"sync_cam-2A.track", "cam-2A"},
        {"sync_up-2F..track", "up-2F."},
        {"sync_grp-3Aval.track", "grp-3Aval"},
        {"sync_dash-2Dname.track", "dash-2Dname"},
        {"sync_" + longName + ".track", longName},
        {"sync_sym.track", "sym"},
    };
    for (const Case &c : cases) {
        if (c.file != "sync_sym.track") {
            writeTextFile(directory + "/" + c.file, RAMP_TRACK);
        }
    }
    std::string log = captureStandardOutput([&] { EXPECT_TRUE(sync.init(timer.get())); });
    EXPECT_NE(log.find("tracks:13"), std::string::npos) << log;
    seekToRow(5);
    for (const Case &c : cases) {
        ASSERT_TRUE(sync.hasTrack(c.track)) << c.file;
        EXPECT_DOUBLE_EQ(sync.getValue(c.track), 0.5) << c.file;
    }
    for (const char *other : {"part\x01", "scene\x12", "grp:val", "dash-name", "l"}) {
        EXPECT_FALSE(sync.hasTrack(other)) << other;
    }

    // Every track with one key of its own, saved.
    track_key key{0, 9.0f, KEY_STEP};
    for (size_t i = 0; i < sync.getDevice()->tracks.size(); i++) {
        sync.getDevice()->tracks[i]->keys.clear();
        sync_set_key(sync.getDevice()->tracks[i].get(), &key);
    }
    log = captureStandardOutput([&] { sync.save(); });
    const std::string saved = std::string("\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x10\x41\x00", 13);
    for (const Case &c : cases) {
        struct stat status;
        ASSERT_EQ(lstat((directory + "/" + c.file).c_str(), &status), 0) << c.file;
        EXPECT_TRUE(S_ISREG(status.st_mode)) << c.file;
        EXPECT_EQ(readTextFile(directory + "/" + c.file), saved) << c.file;
    }
    for (const char *outside : {"/outside.txt", "/linked.txt"}) {
        EXPECT_EQ(readTextFile(scratch.path() + outside), "precious") << outside;
    }
    EXPECT_EQ(readTextFile(scratch.path() + "/target.txt"), RAMP_TRACK);
    EXPECT_NE(log.find("ERROR:\nCould not save sync track 'folder' to '" + directory +
                       "/sync_folder.track': Is a directory"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("Could not save one or more GNU Rocket tracks in '"), std::string::npos) << log;
    // Nothing else was made, in the directory or beside it.
    EXPECT_EQ(File(directory).getDirectoryFiles().size(), std::size(cases) + 3);  // sync_d, sync_l, the folder
}

// Only regular files within the size cap are read: a directory, a FIFO, a device and
// a file beyond the cap are refused with an ERROR, and their tracks stay empty.
TEST_F(SyncRocketTest, TrackFilesThatAreNoRegularFilesOrTooLargeAreRefused) {
    makeSyncDirectory();
    const std::string directory = syncDirectory();
    ASSERT_EQ(mkdir((directory + "/sync_folder.track").c_str(), 0755), 0);
    ASSERT_EQ(mkfifo((directory + "/sync_fifo.track").c_str(), 0644), 0);
    ASSERT_EQ(mkfifo((directory + "/sync_pipe%2Fescaped.track").c_str(), 0644), 0);
    ASSERT_EQ(symlink("/dev/zero", (directory + "/sync_zero.track").c_str()), 0);
    writeTrack("huge", "");
    ASSERT_EQ(truncate((directory + "/sync_huge.track").c_str(), static_cast<off_t>(SYNC_TRACK_FILE_MAX_SIZE + 1)), 0);
    writeTrack("fine", RAMP_TRACK);

    std::string log = captureStandardOutput([&] { EXPECT_TRUE(sync.init(timer.get())); });
    EXPECT_NE(log.find("tracks:6"), std::string::npos) << log;
    struct Case {
        const char *track;
        const char *file;
        const char *reason;
    };
    const Case cases[] = {
        {"folder", "sync_folder.track", "not a regular file"},
        {"fifo", "sync_fifo.track", "not a regular file"},
        {"pipe/escaped", "sync_pipe%2Fescaped.track", "not a regular file"},
        {"zero", "sync_zero.track", "not a regular file"},
        {"huge", "sync_huge.track", "larger than 67108864 bytes"},
    };
    seekToRow(5);
    for (const Case &c : cases) {
        EXPECT_NE(log.find("ERROR:\nCould not read sync track file '" + directory + "/" + c.file + "': " + c.reason),
                  std::string::npos)
            << c.track << "\n" << log;
        ASSERT_TRUE(sync.hasTrack(c.track)) << c.track;
        EXPECT_TRUE(sync.getTrack(c.track)->keys.empty()) << c.track;
    }
    EXPECT_DOUBLE_EQ(sync.getValue("fine"), 0.5);
}

}  // namespace
