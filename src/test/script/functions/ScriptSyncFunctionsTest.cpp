// The sync-editor functions in a real heap on the player's sync: track handles, rows
// per beat, values at the current row, and handles that outlive their track.
#include "ScriptFunctionsTestSupport.h"

#include "sync/SyncRocket.h"
#include "time/Timer.h"

#include <sys/stat.h>

namespace {

// Gives each test a Timer that runs on the fake clock, so the sync rows follow only the times the
// tests set.
class ScriptSyncFunctionsTest : public ScriptFunctionsTest {
protected:
    void SetUp() override {
        ScriptFunctionsTest::SetUp();
        // The clock is set before the Timer is built, so the timer starts from a known instant.
        fakeclock::set(fakeclock::START);
        timer = std::make_unique<Timer>(fakeclock::now);
        // At 60 beats per minute one beat is one second.
        timer->setBeatsPerMinute(60.0);
        timer->start();
    }

    void TearDown() override {
        // SyncRocket is a singleton shared by every test, so its tracks are released and its rows
        // per beat, which one test sets to 4, go back to 8.
        sync().exit();
        sync().setRowsPerBeat(8.0);
        ScriptFunctionsTest::TearDown();
    }

    // Every call returns the same SyncRocket instance.
    static SyncRocket &sync() { return SyncRocket::getInstance(); }

    // A "sync" directory with the track "fade": 0 at row 0 rising linearly to 1 at row 8.
    void initWithFadeTrack() {
        // init finds tracks through this directory; without it, init fails, as the last test
        // shows.
        mkdir((scratch->path() + "/sync").c_str(), 0755);
        writeProjectFile("sync/sync_fade.track", std::string("\x02\x00\x00\x00", 4) +
                                                     std::string("\x00\x00\x00\x00\x00\x00\x00\x00\x01", 9) +
                                                     std::string("\x08\x00\x00\x00\x00\x00\x80\x3F\x00", 9));
        ASSERT_TRUE(sync().init(timer.get()));
    }

    std::unique_ptr<Timer> timer;
};

TEST_F(ScriptSyncFunctionsTest, TrackHandlesNameOneTrackAndReadItsValueAtTheCurrentRow) {
    initWithFadeTrack();
    // Asking twice for one name gives the same handle; 'pointer' is how the script engine types a
    // raw pointer value.
    EXPECT_EQ(valueOf("var t = syncEditorGetTrack('fade'); var u = syncEditorGetTrack('fade');"
                      "t.ptr === u.ptr && t.name === 'fade' && typeof t.ptr === 'pointer'"),
              "true");
    // Another name gives a different track, so its handle is not the same.
    EXPECT_NE(valueOf("syncEditorGetTrack('other').ptr === t.ptr"), "true");

    // Half a beat at 8 rows per beat is row 4, halfway along the 0-to-1 ramp over rows 0 to 8, so
    // the value is 0.5.
    timer->setTimeInBeats(0.5);  // row 4 at 8 rows per beat
    sync().update();
    EXPECT_DOUBLE_EQ(numberOf("syncEditorGetTrackCurrentValue(t.ptr)"), 0.5);

    valueOf("syncEditorSetRowsPerBeat(4)");
    EXPECT_EQ(numberOf("syncEditorGetRowsPerBeat()"), 4.0);
    // The same half beat at 4 rows per beat is row 2, a quarter of the ramp, so the value is 0.25.
    sync().update();  // row 2
    EXPECT_DOUBLE_EQ(numberOf("syncEditorGetTrackCurrentValue(t.ptr)"), 0.25);

    // Arguments that are no track handle read as no track.
    EXPECT_EQ(numberOf("syncEditorGetTrackCurrentValue(null)"), 0.0);
    // An object without a track handle reads 0, the same as null.
    EXPECT_EQ(numberOf("syncEditorGetTrackCurrentValue({})"), 0.0);
}

TEST_F(ScriptSyncFunctionsTest, AHandleOutlivingItsTrackReadsZero) {
    initWithFadeTrack();
    valueOf("var t = syncEditorGetTrack('fade');");
    timer->setTimeInBeats(1.0);
    // One beat is row 8, the end of the ramp, so the value is 1.
    sync().update();
    EXPECT_EQ(numberOf("syncEditorGetTrackCurrentValue(t.ptr)"), 1.0);

    // exit releases the tracks, but the script still holds t.ptr.
    sync().exit();
    std::string log = captureStandardOutput([&] { EXPECT_EQ(numberOf("syncEditorGetTrackCurrentValue(t.ptr)"), 0.0); });
    // Reading through the stale handle gives 0 and a log line, not a value from the released
    // track.
    EXPECT_NE(log.find("not a live sync track"), std::string::npos) << log;
}

TEST_F(ScriptSyncFunctionsTest, WithoutASyncDirectoryTracksAreEmptyHandles) {
    // The scratch project has no sync directory, so init fails.
    EXPECT_FALSE(sync().init(timer.get()));
    std::string log;
    log = captureStandardOutput([&] {
        // The handle keeps its name but has no ptr at all.
        EXPECT_EQ(valueOf("var t = syncEditorGetTrack('fade'); ('ptr' in t) + ' ' + t.name"), "false fade");
    });
    EXPECT_NE(log.find("no sync directory. track:'fade'"), std::string::npos) << log;
    // t.ptr is undefined here, and it reads as 0 like any other missing handle.
    EXPECT_EQ(numberOf("syncEditorGetTrackCurrentValue(t.ptr)"), 0.0);
    // A number given as the name also produces a handle without a ptr.
    EXPECT_EQ(valueOf("'ptr' in syncEditorGetTrack(5)"), "false");
}

}  // namespace
