// Settings files: reading section by section over the defaults, type and range
// errors, the written form, and writes that fail without losing the old file.
#include "EnginePlayer.h"
#include "Settings.h"
#include "SettingsFile.h"
#include "io/File.h"
#include "support/TestSupport.h"
#include "time/Fps.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <sys/stat.h>

namespace {

using nlohmann::json;

class SettingsFileTest : public ::testing::Test {
protected:
    void SetUp() override { resetEngineState(); }
    void TearDown() override { resetEngineState(); }

    ScratchDirectory scratch;
};

// A window section that gives only the width still replaces the whole window record, so the
// 800x600 and the windowed mode set above fall back to the defaults of 1080 high and fullscreen.
// The canvas then follows from the width: 1280 wide at 16:9 is 720 high, centred in 1080 rows as
// (1080 - 720) / 2 = 180. The gui section is absent, so its tool flag stays as set.
TEST_F(SettingsFileTest, SectionReplacesItsWholeRecordOverTheDefaults) {
    WindowSettings::getInstance().setDimensions(800, 600);
    WindowSettings::getInstance().fullscreen = false;
    GuiSettings::getInstance().tool = true;
    writeTextFile("settings.json", R"({"window": {"width": 1280}})");
    ASSERT_TRUE(loadSettings("settings.json"));
    const WindowSettings &window = WindowSettings::getInstance();
    EXPECT_EQ(window.width, 1280u);
    EXPECT_EQ(window.height, 1080u);
    EXPECT_TRUE(window.fullscreen);
    EXPECT_TRUE(window.verticalSync);
    EXPECT_EQ(window.canvasWidth, 1280u);
    EXPECT_EQ(window.canvasHeight, 720u);
    EXPECT_EQ(window.canvasY, 180u);
    EXPECT_TRUE(GuiSettings::getInstance().tool);

}

// A section that is no object is reported, not silently read as the defaults.
TEST_F(SettingsFileTest, SectionOfTheWrongKindIsATypeError) {
    // Values away from their defaults show that a refused text leaves every section as it was. The
    // port 1 and the width 1280 are checked after each case.
    GuiSettings::getInstance().gnuRocketPort = 1;
    WindowSettings::getInstance().setDimensions(1280, 720);
    // The bad value may sit in a named section or be the whole text, as with a top-level array or
    // null.
    const char *cases[] = {R"({"gui": 5})", R"({"window": "x"})", R"({"logger": 5})", "[]", "null"};
    for (const char *text : cases) {
        // The report is printed rather than returned, so the output is captured to look for the
        // type message.
        std::string out = captureStandardOutput([&] { EXPECT_FALSE(loadSettingsFromString(text)) << text; });
        EXPECT_NE(out.find("type must be object"), std::string::npos) << out;
        EXPECT_EQ(GuiSettings::getInstance().gnuRocketPort, 1) << text;
        EXPECT_EQ(WindowSettings::getInstance().width, 1280u) << text;
    }
    // Demo texts fail the same way, including a nested object such as clearColor given as a
    // number.
    const char *demoCases[] = {R"({"fft": []})", R"({"graphics": {"clearColor": 1}})", "[1]", "null"};
    for (const char *text : demoCases) {
        // The title is set again before each case, so one case cannot hide a change made by
        // another.
        DemoSettings::getInstance().title = "kept";
        std::string out = captureStandardOutput([&] { EXPECT_FALSE(loadDemoSettingsFromString(text)) << text; });
        EXPECT_NE(out.find("type must be object"), std::string::npos) << out;
        EXPECT_EQ(DemoSettings::getInstance().title, "kept") << text;
    }
}

// The text after the closing brace does not fail the read. Only the first JSON value in the file
// is taken.
TEST_F(SettingsFileTest, DemoSettingsReachTheClockTheCounterAndTheCanvas) {
    writeTextFile("script.json",
                  R"({"graphics": {"canvasWidth": 1440, "canvasHeight": 1080, "clearColor": {"r": 0.5}},
                      "targetFps": 60, "beatsPerMinute": 120, "custom": {"list": [1, "two"]}} trailing text)");
    ASSERT_TRUE(loadDemoSettings("script.json"));
    // Copying the demo values into the player is a separate step. Without it the frame counter and
    // the clock would keep their own rates.
    EnginePlayer::getInstance().applyDemoSettings();
    const DemoSettings &demo = DemoSettings::getInstance();
    // The aspect ratio is derived from the canvas, 1440 / 1080 = 1.3333334, and is not read as
    // given.
    EXPECT_FLOAT_EQ(demo.graphics.aspectRatio, 1.3333334f);
    EXPECT_EQ(demo.graphics.displayModes.size(), 5u);
    EXPECT_EQ(demo.graphics.shaderProgramDefault, "Default");
    EXPECT_DOUBLE_EQ(demo.graphics.clearColor.r, 0.5);
    // Components missing from clearColor read as 1.0, although the saved default colour further
    // down is all zeros.
    EXPECT_DOUBLE_EQ(demo.graphics.clearColor.g, 1.0);
    EXPECT_DOUBLE_EQ(demo.graphics.clearColor.a, 1.0);
    EXPECT_EQ(demo.custom.get(), json::parse(R"({"list": [1, "two"]})"));
    EXPECT_EQ(WindowSettings::getInstance().canvasWidth, 1440u);
    // The 1440-wide canvas is centred in the default 1920-wide window: (1920 - 1440) / 2 = 240.
    EXPECT_EQ(WindowSettings::getInstance().canvasX, 240u);
    EXPECT_DOUBLE_EQ(EnginePlayer::getInstance().getFps().getTargetFps(), 60.0);
    EXPECT_DOUBLE_EQ(EnginePlayer::getInstance().getTimer().getBeatsPerMinute(), 120.0);
}

