// The player in the test process: what the frames draw into the main output
// framebuffer, the pause, roll-back of a demo whose pass fails, the window title and
// what is left after the exit sequence.
#include "support/PlayerTestSupport.h"
#include "support/GlTestProgram.h"
#include "graphics/TextureOpenGl.h"

#include "BuildInfo.h"
#include "io/MemoryManager.h"
#include "script/ScriptDuktape.h"
#include "ui/Input.h"
#include "ui/Window.h"
#include "ui/WindowSdl.h"

#include <imgui.h>

#include <functional>
#include <sstream>
#include <vector>

namespace {

void expectColour(const Rgba &pixel, const Rgba &expected) {
    EXPECT_NEAR(pixel.r, expected.r, 1) << pixel;
    EXPECT_NEAR(pixel.g, expected.g, 1) << pixel;
    EXPECT_NEAR(pixel.b, expected.b, 1) << pixel;
    EXPECT_EQ(pixel.a, expected.a) << pixel;
}

struct OutputColourCase {
    const char *name;
    nlohmann::json settings;
    const char *run;
    Rgba expected;
};

void PrintTo(const OutputColourCase &c, std::ostream *out) {
    *out << c.name;
}

class PlayerOutputColourTest : public PlayerTest, public testing::WithParamInterface<OutputColourCase> {};

TEST_P(PlayerOutputColourTest, ColourOfTheFrameIsLeftInTheOutputFramebuffer) {
    const OutputColourCase &c = GetParam();
    TinyProject project;
    project.settings = c.settings;
    project.demo = std::string("Demo.prototype.postInit = function() {};\n"
                               "Demo.prototype.run = function() {") +
                   c.run + "};\n";
    startPlayer(project);

    player().processFrame();
    player().processFrame();

    expectColour(outputPixel(0, 0), c.expected);
    expectColour(outputPixel(32, 18), c.expected);
    expectColour(outputPixel(63, 35), c.expected);
}

const nlohmann::json ORANGE_CLEAR_COLOUR = {
    {"graphics", {{"clearColor", {{"r", 1.0}, {"g", 0.5}, {"b", 0.0}, {"a", 1.0}}}}}};

INSTANTIATE_TEST_SUITE_P(
    Player, PlayerOutputColourTest,
    testing::Values(OutputColourCase{"DemoClearColourWhenTheDemoDrawsNothing", ORANGE_CLEAR_COLOUR, "",
                                     Rgba{255, 128, 0, 255}},
                    OutputColourCase{"DemoClearingThroughWebGl", ORANGE_CLEAR_COLOUR,
                                     "gl.clearColor(0.25, 0.5, 1.0, 1.0); gl.clear(gl.COLOR_BUFFER_BIT);",
                                     Rgba{64, 128, 255, 255}}),
    [](const testing::TestParamInfo<OutputColourCase> &info) { return info.param.name; });

// The last frame the loop draws is the first whose time is at or past the demo's length;
// then the loop ends and that picture stays. A definition that stops at the length is
// not drawn in it (definitions draw while start <= time < end), so the demo ends on its
// clear colour; one that runs past the length is. Frames that take 40 ms, as on a loaded
// machine, put that frame well past the length.
struct LastFrameCase {
    const char *name;
    double duration;
    Rgba expected;
};

void PrintTo(const LastFrameCase &c, std::ostream *out) {
    *out << c.name;
}

class PlayerLastFrameTest : public PlayerTest, public testing::WithParamInterface<LastFrameCase> {};

TEST_P(PlayerLastFrameTest, TheLastFrameIsTheFirstAtOrPastTheLength) {
    const LastFrameCase &c = GetParam();
    TinyProject project;
    project.length = 0.5;
    project.settings = {{"graphics", {{"clearColor", {{"r", 0.0}, {"g", 0.0}, {"b", 1.0}, {"a", 1.0}}}}}};
    project.demo = "var times = [];\n"
                   "Demo.prototype.init = function() {\n"
                   "    this.loader.setScene('main', {'useFbo': false});\n"
                   "    this.loader.addAnimation([{'image': '_embedded/defaultWhite.png', 'start': 0, 'duration': " +
                   std::to_string(c.duration) +
                   "}]);\n"
                   "};\n"
                   "Demo.prototype.run = function() {\n"
                   "    times.push(getSceneTimeFromStart());\n"
                   "    for (var end = Date.now() + 40; Date.now() < end;) {}\n"
                   "    this.player.drawAnimation(this.loader);\n"
                   "};\n";
    startPlayer(project);
    ASSERT_TRUE(runDemo(60000));
    std::vector<double> times;
    const std::string list = scriptValue("times.join(' ')");
    std::istringstream numbers(list);
    for (double time = 0.0; numbers >> time;) {
        times.push_back(time);
    }
    ASSERT_GE(times.size(), 2u) << list;
    EXPECT_GE(times.back(), 0.5) << list;
    EXPECT_LT(times[times.size() - 2], 0.5) << list;
    expectColour(outputPixel(32, 18), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Player, PlayerLastFrameTest,
                         testing::Values(LastFrameCase{"AScenePastTheLengthIsInIt", 1.5, Rgba{255, 255, 255, 255}},
                                         LastFrameCase{"ASceneEndingAtTheLengthIsNot", 0.5, Rgba{0, 0, 255, 255}}),
                         [](const testing::TestParamInfo<LastFrameCase> &info) { return info.param.name; });

TEST_F(PlayerTest, LibraryAfterItsFirstThreeScriptsSeesTheDemoSettings) {
    // Project files take the place of compiled-in ones of the same name.
    ASSERT_EQ(system(("mkdir -p '" + scratch->path() + "/_embedded'").c_str()), 0);
    auto probe = [](const char *variable) {
        return std::string("var ") + variable +
               " = typeof Settings === 'object' && typeof Settings.demo === 'object' ? Settings.demo.title : 'none';\n";
    };
    writeTextFile(scratch->path() + "/_embedded/polyfill.js", probe("seenFirst"));
    writeTextFile(scratch->path() + "/_embedded/Utils.js", probe("seenAfterSettings"));
    startPlayer();

    EXPECT_EQ(scriptValue("seenFirst"), "none");
    EXPECT_EQ(scriptValue("seenAfterSettings"), "Tiny");
}

TEST_F(PlayerTest, PausedFramesDrawNothingUntilARedrawIsForced) {
    TinyProject project;
    project.length = 10.0;
    startPlayer(project);
    player().processFrame();

    int passes = 0;
    player().setDrawCallback([&passes] { passes++; });
    player().processFrame();
    EXPECT_EQ(passes, 1);

    // The clock stops a little after the last frame's time: that moment is drawn once.
    player().getTimer().pause(true);
    player().processFrame();
    EXPECT_EQ(passes, 2);
    uint64_t framesBefore = player().getFps().getFrameCount();
    for (int i = 0; i < 3; i++) {
        player().processFrame();
    }
    EXPECT_EQ(passes, 2);
    EXPECT_EQ(player().getFps().getFrameCount(), framesBefore);

    player().forceRedraw();
    player().processFrame();
    EXPECT_EQ(passes, 3);
    EXPECT_FALSE(player().isRedrawForced());
    player().processFrame();
    EXPECT_EQ(passes, 3);

    // Seeking while paused (Ctrl+2 in tool mode) moves the clock and draws one frame.
    uint64_t before = player().getTimer().getTimeInMilliseconds();
    Input::seek(1.0);
    // (The seek goes through seconds as a double and may land a millisecond short.)
    EXPECT_NEAR(static_cast<double>(player().getTimer().getTimeInMilliseconds()), before + 1000.0, 1.0);
    player().processFrame();
    player().processFrame();
    EXPECT_EQ(passes, 4);
}

// The first version paints the output red; the second paints it green, then fails.
const char *const WORKING_DEMO = R"(
Demo.prototype.postInit = function() {};
Demo.prototype.run = function() {
    gl.clearColor(1, 0, 0, 1);
    gl.clear(gl.COLOR_BUFFER_BIT);
    drawnBy = "first";
    if (typeof failEverywhere !== "undefined") { throw new Error("broken too"); }
};
Demo.prototype.deinit = function() {};
)";

const char *const BROKEN_DEMO = R"(
Demo.prototype.postInit = function() {};
Demo.prototype.run = function() {
    gl.clearColor(0, 1, 0, 1);
    gl.clear(gl.COLOR_BUFFER_BIT);
    drawnBy = "second";
    throw new Error("broken");
};
Demo.prototype.deinit = function() {};
)";

