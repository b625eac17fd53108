// Sync patterns and tracks in the real player's heap: the progress a pattern gives an
// animation over its repetitions, when the points' start and end functions run, a
// pattern without times, and a track of the sync-tracker editor.
#include "script/ScriptLibraryPlayerSupport.h"

namespace {

using ScriptLibrarySyncTest = ScriptLibraryPlayerTest;

TEST_F(ScriptLibrarySyncTest, APatternGivesProgressOverItsPointsAndRepeats) {
    startPlayer();
    // Points from 0 to 0.5 and 0.5 to 1, repeated every 2 seconds; the functions record
    // when they run.
    js("var events = [];"
       "Sync.addSync([{'name': 'beat', 'start': 0, 'duration': 2,"
       "    'syncStartFunction': '{ events.push(\"start\"); }',"
       "    'syncEndFunction': '{ events.push(\"end\"); }',"
       "    'pattern': [{'duration': 0.5}, {'duration': 0.5, 'syncStartFunction': '{ events.push(\"second\"); }'}]}]);"
       "var animation = {'sync': {'name': 'beat'}};");
    const struct {
        double time;
        const char *progress;
        const char *events;
    } frames[] = {
        {0.0, "0", "start"},
        {0.25, "0.5", ""},
        // The first point's duration has passed since it started: it ends as the
        // second one starts.
        {0.75, "0.5", "end second"},
        {1.0, "0", ""},
        {1.5, "0", "end"},
        {2.25, "0.5", "start"},
        // Back in time before the point started: it ends, and starts again when active.
        {2.0, "0", "end"},
        {2.1, "0.2", "start"},
    };
    for (const auto &f : frames) {
        std::string time = std::to_string(f.time);
        EXPECT_EQ(js("events = []; Sync.calculateAnimationSync(" + time + ", animation);"
                     "String(Math.round(animation.sync.progress * 1000) / 1000)"),
                  f.progress)
            << f.time;
        EXPECT_EQ(js("events.join(' ')"), f.events) << f.time;
    }
}

TEST_F(ScriptLibrarySyncTest, APatternWithoutTimesNeverActivates) {
    startPlayer();
    js("Sync.addSync([{'name': 'empty', 'syncStartFunction': '{ started = true; }'}]); var started = false;"
       "var animation = {'sync': {'name': 'empty'}};");
    for (const char *time : {"0", "0.5", "3"}) {
        EXPECT_EQ(js(std::string("Sync.calculateAnimationSync(") + time + ", animation); String(animation.sync.progress)"),
                  "0")
            << time;
    }
    EXPECT_EQ(js("started"), "false");
    // An animation naming no definition is left alone.
    EXPECT_EQ(js("var other = {'sync': {'name': 'none'}}; Sync.calculateAnimationSync(1, other);"
                 "String(other.sync.progress)"),
              "undefined");
}

TEST_F(ScriptLibrarySyncTest, ATrackGivesItsValueAndStartsOnce) {
    startPlayer();
    js("var starts = 0;"
       "Sync.addSync([{'name': 'camera:z', 'type': 'rocket', 'start': 0, 'duration': 10,"
       "               'syncStartFunction': '{ starts++; }'}]);"
       "var animation = {'sync': {'name': 'camera:z'}};"
       "var track = syncEditorGetTrack('camera:z');");
    for (const char *time : {"0", "1", "5"}) {
        EXPECT_EQ(js(std::string("Sync.calculateAnimationSync(") + time +
                     ", animation); animation.sync.progress === syncEditorGetTrackCurrentValue(track.ptr)"),
                  "true");
    }
    EXPECT_EQ(js("starts"), "1");
    EXPECT_EQ(js("Sync.getSyncValue('camera:z') === syncEditorGetTrackCurrentValue(track.ptr)"), "true");
    std::string log = captureStandardOutput([] { EXPECT_EQ(js("Sync.getSyncValue('nothing')"), "0"); });
    EXPECT_NE(log.find("Sync track not found 'nothing'"), std::string::npos) << log;
}

}  // namespace