TEST_F(SettingsFileTest, ProjectFileIsPreferredOverTheWorkingDirectory) {
    mkdir("data", 0755);
    // With a project path set, a relative name is looked up under it before the working directory.
    setProjectPath("data");
    writeTextFile("data/script.json", R"({"title": "from project"})");
    writeTextFile("script.json", R"({"title": "from working directory"})");
    ASSERT_TRUE(loadDemoSettings("script.json"));
    EXPECT_EQ(DemoSettings::getInstance().title, "from project");

    // Saving a file the project does not have writes it into the working directory.
    ASSERT_TRUE(saveDemoSettings("other.json"));
    // The project has no other.json, so the save lands in the working directory.
    EXPECT_TRUE(fileExists("other.json"));
    EXPECT_FALSE(fileExists("data/other.json"));
    ASSERT_TRUE(saveDemoSettings("script.json"));
    // The project already holds script.json, so the save overwrites that copy and not the one in
    // the working directory.
    EXPECT_EQ(json::parse(readTextFile("data/script.json"))["title"], "from project");
}

TEST_F(SettingsFileTest, FailedSectionKeepsItselfAndLaterOnesButNotEarlierOnes) {
    // showMenu is given a non-default value so the test can tell whether the bad showMenu entry
    // changed it.
    showMenu() = true;
    std::string out = captureStandardOutput([] {
        // Only showMenu has the wrong kind. The gui, window and audio values are applied even
        // though the read as a whole reports failure, and showMenu keeps its old value.
        EXPECT_FALSE(loadSettingsFromString(
            R"({"gui": {"tool": true}, "window": {"width": 640}, "logger": {"logLevel": 4},
                "audio": {"mute": true}, "showMenu": 0})"));
    });
    EXPECT_TRUE(GuiSettings::getInstance().tool);
    EXPECT_EQ(WindowSettings::getInstance().width, 640u);
    EXPECT_TRUE(AudioSettings::getInstance().mute);
    EXPECT_TRUE(showMenu());
    // A read from a string labels its report with data:' where a file read names the file.
    EXPECT_NE(out.find("Could not parse json! data:'"), std::string::npos) << out;
    EXPECT_NE(out.find("type must be boolean"), std::string::npos) << out;
}