const Rgba RED{255, 0, 0, 255};
const Rgba GREEN{0, 255, 0, 255};

// What the file watcher does with a changed "Demo.js": the newest text is loaded.
Script *reloadDemo(const std::string &directory, const std::string &text) {
    writeTextFile(directory + "/Demo.js", text);
    Script *script = MemoryManager<Script>::getInstance().getResource("Demo.js", false);
    EXPECT_NE(script, nullptr);
    if (script) {
        EXPECT_TRUE(script->load(false));
    }
    return script;
}

TEST_F(PlayerTest, ReloadThatBreaksTheDemoPassRollsBackToThePreviousPicture) {
    TinyProject project;
    project.demo = WORKING_DEMO;
    startPlayer(project);
    player().processFrame();
    EXPECT_EQ(outputPixel(32, 18), RED);

    Script *script = reloadDemo(scratch->path(), BROKEN_DEMO);
    player().processFrame();
    EXPECT_EQ(scriptValue("drawnBy"), "second");
    EXPECT_EQ(outputPixel(32, 18), GREEN);
    EXPECT_FALSE(script->isError());
    EXPECT_STREQ(script->getData(), WORKING_DEMO);
    EXPECT_TRUE(player().isRedrawForced());

    player().processFrame();
    EXPECT_EQ(scriptValue("drawnBy"), "first");
    EXPECT_EQ(outputPixel(32, 18), RED);
}

