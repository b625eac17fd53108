// The utility functions against the real player on a real GL window: loading progress
// drawn frame by frame, the script error flag stopping the demo's frames, and the
// clear colour in the player's output framebuffer.
#include "support/PlayerTestSupport.h"

#include "io/MemoryManager.h"
#include "script/ScriptDuktape.h"
#include "script/bindings/ScriptBindingState.h"

#include <vector>

namespace {

// setResourceCount(2) followed by two notifications draws one frame per notification, each showing
// loaded over counted: 1/2 = 0.5, then 2/2 = 1.0. Once the loaded count reaches the total, both
// counters in the binding state go back to zero.
TEST_F(PlayerTest, EachLoadedResourceDrawsAFrameWithItsProgress) {
    startPlayer();
    std::vector<double> drawn;
    // The lambda captures the vector by reference, so it records the loading percent at the moment
    // each frame is drawn.
    player().setDrawCallback([&drawn] { drawn.push_back(player().getLoadingPercent()); });

    EXPECT_EQ(scriptValue("setResourceCount(2); notifyResourceLoaded(); notifyResourceLoaded()"), "undefined");
    EXPECT_EQ(drawn, (std::vector<double>{0.5, 1.0}));
    const ScriptBindingState &state = ScriptBindingState::getInstance();
    EXPECT_EQ(state.resourceCount, 0);
    EXPECT_EQ(state.resourcesLoaded, 0);

    // Counts add up, so a loader may announce its resources one at a time.
    drawn.clear();
    // The first batch finished and reset the counters, so this batch starts from zero. The two
    // counts add to 1 + 3 = 4 resources, and one load draws 1/4 = 0.25.
    scriptValue("setResourceCount(1); setResourceCount(3); notifyResourceLoaded()");
    EXPECT_EQ(drawn, (std::vector<double>{0.25}));
}

// The demo's init runs inside the first processFrame and draws a loading frame for each
// notification. Because loaded is set after each call, the final value of 3 shows that control
// came back to the script every time. Three notifications against a count of 3 leave the percent
// at 1.0 and reset the counters.
TEST_F(PlayerTest, DemoInitReportingItsResourcesLoadsThroughTheLoadingFrames) {
    TinyProject project;
    project.demo = "Demo.prototype.init = function() {\n"
                   "    setResourceCount(3);\n"
                   "    for (var i = 0; i < 3; i++) { notifyResourceLoaded(); loaded = i + 1; }\n"
                   "};\n"
                   "Demo.prototype.postInit = function() {};\n"
                   "Demo.prototype.run = function() {};\n";
    startPlayer(project);
    // The first frame loads the demo, drawing a loading frame for each resource.
    player().processFrame();
    Script *demo = MemoryManager<Script>::getInstance().getResource("Demo.js", false);
    ASSERT_NE(demo, nullptr);
    EXPECT_FALSE(demo->isError());
    EXPECT_EQ(scriptValue("loaded"), "3");
    EXPECT_EQ(player().getLoadingPercent(), 1.0);
    const ScriptBindingState &state = ScriptBindingState::getInstance();
    EXPECT_EQ(state.resourceCount, 0);
    EXPECT_EQ(state.resourcesLoaded, 0);
}

// run notifies with no resource count set. If the frame drawn by that notification ran run again,
// the notifications would recurse. Bounding the runs to one or two in a single processFrame checks
// that the recursion stops.
TEST_F(PlayerTest, NotificationFromTheDemosFrameDoesNotDrawItselfWithoutEnd) {
    TinyProject project;
    project.length = 10.0;
    project.demo = "Demo.prototype.init = function() {};\n"
                   "Demo.prototype.postInit = function() {};\n"
                   "Demo.prototype.run = function() {\n"
                   "    runs = (typeof runs === 'number' ? runs : 0) + 1;\n"
                   "    notifyResourceLoaded();\n"
                   "};\n";
    startPlayer(project);
    player().processFrame();
    // The global is read back as text; std::stoi throws if run never set it and the text is
    // "undefined".
    int runs = std::stoi(scriptValue("runs"));
    EXPECT_GE(runs, 1);
    EXPECT_LE(runs, 2);
    Script *demo = MemoryManager<Script>::getInstance().getResource("Demo.js", false);
    ASSERT_NE(demo, nullptr);
    EXPECT_FALSE(demo->isError());
}

// Two plain frames call run twice. After setScriptError(1) marks the demo script as errored,
// frames no longer call run, so the count stays at 2. A successful load clears the flag and the
// next frame runs again.
TEST_F(PlayerTest, ScriptErrorStopsTheDemoFramesUntilASuccessfulLoad) {
    TinyProject project;
    project.length = 10.0;
    project.demo = "Demo.prototype.init = function() {};\n"
                   "Demo.prototype.postInit = function() {};\n"
                   "Demo.prototype.run = function() { runs = (typeof runs === 'number' ? runs : 0) + 1; };\n";
    startPlayer(project);
    player().processFrame();
    player().processFrame();
    ASSERT_EQ(scriptValue("runs"), "2");

    scriptValue("setScriptError(1)");
    Script *demo = MemoryManager<Script>::getInstance().getResource("Demo.js", false);
    ASSERT_NE(demo, nullptr);
    EXPECT_TRUE(demo->isError());
    captureStandardOutput([&] {
        player().processFrame();
        player().processFrame();
    });
    EXPECT_EQ(scriptValue("runs"), "2");

    // A successful load (a hot reload of the file) clears the flag.
    captureStandardOutput([&] { ASSERT_TRUE(demo->load(false)); });
    player().processFrame();
    EXPECT_EQ(scriptValue("runs"), "3");
}

// The settings clear to opaque blue. Each case's run calls setClearColor and clears, overriding
// that blue, and then reads one pixel of the output framebuffer back as bytes.
TEST_F(PlayerTest, ClearColorShowsInTheClearedOutputFramebuffer) {
    TinyProject project;
    project.length = 10.0;
    project.demo = "Demo.prototype.init = function() {};\n"
                   "Demo.prototype.postInit = function() {};\n"
                   "Demo.prototype.run = function() {\n"
                   "    setClearColor(colour[0], colour[1], colour[2], colour[3]);\n"
                   "    gl.clear(gl.COLOR_BUFFER_BIT);\n"
                   "};\n";
    project.settings = {{"graphics", {{"clearColor", {{"r", 0.0}, {"g", 0.0}, {"b", 1.0}, {"a", 1.0}}}}}};
    startPlayer(project);
    // The expected bytes are the components times 255, rounded: 0.5 gives 127.5 → 128, and 0.25
    // gives 63.75 → 64.
    const struct {
        const char *colour;
        Rgba expected;
    } cases[] = {{"[0, 1, 0, 1]", {0, 255, 0, 255}},
                 // Components are taken as 0..1, not scaled from 0..255.
                 {"[1, 0.5, 0.25, 0.5]", {255, 128, 64, 128}}};
    for (const auto &c : cases) {
        // colour is a script global that run reads on the next processFrame, so it has to be set
        // before that frame.
        scriptValue(std::string("var colour = ") + c.colour);
        player().processFrame();
        EXPECT_EQ(outputPixel(10, 10), c.expected) << c.colour;
    }
}

}  // namespace