TEST_F(SettingsFileTest, WrongJsonKindsFailTheRead) {
    // Each case puts a JSON kind where another is expected, such as a string or a boolean for a
    // number, a number for a boolean or a string, and null for a number.
    const char *cases[] = {
        R"({"gui": {"gnuRocketPort": "1338"}})",   R"({"gui": {"gnuRocketPort": true}})",
        R"({"gui": {"tool": 1}})",                 R"({"gui": {"logFile": 7}})",
        R"({"logger": {"duplicateLogGracePeriod": null}})",
    };
    for (const char *text : cases) {
        // diff is in none of the texts. Resetting it and checking it afterwards shows that a
        // refused text sets nothing beside the bad value.
        GuiSettings::getInstance().diff = false;
        captureStandardOutput([&] { EXPECT_FALSE(loadSettingsFromString(text)) << text; });
        EXPECT_FALSE(GuiSettings::getInstance().diff) << text;
    }
    const char *demoCases[] = {
        R"({"graphics": {"displayModes": {"width": 1}}})",
        R"({"graphics": {"canvasWidth": false}})",
        R"({"fft": {"enable": "yes"}})",
    };
    for (const char *text : demoCases) {
        DemoSettings::getInstance().title = "kept";
        captureStandardOutput([&] { EXPECT_FALSE(loadDemoSettingsFromString(text)) << text; });
        EXPECT_EQ(DemoSettings::getInstance().title, "kept") << text;
    }
}

// Pairs a text with a check that the refused field kept its default. Any valid field in the same
// text must still be read.
struct RangeCase {
    const char *text;
    std::function<bool()> keptDefault;
};

TEST_F(SettingsFileTest, OutOfRangeNumbersAreRefusedAndTheRestIsRead) {
    // Unlike wrong kinds, a number out of range does not fail the read. The field keeps its
    // default and a message is printed, as the port of 70000 shows, while the tool flag in the
    // same section is still taken. Zero is refused for the width, as are values past 32 bits for
    // the level and a start position of 1e30.
    const RangeCase cases[] = {
        {R"({"gui": {"gnuRocketPort": 70000, "tool": true}})",
         [] { return GuiSettings::getInstance().gnuRocketPort == 1338 && GuiSettings::getInstance().tool; }},
        {R"({"gui": {"fileHistorySize": -1}})", [] { return GuiSettings::getInstance().fileHistorySize == 1; }},
        {R"({"gui": {"fileRefreshThreadSleep": -150}})",
         [] { return GuiSettings::getInstance().fileRefreshThreadSleep == 150; }},
        {R"({"logger": {"logLevel": 3000000000}})", [] { return LoggerSettings::getInstance().logLevel == 3; }},
        {R"({"logger": {"duplicateLogGracePeriod": -5}})",
         [] { return LoggerSettings::getInstance().duplicateLogGracePeriod == 1000; }},
        {R"({"audio": {"samples": 65536}})", [] { return AudioSettings::getInstance().samples == 4096; }},
        {R"({"window": {"width": -1920}})", [] { return WindowSettings::getInstance().width == 1920; }},
        {R"({"window": {"width": 0}})", [] { return WindowSettings::getInstance().width == 1920; }},
        {R"({"window": {"height": 4294967295}})", [] { return WindowSettings::getInstance().height == 1080; }},
        {R"({"logger": {"logLevel": 6}})", [] { return LoggerSettings::getInstance().logLevel == 3; }},
        {R"({"gui": {"startPosition": 1e30}})", [] { return GuiSettings::getInstance().startPosition == 0.0; }},
    };
    for (const RangeCase &c : cases) {
        // Each case starts from the defaults, because the predicates compare against the default
        // values.
        resetEngineState();
        std::string out = captureStandardOutput([&] { EXPECT_TRUE(loadSettingsFromString(c.text)) << c.text; });
        EXPECT_TRUE(c.keptDefault()) << c.text;
        EXPECT_NE(out.find("Settings value out of range"), std::string::npos) << c.text;
    }
    // Fractions of integer fields are truncated, not refused.
    ASSERT_TRUE(loadSettingsFromString(R"({"gui": {"gnuRocketPort": 1339.9}})"));
    EXPECT_EQ(GuiSettings::getInstance().gnuRocketPort, 1339);
    // The largest 64-bit unsigned value is the top edge of this field, so it is accepted
    // unchanged.
    ASSERT_TRUE(loadSettingsFromString(R"({"logger": {"duplicateLogGracePeriod": 18446744073709551615}})"));
    EXPECT_EQ(LoggerSettings::getInstance().duplicateLogGracePeriod, 18446744073709551615ull);
}