TEST_F(PlayerTest, DemoWhoseRolledBackVersionFailsTooStaysInErrorWithoutReloading) {
    TinyProject project;
    project.demo = WORKING_DEMO;
    startPlayer(project);
    player().processFrame();

    Script *script = reloadDemo(scratch->path(), BROKEN_DEMO);
    ASSERT_EQ(scriptValue("failEverywhere = true"), "true");
    player().processFrame();  // the new version fails and is rolled back
    player().processFrame();  // the old one fails as well
    EXPECT_TRUE(script->isError());

    ASSERT_EQ(scriptValue("drawnBy = 'nobody'"), "nobody");
    LoggerSettings::getInstance().logLevel = LOG_LEVEL_DEBUG;
    std::string log = captureStandardOutput([] {
        for (int i = 0; i < 5; i++) {
            player().processFrame();
        }
    });
    EXPECT_EQ(scriptValue("drawnBy"), "nobody");
    EXPECT_EQ(log.find("Loaded script"), std::string::npos) << log;
    EXPECT_EQ(log.find("Deinitialized script"), std::string::npos) << log;
}

TEST(PlayerTitleTest, SuffixShowsVersionTimeLengthRoundedRateAndPause) {
    const std::string version = std::string(" (v") + ENGINE_VERSION + ", " + ENGINE_COMMIT + ")  - ";
    EXPECT_EQ(EnginePlayer::buildTitleSuffix("01:05", "03:00", 59.6, true),
              version + "01:05/03:00, 60 FPS (PAUSED)");
    EXPECT_EQ(EnginePlayer::buildTitleSuffix("00:00", "--:--", 59.4, false), version + "00:00/--:--, 59 FPS");

    const struct {
        double seconds;
        const char *text;
    } lengths[] = {{180.0, "03:00"}, {3665.0, "01:05"}, {0.2, "00:00"}, {0.0, "--:--"}, {-1.0, "--:--"}};
    for (const auto &length : lengths) {
        EXPECT_EQ(EnginePlayer::formatLength(length.seconds), length.text) << length.seconds;
    }
}

