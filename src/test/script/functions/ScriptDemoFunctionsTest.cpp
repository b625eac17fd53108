// Scene time, playlist, canvas, window, device lists and GL errors as scripts use
// them, in a real heap; the GL cases on a real offscreen window.
#include "ScriptFunctionsTestSupport.h"

#include "EnginePlayer.h"
#include "support/GlTestFixture.h"
#include "ui/GuiSdl.h"

#include <epoxy/gl.h>

namespace {

TEST_F(ScriptFunctionsTest, PlaylistAndCanvasGoIntoTheDemoSettings) {
    DemoSettings &demo = DemoSettings::getInstance();
    const struct {
        const char *length;
        double expected;
    } lengths[] = {{"'95.7s'", 95},   {"'  -12 seconds'", -12}, {"'+8'", 8}, {"'s95'", 0},
                   {"''", 0},         {"'99999999999'", 2147483647}, {"95.7", 0}, {"undefined", 0}};
    for (const auto &c : lengths) {
        // A value that is not a string leaves the length as the case before set it.
        demo.length = 0;
        valueOf(std::string("setPlaylistLength(") + c.length + ")");
        EXPECT_EQ(demo.length, c.expected) << c.length;
        EXPECT_EQ(numberOf("getSceneEndTime()"), c.expected) << c.length;
    }

    valueOf("setPlaylistMusic('intro.ogg')");
    EXPECT_EQ(demo.song, "intro.ogg");
    valueOf("setPlaylistMusic(3)");
    EXPECT_EQ(demo.song, "intro.ogg");

    valueOf("setScreenDimensions(640, 480)");
    EXPECT_EQ(demo.graphics.canvasWidth, 640.0f);
    EXPECT_EQ(demo.graphics.canvasHeight, 480.0f);
    EXPECT_FLOAT_EQ(demo.graphics.aspectRatio, 4.0f / 3.0f);

    // Only the ratio changes; it is computed in single precision.
    valueOf("setWindowScreenAreaAspectRatio(16, 10.1)");
    EXPECT_EQ(demo.graphics.aspectRatio, 16.0f / 10.1f);
    EXPECT_EQ(demo.graphics.canvasWidth, 640.0f);
    EXPECT_EQ(demo.graphics.canvasHeight, 480.0f);
}

TEST_F(ScriptFunctionsTest, SceneTimeFollowsTheDemoClock) {
    Timer &timer = EnginePlayer::getInstance().getTimer();
    timer.start();
    timer.pause(true);
    timer.setTime(5.0);
    DemoSettings::getInstance().length = 20;
    EXPECT_EQ(numberOf("getSceneStartTime()"), 0.0);
    EXPECT_EQ(numberOf("getSceneTimeFromStart()"), 5.0);
    EXPECT_EQ(numberOf("getSceneProgressPercent()"), 0.25);
    // Without a length the progress is negative, as the demo settings say -1.
    DemoSettings::getInstance().length = -1;
    EXPECT_EQ(numberOf("getSceneProgressPercent()"), -5.0);
}

TEST_F(ScriptFunctionsTest, DisplayModesComeFromTheDemoWhenTheWindowingLayerHasNone) {
    DemoSettings::getInstance().graphics.displayModes = {{640, 480}, {800, 600}};
    std::vector<DisplayMode> &modes = GuiSdl::getInstance().getDisplayModes();
    modes.clear();
    EXPECT_EQ(valueOf("JSON.stringify(getDisplayModes())"),
              R"([{"width":640,"height":480},{"width":800,"height":600}])");
    ASSERT_EQ(modes.size(), 2u);
    EXPECT_EQ(modes[1].width, 800u);

    // A list the windowing layer read itself is what scripts get.
    modes = {{1024, 768}};
    EXPECT_EQ(valueOf("JSON.stringify(getDisplayModes())"), R"([{"width":1024,"height":768}])");
    // Each call gives a new array that the script may change freely.
    EXPECT_EQ(valueOf("var m = getDisplayModes(); m.pop(); getDisplayModes().length"), "1");

    // No audio output exists yet, so there is no device to list.
    EXPECT_EQ(valueOf("var d = getAudioDevices(); Array.isArray(d) + ' ' + d.length"), "true 0");
}

TEST_F(ScriptFunctionsTest, WindowTitleWithoutAWindowDoesNothing) {
    ASSERT_EQ(EnginePlayer::getInstance().getWindow(WINDOW_TYPE_CURRENT), nullptr);
    EXPECT_EQ(valueOf("windowSetTitle('nowhere'); 'went on'"), "went on");
}

// The heap with an offscreen GL window registered as the player's main window.
class ScriptGlFunctionsTest : public ScriptFunctionsTest {
protected:
    void SetUp() override {
        ScriptFunctionsTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        gl = std::make_unique<GlTestWindow>(32, 32);
        ASSERT_TRUE(gl->isOpen()) << "no OpenGL 3.3 core window could be opened";
    }

    void TearDown() override {
        gl.reset();
        ScriptFunctionsTest::TearDown();
    }

    std::unique_ptr<GlTestWindow> gl;
};

TEST_F(ScriptGlFunctionsTest, WindowTitleGoesToTheCurrentWindow) {
    WindowSdl &window = gl->window();
    window.setTitle("before", " suffix");
    valueOf("windowSetTitle('From the script')");
    EXPECT_EQ(window.getTitle(), "From the script");
    EXPECT_EQ(window.getTitleSuffix(), "");
    valueOf("windowSetTitle({})");
    EXPECT_EQ(window.getTitle(), "From the script");
}

TEST_F(ScriptGlFunctionsTest, GraphicsHandleErrorsReportsPendingErrorsOnce) {
    std::string log = captureStandardOutput([&] {
        EXPECT_EQ(valueOf("graphicsHandleErrors()"), "0");
        glEnable(0x1234);
        EXPECT_EQ(valueOf("graphicsHandleErrors()"), "1");
        EXPECT_EQ(valueOf("graphicsHandleErrors()"), "0");
    });
    EXPECT_NE(log.find("GL_INVALID_ENUM"), std::string::npos) << log;
}

}  // namespace