TEST_F(SettingsFileTest, AspectRatioMustBePositiveAndFinite) {
    // A ratio that is zero or below, or too large for a float such as 1e39, is refused. So is a
    // ratio derived from a zero-high canvas or from 3e38 / 1e-30, which also overflows a float.
    const char *cases[] = {
        R"({"graphics": {"aspectRatio": 0}})",
        R"({"graphics": {"aspectRatio": -1.5}})",
        R"({"graphics": {"aspectRatio": 1e39}})",
        R"({"graphics": {"canvasHeight": 0}})",
        R"({"graphics": {"canvasWidth": 3e38, "canvasHeight": 1e-30}})",
    };
    for (const char *text : cases) {
        resetEngineState();
        // The read still succeeds. Only the bad number is dropped, with an ERROR line, and the
        // ratio and canvas stay at the 1920x1080 defaults.
        std::string out = captureStandardOutput([&] { EXPECT_TRUE(loadDemoSettingsFromString(text)) << text; });
        EXPECT_FLOAT_EQ(DemoSettings::getInstance().graphics.aspectRatio, 1920.0f / 1080.0f) << text;
        EXPECT_EQ(WindowSettings::getInstance().canvasWidth, 1920u) << text;
        EXPECT_NE(out.find("ERROR"), std::string::npos) << text;
    }
}

// Numbers that would stall the frame loop or leave no canvas to draw into.
TEST_F(SettingsFileTest, UnusableDemoNumbersKeepTheirDefaults) {
    // A positive frame rate below 1 is refused. Fractional and oversized canvas sides are refused
    // too, among them 2^64, which does not fit 64 bits. Ratios far from 1 are refused, such as 1 /
    // 16384 from a 1 x 16384 canvas.
    const char *cases[] = {
        R"({"targetFps": 1e-9})",
        R"({"targetFps": 0.5})",
        R"({"graphics": {"canvasWidth": 0.5}})",
        R"({"graphics": {"canvasWidth": 1e-9}})",
        R"({"graphics": {"canvasHeight": 1e30}})",
        R"({"graphics": {"canvasHeight": 18446744073709551616}})",
        R"({"graphics": {"aspectRatio": 1e-9}})",
        R"({"graphics": {"aspectRatio": 1e30}})",
        R"({"graphics": {"canvasWidth": 1, "canvasHeight": 16384}})",
        // Tempos the script setters refuse: every beat and row length divides by them.
        R"({"beatsPerMinute": 0})",
        R"({"beatsPerMinute": -120})",
        R"({"rowsPerBeat": 0})",
        R"({"rowsPerBeat": -0.0})",
        R"({"rowsPerBeat": -8})",
    };
    for (const char *text : cases) {
        resetEngineState();
        std::string out = captureStandardOutput([&] { EXPECT_TRUE(loadDemoSettingsFromString(text)) << text; });
        const DemoSettings &demo = DemoSettings::getInstance();
        // The checks cover every field named in the cases, so each case confirms that the others
        // also stayed at their defaults.
        EXPECT_EQ(demo.targetFps, 500.0) << text;
        EXPECT_FLOAT_EQ(demo.graphics.aspectRatio, 1920.0f / 1080.0f) << text;
        EXPECT_EQ(WindowSettings::getInstance().canvasWidth, 1920u) << text;
        EXPECT_EQ(demo.beatsPerMinute, 100.0) << text;
        EXPECT_EQ(demo.rowsPerBeat, 8.0) << text;
        EXPECT_NE(out.find("ERROR"), std::string::npos) << text;
    }
    // The edges of the ranges are usable.
    ASSERT_TRUE(loadDemoSettingsFromString(R"({"targetFps": 1, "graphics": {"canvasWidth": 1, "canvasHeight": 1}})"));
    EXPECT_EQ(DemoSettings::getInstance().targetFps, 1.0);
    EXPECT_EQ(WindowSettings::getInstance().canvasWidth, 1080u);
    // Any positive tempo is taken, as by the setters; the clock keeps its seeks in range.
    ASSERT_TRUE(loadDemoSettingsFromString(R"({"beatsPerMinute": 1e-308, "rowsPerBeat": 1e-308})"));
    EXPECT_EQ(DemoSettings::getInstance().beatsPerMinute, 1e-308);
    EXPECT_EQ(DemoSettings::getInstance().rowsPerBeat, 1e-308);
}