TEST_F(PlayerTest, TitleOfAPausedDemoAt65SecondsOf180) {
    TinyProject project;
    project.length = 180.0;
    startPlayer(project);
    player().processFrame();
    // A seek counts from the clock's last update: paused and updated first, the clock
    // shows 65 s however long the first frame took.
    Timer &timer = player().getTimer();
    timer.pause(true);
    timer.update();
    timer.setTime(65.0);
    player().processFrame();

    Window *window = player().getWindow(WINDOW_TYPE_MAIN);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->getTitle(), "Tiny");
    std::string suffix = window->getTitleSuffix();
    std::string expectedEnd = " FPS (PAUSED)";
    EXPECT_NE(suffix.find("  - 01:05/03:00, "), std::string::npos) << suffix;
    ASSERT_GE(suffix.size(), expectedEnd.size());
    EXPECT_EQ(suffix.substr(suffix.size() - expectedEnd.size()), expectedEnd) << suffix;
}

TEST_F(PlayerTest, ExitLeavesNoThreadRunningAndNoWindowBehind) {
    startPlayer();
    player().processFrame();
    player().processFrame();

    EXPECT_TRUE(player().exit());
    started = false;
    EXPECT_EQ(countEngineThreads(), 1);
    EXPECT_EQ(player().getWindow(WINDOW_TYPE_MAIN), nullptr);
    EXPECT_EQ(player().getWindow(WINDOW_TYPE_CURRENT), nullptr);
    EXPECT_TRUE(MemoryManager<Script>::getInstance().getResources().empty());
    EXPECT_TRUE(MemoryManager<Fbo>::getInstance().getResources().empty());
    EXPECT_FALSE(hasLoggerClock());
}

}  // namespace

