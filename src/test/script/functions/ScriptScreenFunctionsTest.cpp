// The screen, settings, input, start-menu and tempo functions in the real player's
// heap: the canvas size, settings read from texts and written to files (failures
// reported to the script), the user-exit flag and key map on pushed SDL events, and
// what each function does with an argument of the wrong kind.
#include "support/PlayerTestSupport.h"

#include "SettingsFile.h"
#include "ui/Input.h"

#include <SDL.h>

namespace {

class ScriptScreenFunctionsTest : public PlayerTest {
protected:
    static bool contains(const std::string &text, const std::string &part) {
        return text.find(part) != std::string::npos;
    }
};

// The started player's project has a 64 x 36 canvas, so both getters report those numbers until
// something changes the canvas.
TEST_F(ScriptScreenFunctionsTest, ScreenSizeFollowsTheCanvas) {
    startPlayer();
    // JavaScript turns the numbers into text when it joins them with 'x', so the whole expression
    // comes back as one string.
    EXPECT_EQ(scriptValue("getScreenWidth() + 'x' + getScreenHeight()"), "64x36");
    // setScreenDimensions changes what both getters report afterwards.
    scriptValue("setScreenDimensions(1280, 720)");
    EXPECT_EQ(scriptValue("getScreenWidth() + 'x' + getScreenHeight()"), "1280x720");

    // The script gets nothing back; the effect shows only on the WindowSettings singleton.
    EXPECT_EQ(scriptValue("settingsWindowSetWindowDimensions(320, 200)"), "undefined");
    const WindowSettings &window = WindowSettings::getInstance();
    EXPECT_EQ(window.width, 320u);
    EXPECT_EQ(window.height, 200u);
    // The canvas rectangle follows the new size: 16:9 letterboxed into 320x200.
    EXPECT_EQ(window.canvasWidth, 320u);
    // At 16:9, a width of 320 gives 320 * 9 / 16 = 180 rows of canvas.
    EXPECT_EQ(window.canvasHeight, 180u);
    // The 200 - 180 = 20 spare rows are split evenly, so the canvas starts 10 rows down.
    EXPECT_EQ(window.canvasY, 10u);
}

TEST_F(ScriptScreenFunctionsTest, TempoOfTheDemoClock) {
    startPlayer();
    EXPECT_EQ(scriptValue("timerSetBeatsPerMinute(150)"), "undefined");
    EXPECT_EQ(scriptValue("timerGetBeatsPerMinute()"), "150");
    // At 150 beats per minute a beat lasts 60 / 150 = 0.4 seconds.
    EXPECT_EQ(scriptValue("timerGetBeatInSeconds()"), "0.4");
    // The script's setter reaches the player's own Timer, not a copy kept by the script.
    EXPECT_DOUBLE_EQ(player().getTimer().getBeatsPerMinute(), 150.0);

    // A tempo that every beat length would divide by to nonsense keeps the one in force.
    for (const char *tempo : {"0", "-120", "NaN", "Infinity", "'120'"}) {
        // The quoted '120' reaches the function as a string, and it is refused even though its
        // text is a valid number.
        std::string log = captureStandardOutput([&] { scriptValue(std::string("timerSetBeatsPerMinute(") + tempo + ")"); });
        EXPECT_TRUE(contains(log, "Invalid beats per minute")) << tempo << log;
        // Every refused value is checked against 0.4, so the 150 set above must still be in force
        // after each one.
        EXPECT_EQ(scriptValue("timerGetBeatInSeconds()"), "0.4") << tempo;
    }
}

TEST_F(ScriptScreenFunctionsTest, SettingsReadFromTexts) {
    startPlayer();
    // The text names only the width; the height is checked on its own below.
    EXPECT_EQ(scriptValue("settingsLoadSettingsFromString('{\"window\": {\"width\": 1280}, \"showMenu\": false}')"),
              "undefined");
    EXPECT_EQ(WindowSettings::getInstance().width, 1280u);
    // Fields the text leaves out do not keep their current values: after startPlayer the height is
    // 36, as WrongArgumentKinds checks, and here it comes back as 1080.
    EXPECT_EQ(WindowSettings::getInstance().height, 1080u);

    EXPECT_EQ(scriptValue("settingsDemoLoadDemoSettingsFromString("
                          "'{\"title\": \"From script\", \"graphics\": {\"canvasWidth\": 1440, \"canvasHeight\": 1080}}')"),
              "undefined");
    EXPECT_EQ(DemoSettings::getInstance().title, "From script");
    // getScreenWidth follows the demo settings' canvasWidth, 1440, not the window width of 1280.
    EXPECT_EQ(scriptValue("getScreenWidth()"), "1440");

    // Text that is not JSON changes nothing; the log says so, the script gets undefined.
    std::string log;
    // The text is cut off after its first key, so it is not valid JSON.
    log = captureStandardOutput([] { EXPECT_EQ(scriptValue("settingsLoadSettingsFromString('{\"window\": ')"), "undefined"); });
    // The log quotes the refused text exactly as the script passed it.
    EXPECT_TRUE(contains(log, "Could not parse json! data:'{\"window\": '")) << log;
    log = captureStandardOutput(
        [] { EXPECT_EQ(scriptValue("settingsDemoLoadDemoSettingsFromString('not json')"), "undefined"); });
    EXPECT_TRUE(contains(log, "Could not parse json! data:'not json'")) << log;
    // The values from the successful loads above are still in place after both failures.
    EXPECT_EQ(WindowSettings::getInstance().width, 1280u);
    EXPECT_EQ(DemoSettings::getInstance().title, "From script");
}

TEST_F(ScriptScreenFunctionsTest, SettingsSavedToFilesReportFailedWrites) {
    startPlayer();
    // Set before saving so that the file holds 640.
    WindowSettings::getInstance().setDimensions(640, 480);
    // settingsFileName() returns a reference, so assigning to it changes where
    // settingsSaveSettings writes.
    settingsFileName() = scratch->path() + "/saved.json";
    EXPECT_EQ(scriptValue("settingsSaveSettings()"), "undefined");
    // Shrinking the window back means that a width of 640 after the load below can only have come
    // from the file.
    WindowSettings::getInstance().setDimensions(64, 36);
    ASSERT_TRUE(loadSettings(scratch->path() + "/saved.json"));
    EXPECT_EQ(WindowSettings::getInstance().width, 640u);

    DemoSettings::getInstance().title = "Saved";
    // The demo settings are written to script.json in the project directory; settingsFileName()
    // does not steer this save.
    EXPECT_EQ(scriptValue("settingsDemoSaveDemoSettings()"), "undefined");
    EXPECT_TRUE(contains(readTextFile(scratch->path() + "/script.json"), "\"title\": \"Saved\""));

    // A directory that does not exist cannot take the file.
    settingsFileName() = scratch->path() + "/missing/settings.json";
    // A failed write still returns undefined to the script; only the log reports it.
    std::string log = captureStandardOutput([] { EXPECT_EQ(scriptValue("settingsSaveSettings()"), "undefined"); });
    EXPECT_TRUE(contains(log, "Could not write settings file!")) << log;
    // The failed save leaves no file behind.
    EXPECT_FALSE(fileExists(scratch->path() + "/missing/settings.json"));
}

TEST_F(ScriptScreenFunctionsTest, UserExitAndTheKeysHeld) {
    startPlayer();
    // The script's value is its last expression, so one call sets the flag and the next reads it
    // back.
    EXPECT_EQ(scriptValue("inputSetUserExit(true); inputIsUserExit()"), "true");
    // The flag belongs to the player's Input object, which the script functions share.
    EXPECT_TRUE(player().getInput()->isUserExit());
    EXPECT_EQ(scriptValue("inputSetUserExit(false); inputIsUserExit()"), "false");

    // SDLK_a is pushed along with the others but never appears in the key map below.
    const SDL_Keycode keys[] = {SDLK_3, SDLK_LCTRL, SDLK_a};
    const auto push = [&](Uint32 type) {
        for (SDL_Keycode key : keys) {
            SDL_Event event;
            // Clearing the whole union leaves every field that is not set below at zero.
            SDL_zero(event);
            event.type = type;
            event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
            event.key.keysym.sym = key;
            // SDL_PushEvent returns 1 once the event is queued; a failure ends only this lambda,
            // and the message carries SDL's error text.
            ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
        }
    };
    push(SDL_KEYDOWN);
    // Events sitting in SDL's queue do not touch the key map until they are polled.
    EXPECT_EQ(scriptValue("JSON.stringify(inputGetPressedKeyMap())"), "{}");
    // Polling takes the queued key-downs and sets the map's entries.
    EXPECT_EQ(scriptValue("inputPollEvents()"), "undefined");
    // SDLK_LCTRL shows up as "ctrl" and SDLK_3 as "number_3"; SDLK_a has no entry.
    EXPECT_EQ(scriptValue("JSON.stringify(inputGetPressedKeyMap())"), "{\"ctrl\":true,\"number_3\":true}");
    // The script's object is a copy: changing it changes nothing held.
    EXPECT_EQ(scriptValue("var keys = inputGetPressedKeyMap(); keys.number_9 = true;"
                          "JSON.stringify(inputGetPressedKeyMap())"),
              "{\"ctrl\":true,\"number_3\":true}");
    // The same keys come back as releases, and polling them clears every entry.
    push(SDL_KEYUP);
    EXPECT_EQ(scriptValue("inputPollEvents(); JSON.stringify(inputGetPressedKeyMap())"), "{}");
}

// Every function with arguments of the wrong kind (or extra ones): what the script
// gets back; the state checks below show that none of them changed anything.
TEST_F(ScriptScreenFunctionsTest, WrongArgumentKinds) {
    startPlayer();
    // Sets a known tempo so that the timer cases below, and the final check, can be compared
    // against 120.
    scriptValue("timerSetBeatsPerMinute(120)");
    const struct {
        const char *call;
        const char *result;
    } cases[] = {
        {"getScreenWidth('wide')", "64"},
        {"getScreenHeight({})", "36"},
        {"settingsWindowSetWindowDimensions('1280', true)", "undefined"},
        {"settingsWindowSetWindowDimensions(1280)", "undefined"},
        {"settingsLoadSettingsFromString({window: {width: 10}})", "undefined"},
        {"settingsDemoLoadDemoSettingsFromString(42)", "undefined"},
        {"settingsDemoLoadDemoSettingsFromString()", "undefined"},
        {"inputSetUserExit(1)", "<error: TypeError: boolean required, found 1 (stack index 0)>"},
        {"inputSetUserExit('true')", "<error: TypeError: boolean required, found 'true' (stack index 0)>"},
        {"inputSetUserExit()", "<error: TypeError: boolean required, found undefined (stack index 0)>"},
        {"inputIsUserExit(true)", "false"},
        {"inputPollEvents(1, 2)", "undefined"},
        {"JSON.stringify(inputGetPressedKeyMap('ctrl'))", "{}"},
        {"menuSetQuit(1)", "<error: TypeError: boolean required, found 1 (stack index 0)>"},
        {"menuSetQuit(null)", "<error: TypeError: boolean required, found null (stack index 0)>"},
        {"menuGetWidth(800)", "0"},
        {"menuGetHeight(400)", "0"},
        {"timerSetBeatsPerMinute('140')", "undefined"},
        {"timerSetBeatsPerMinute()", "undefined"},
        {"timerGetBeatsPerMinute(60)", "120"},
        {"timerGetBeatInSeconds(60)", "0.5"},
    };
    // All cases run in order in one heap, so a call that changed state would show in later
    // results; for example, timerGetBeatsPerMinute(60) must still read 120 after the '140' and
    // no-argument setters.
    for (const auto &c : cases) {
        EXPECT_EQ(scriptValue(c.call), c.result) << c.call;
    }
    EXPECT_EQ(WindowSettings::getInstance().width, 64u);
    EXPECT_EQ(WindowSettings::getInstance().height, 36u);
    // The canvas width is still 64 after the loads given an object, a number and no argument.
    EXPECT_EQ(DemoSettings::getInstance().graphics.canvasWidth, 64.0f);
    EXPECT_FALSE(player().getInput()->isUserExit());
    EXPECT_DOUBLE_EQ(player().getTimer().getBeatsPerMinute(), 120.0);
}

}  // namespace