// A frame rate of 0 or below asks for no frame limit: it is kept, and frames do not sleep.
TEST_F(SettingsFileTest, FrameRateOfZeroOrBelowMeansNoFrameLimit) {
    // std::to_string writes these as 0.000000, -1.000000 and -0.500000. All three are valid JSON
    // numbers.
    for (double target : {0.0, -1.0, -0.5}) {
        resetEngineState();
        const std::string text = "{\"targetFps\": " + std::to_string(target) + "}";
        std::string out = captureStandardOutput([&] { EXPECT_TRUE(loadDemoSettingsFromString(text)) << text; });
        EXPECT_EQ(DemoSettings::getInstance().targetFps, target) << text;
        EXPECT_EQ(out.find("ERROR"), std::string::npos) << out;
        // An Fps built after the read reports no sleep time, so frames run unthrottled.
        Fps fps;
        EXPECT_EQ(fps.getSleepTime(), 0.0) << text;
    }
}

// The depth sets how many arrays are opened and closed. For example, 3 gives [[[]]].
std::string nested(int depth) {
    return std::string(depth, '[') + std::string(depth, ']');
}

// Copying, dumping and freeing a value recurse once per level: a deep one is refused
// while parsing, in both files and in texts.
TEST_F(SettingsFileTest, DeeplyNestedJsonIsRefused) {
    // A file of 100000 levels is refused before any section is applied, so the title set
    // beforehand survives.
    std::string deep = nested(100000);
    writeTextFile("script.json", R"({"title": "deep", "custom": )" + deep + "}");
    DemoSettings::getInstance().title = "kept";
    std::string out = captureStandardOutput([] { EXPECT_FALSE(loadDemoSettings("script.json")); });
    EXPECT_NE(out.find("JSON nested deeper than 256 levels"), std::string::npos) << out.substr(0, 300);
    EXPECT_EQ(DemoSettings::getInstance().title, "kept");

    // The gui section comes before the deep audio value, yet its tool flag stays false. The whole
    // text is refused while parsing, before sections are read.
    writeTextFile("deep.json", R"({"gui": {"tool": true}, "audio": )" + deep + "}");
    out = captureStandardOutput([] { EXPECT_FALSE(loadSettings("deep.json")); });
    EXPECT_NE(out.find("JSON nested deeper than 256 levels"), std::string::npos);
    EXPECT_FALSE(GuiSettings::getInstance().tool);
    // The outer object adds one level, so this text is 258 deep and refused.
    captureStandardOutput([] { EXPECT_FALSE(loadSettingsFromString(R"({"showMenu": )" + nested(257) + "}")); });

    // 256 levels in all are read and handed on unchanged.
    ASSERT_TRUE(loadDemoSettingsFromString(R"({"custom": )" + nested(255) + "}"));
    EXPECT_EQ(DemoSettings::getInstance().custom.get().dump(), nested(255));
}

TEST_F(SettingsFileTest, BrokenFilesChangeNothing) {
    // The cases are an empty file, a missing closing brace and a comment, which the parser does
    // not accept.
    const char *texts[] = {"", "{\"gui\": {\"tool\": true}", "{\"gui\": // comment\n {}}"};
    for (const char *text : texts) {
        writeTextFile("broken.json", text);
        std::string out = captureStandardOutput([] { EXPECT_FALSE(loadSettings("broken.json")); });
        EXPECT_FALSE(GuiSettings::getInstance().tool) << text;
        EXPECT_NE(out.find("Could not parse json! file:'broken.json'"), std::string::npos) << out;
        // A failed read does not record the file name, so a later save without a name still goes
        // to the previous file.
        EXPECT_EQ(settingsFileName(), "settings.json");
    }
    mkdir("directory.json", 0755);
    // A directory and a missing file also fail.
    EXPECT_FALSE(loadSettings("directory.json"));
    EXPECT_FALSE(loadSettings("missing.json"));
}