namespace {

// A frame whose pass paints the output `colour` and leaves the demo's transparent
// black to clear the window with; `after` runs at the end of the pass. Returns the
// window's pixel at (x, y).
template <typename After>
Rgba windowPixelAfterPass(EnginePlayer &player, const Rgba &colour, int x, int y, After after) {
    player.setDrawCallback([colour, after] {
        glClearColor(colour.r / 255.0f, colour.g / 255.0f, colour.b / 255.0f, colour.a / 255.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        after();
    });
    player.processFrame();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    return GlTestWindow::readPixel(x, y);
}

Rgba windowPixelAfterPass(EnginePlayer &player, const Rgba &colour, int x, int y) {
    return windowPixelAfterPass(player, colour, x, y, [] {});
}

TEST_F(PlayerTest, OutputIsShownLetterboxedInTheMainWindow) {
    WindowSettings::getInstance().setDimensions(64, 48);
    startPlayer();
    player().processFrame();
    // Only the quad brings the pass's picture into the window, which is cleared after
    // the pass.
    const Rgba green{0, 255, 0, 255};
    EXPECT_EQ(windowPixelAfterPass(player(), green, 32, 24), green);
    const WindowSettings &window = WindowSettings::getInstance();
    EXPECT_EQ(window.canvasY, 6u);
    EXPECT_EQ(window.canvasHeight, 36u);
    EXPECT_EQ(GlTestWindow::readPixel(32, 7), green);

    // A half-transparent picture is blended over the window's clear colour.
    Rgba blended = windowPixelAfterPass(player(), Rgba{255, 0, 0, 128}, 32, 24);
    EXPECT_NEAR(blended.r, 128, 1) << blended;
    EXPECT_EQ(blended.g, 0) << blended;
    EXPECT_EQ(blended.b, 0) << blended;

    // Depth state that the demo's pass leaves behind does not hide its output.
    const Rgba blue{0, 0, 255, 255};
    EXPECT_EQ(windowPixelAfterPass(player(), blue, 32, 24,
                                   [] {
                                       glEnable(GL_DEPTH_TEST);
                                       glDepthFunc(GL_NEVER);
                                   }),
              blue);
    glDepthFunc(GL_LEQUAL);

    // The bars outside the canvas are black, not whatever the buffer held.
    EXPECT_EQ(GlTestWindow::readPixel(32, 2), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(GlTestWindow::readPixel(32, 45), (Rgba{0, 0, 0, 255}));
}

// A window made half the size of the output framebuffer samples its mip levels: each
// frame shows its own picture there, not the levels of an earlier one.
TEST_F(PlayerTest, AWindowSmallerThanTheOutputShowsEachFramesOwnPicture) {
    startPlayer();
    player().processFrame();
    WindowSettings::getInstance().setDimensions(32, 18);
    for (const Rgba &colour : {Rgba{255, 0, 0, 255}, Rgba{0, 0, 255, 255}, Rgba{0, 255, 0, 255}}) {
        EXPECT_EQ(windowPixelAfterPass(player(), colour, 16, 9), colour);
    }
}

// The default texture, uploaded beside the default shaders' compiles, is the whole
// white picture on every unit once the player has started.
TEST_F(PlayerTest, DefaultTextureIsTheWhitePictureOnEveryUnit) {
    startPlayer();
    auto *texture = dynamic_cast<TextureOpenGl *>(Texture::getDefault());
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getWidth(), 1920);
    EXPECT_EQ(texture->getHeight(), 1080);
    for (uint32_t unit = 0; unit < DemoSettings::getInstance().graphics.maxTextureUnits; unit++) {
        glActiveTexture(GL_TEXTURE0 + unit);
        GLint bound = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        EXPECT_EQ(bound, static_cast<GLint>(texture->getId())) << unit;
    }
    glActiveTexture(GL_TEXTURE0);
    std::vector<uint8_t> pixels(1920u * 1080u * 4u, 0);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    EXPECT_EQ(std::count(pixels.begin(), pixels.end(), uint8_t{255}), static_cast<std::ptrdiff_t>(pixels.size()));

    // Complete for sampling: a quad that samples unit 0, minified 1920 x 1080 into the
    // window, is white (an incomplete texture samples black).
    GlTestProgram program;
    ASSERT_TRUE(program.isLinked());
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const float corners[] = {-1, -1, 0, 0, 0, 1, -1, 0, 1, 0, -1, 1, 0, 0, 1, 1, 1, 0, 1, 1};
    GLuint vertexArray = 0;
    GLuint buffer = 0;
    glGenVertexArrays(1, &vertexArray);
    glBindVertexArray(vertexArray);
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 5 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 5 * sizeof(float), reinterpret_cast<void *>(3 * sizeof(float)));
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, 64, 36);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    program.use();
    program.setMvp(identity);
    program.setTint(1, 1, 1, 1);
    program.setUseTexture(true);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    EXPECT_EQ(GlTestWindow::readPixel(32, 18), (Rgba{255, 255, 255, 255}));
    glUseProgram(0);
    glBindVertexArray(0);
    glDeleteBuffers(1, &buffer);
    glDeleteVertexArrays(1, &vertexArray);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

struct LeftState {
    const char *name;
    std::function<void()> leave;    // what the demo's pass leaves behind
    std::function<bool()> kept;     // the demo still has it in its next frame
    std::function<void()> restore;  // back to the renderer's defaults
};

GLint integerOf(GLenum name) {
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

// Each of these once turned the whole window black or changed its colours.
TEST_F(PlayerTest, OutputPassDrawsWhateverStateTheDemoLeavesAndKeepsThatState) {
    WindowSettings::getInstance().setDimensions(64, 48);
    startPlayer();
    player().processFrame();
    GLuint sampler = 0;
    glGenSamplers(1, &sampler);
    glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, GL_NEAREST_MIPMAP_NEAREST);
    glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
    const float transparent[4] = {0, 0, 0, 0};
    glSamplerParameterfv(sampler, GL_TEXTURE_BORDER_COLOR, transparent);
    glSamplerParameterf(sampler, GL_TEXTURE_MIN_LOD, 20.0f);
    glSamplerParameterf(sampler, GL_TEXTURE_MAX_LOD, 20.0f);

    const LeftState states[] = {
        {"front faces culled",
         [] {
             glEnable(GL_CULL_FACE);
             glCullFace(GL_FRONT_AND_BACK);
         },
         [] { return glIsEnabled(GL_CULL_FACE) == GL_TRUE; }, [] { glDisable(GL_CULL_FACE); }},
        {"colour mask off", [] { glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE); },
         [] {
             GLboolean mask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
             glGetBooleanv(GL_COLOR_WRITEMASK, mask);
             return mask[0] == GL_FALSE && mask[3] == GL_FALSE;
         },
         [] { glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE); }},
        {"blending to nothing", [] { glBlendFunc(GL_ZERO, GL_ZERO); },
         [] { return integerOf(GL_BLEND_SRC_RGB) == GL_ZERO; },
         [] { glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA); }},
        {"minimum blend equation", [] { glBlendEquation(GL_MIN); },
         [] { return integerOf(GL_BLEND_EQUATION_RGB) == GL_MIN; }, [] { glBlendEquation(GL_FUNC_ADD); }},
        {"rasterizer discard", [] { glEnable(GL_RASTERIZER_DISCARD); },
         [] { return glIsEnabled(GL_RASTERIZER_DISCARD) == GL_TRUE; }, [] { glDisable(GL_RASTERIZER_DISCARD); }},
        {"sampler on unit 0", [sampler] { glBindSampler(0, sampler); },
         [sampler] { return integerOf(GL_SAMPLER_BINDING) == static_cast<GLint>(sampler); },
         [] { glBindSampler(0, 0); }},
    };
    const Rgba green{0, 255, 0, 255};
    for (const LeftState &state : states) {
        SCOPED_TRACE(state.name);
        // The pass clears its picture first, as a demo's run would with its own state.
        player().setDrawCallback([&state, green] {
            state.restore();
            glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
            glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
            state.leave();
        });
        player().processFrame();
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        EXPECT_EQ(GlTestWindow::readPixel(32, 24), green);
        EXPECT_EQ(GlTestWindow::readPixel(32, 2), (Rgba{0, 0, 0, 255}));
        EXPECT_TRUE(state.kept());

        // The next frame's clear reaches the output framebuffer even so: a pass that
        // draws nothing leaves the clear colour, not the last picture.
        player().setDrawCallback([&state] { EXPECT_TRUE(state.kept()); });
        player().processFrame();
        EXPECT_EQ(outputPixel(32, 18), (Rgba{0, 0, 0, 0}));
        state.restore();
    }
    glDeleteSamplers(1, &sampler);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace

namespace {

TEST_F(PlayerTest, EditorWindowAppearsOnTheFirstFrameWithTheEditorOnAndGoesAtExit) {
    startPlayer();
    player().processFrame();
    EXPECT_EQ(player().getWindow(WINDOW_TYPE_EDITOR), nullptr);
    EXPECT_EQ(ImGui::GetIO().BackendPlatformUserData, nullptr);

    GuiSettings::getInstance().editor = true;
    player().processFrame();
    Window *editor = player().getWindow(WINDOW_TYPE_EDITOR);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->getTitle(), "Tiny");
    EXPECT_NE(ImGui::GetIO().BackendPlatformUserData, nullptr);
    EXPECT_NE(ImGui::GetIO().BackendRendererUserData, nullptr);
    player().processFrame();
    EXPECT_EQ(player().getWindow(WINDOW_TYPE_EDITOR), editor);

    EXPECT_TRUE(player().exit());
    started = false;
    EXPECT_EQ(player().getWindow(WINDOW_TYPE_EDITOR), nullptr);
    EXPECT_EQ(ImGui::GetCurrentContext(), nullptr);
    EXPECT_EQ(WindowSdl::getContextReferenceCount(), 0);
}

}  // namespace