TEST_F(SettingsFileTest, SavedSettingsReadBackTheSame) {
    GuiSettings &gui = GuiSettings::getInstance();
    gui.tool = true;
    // The host is UTF-8 text. The saved form keeps it as raw bytes, not escapes.
    gui.gnuRocketHost = "h\xc3\xa4st";
    gui.startPosition = 12.25;
    WindowSettings::getInstance().setDimensions(1024, 768);
    LoggerSettings::getInstance().duplicateLogGracePeriod = 5;
    AudioSettings::getInstance().device = "speakers";
    showMenu() = false;
    captureStandardOutput([] { ASSERT_TRUE(saveSettings("saved.json")); });

    std::string text = readTextFile("saved.json");
    // The saved text uses four-space indentation with audio as its first key, and it ends in a
    // newline.
    EXPECT_EQ(text.rfind("{\n    \"audio\": {\n        \"capture\": false,", 0), 0u) << text;
    EXPECT_EQ(text.back(), '\n');
    EXPECT_NE(text.find("\"gnuRocketHost\": \"h\xc3\xa4st\""), std::string::npos);
    // Canvas values are not saved. They are derived again from the window size on reading.
    EXPECT_EQ(text.find("canvas"), std::string::npos);

    std::string before = getSettingsJsonString();
    // After a reset, reading the file back has to give the same JSON, which proves nothing saved
    // is lost.
    resetEngineState();
    captureStandardOutput([] { ASSERT_TRUE(loadSettings("saved.json")); });
    EXPECT_EQ(getSettingsJsonString(), before);
    EXPECT_EQ(settingsFileName(), "saved.json");
    // The canvas is rebuilt from 1024x768: 1024 wide at 16:9 is 576 high, which fits in the 768
    // rows.
    EXPECT_EQ(WindowSettings::getInstance().canvasHeight, 576u);
    EXPECT_FALSE(showMenu());

    // An empty name means the file last read.
    GuiSettings::getInstance().editor = true;
    // An empty name writes to saved.json, the name recorded by the successful read above.
    captureStandardOutput([] { ASSERT_TRUE(saveSettings("")); });
    EXPECT_TRUE(json::parse(readTextFile("saved.json"))["gui"]["editor"].get<bool>());
}

TEST_F(SettingsFileTest, SavedDemoSettingsReadBackTheSame) {
    DemoSettings &demo = DemoSettings::getInstance();
    demo.graphics.displayModes = {DisplayMode(320, 200)};
    demo.graphics.setCanvasDimensions(1000, 500);
    demo.graphics.model.optimizeGraph = true;
    demo.fft.size = 512;
    demo.custom.set(json::parse(R"({"a": [1, 2, {"b": null}]})"));
    std::string before = getDemoSettingsJsonString();
    json written = json::parse(before);
    // The counts pin the saved form: 13 top-level keys and 18 graphics keys. A field added or
    // dropped changes them.
    EXPECT_EQ(written.size(), 13u);
    EXPECT_EQ(written["graphics"].size(), 18u);
    // Display modes are written as objects, with keys in sorted order.
    EXPECT_EQ(written["graphics"]["displayModes"], json::parse(R"([{"height": 200, "width": 320}])"));
    EXPECT_EQ(written["graphics"]["clearColor"], json::parse(R"({"a": 0.0, "b": 0.0, "g": 0.0, "r": 0.0})"));

    resetEngineState();
    // Reading the saved text after a reset has to reproduce it exactly.
    captureStandardOutput([&] { ASSERT_TRUE(loadDemoSettingsFromString(before)); });
    EXPECT_EQ(getDemoSettingsJsonString(), before);
}

TEST_F(SettingsFileTest, FailedWriteIsReportedAndKeepsTheOldFile) {
    writeTextFile("settings.json", "old");
    // Bytes that are not UTF-8 make the dump fail, so nothing is written and the old content
    // stays.
    GuiSettings::getInstance().gnuRocketHost = "\xff not UTF-8";
    std::string out = captureStandardOutput([] { EXPECT_FALSE(saveSettings("settings.json")); });
    EXPECT_EQ(readTextFile("settings.json"), "old");
    EXPECT_NE(out.find("Could not parse json! file:'settings.json'"), std::string::npos) << out;

    GuiSettings::getInstance().gnuRocketHost = "localhost";
    // A name in a directory that does not exist fails at writing, with its own message.
    out = captureStandardOutput([] { EXPECT_FALSE(saveSettings("missing-directory/settings.json")); });
    EXPECT_NE(out.find("Could not write settings file"), std::string::npos) << out;

    mkdir("occupied.json", 0755);
    // A directory in the place of the file also makes the write fail.
    out = captureStandardOutput([] { EXPECT_FALSE(saveSettings("occupied.json")); });
    EXPECT_NE(out.find("Could not write settings file"), std::string::npos) << out;
    // No temporary file is left behind.
    EXPECT_EQ(system("test $(ls -A | wc -l) -eq 2"), 0);
}

}  // namespace
