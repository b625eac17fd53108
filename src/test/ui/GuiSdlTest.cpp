// Display modes of the first display: the filter against the demo canvas, and start-up
// on a headless driver.
#include "Logger.h"
#include "Settings.h"
#include "ui/GuiSdl.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Modes = std::vector<std::pair<uint32_t, uint32_t>>;

// Reduces modes to width and height pairs so that results compare with EXPECT_EQ and print as
// numbers on failure.
Modes sizes(const std::vector<DisplayMode> &modes) {
    Modes out;
    for (const DisplayMode &mode : modes) {
        out.emplace_back(mode.width, mode.height);
    }
    return out;
}

// Builds DisplayMode values from width and height pairs, the reverse of sizes, so that cases can
// be written as plain pairs.
std::vector<DisplayMode> displayModes(const Modes &list) {
    std::vector<DisplayMode> out;
    for (const auto &[width, height] : list) {
        out.emplace_back(width, height);
    }
    return out;
}

// One filter scenario: the modes in the order the platform lists them, the canvas size, and the
// sizes that must survive, in order.
struct FilterCase {
    const char *name;
    Modes platform;
    float canvasWidth;
    float canvasHeight;
    Modes expected;
};

void PrintTo(const FilterCase &c, std::ostream *out) {
    *out << c.name;
}

class DisplayModeFilterTest : public testing::TestWithParam<FilterCase> {};

TEST_P(DisplayModeFilterTest, KeepsUsableModesInPlatformOrder) {
    const FilterCase &c = GetParam();
    EXPECT_EQ(sizes(GuiSdl::filterDisplayModes(displayModes(c.platform), c.canvasWidth, c.canvasHeight)),
              c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, DisplayModeFilterTest,
    testing::Values(
        // Refresh-rate variants repeat a size; both 2560x1440 are larger in both directions.
        FilterCase{"LargerAndRepeated",
                   {{2560, 1440}, {2560, 1440}, {1920, 1080}, {1920, 1080}, {1280, 720}},
                   1920,
                   1080,
                   {{1920, 1080}, {1280, 720}}},
        FilterCase{"WiderButNotTaller", {{2560, 1080}, {1920, 1080}}, 1920, 1080, {{2560, 1080}, {1920, 1080}}},
        FilterCase{"TallerButNotWider", {{1080, 1920}}, 1920, 1080, {{1080, 1920}}},
        FilterCase{"RepeatOnlyAgainstLastKept",
                   {{1280, 720}, {1024, 768}, {1280, 720}},
                   1920,
                   1080,
                   {{1280, 720}, {1024, 768}, {1280, 720}}},
        FilterCase{"EmptyModesOfHeadlessDrivers", {{0, 0}, {800, 0}, {640, 480}}, 1920, 1080, {{640, 480}}},
        FilterCase{"AllLarger", {{3840, 2160}, {2560, 1440}}, 1920, 1080, {}},
        FilterCase{"FractionalCanvas", {{641, 481}, {640, 480}}, 640.5f, 480.5f, {{640, 480}}}),
    [](const testing::TestParamInfo<FilterCase> &info) { return info.param.name; });

// Only the skipped larger mode is traced. The kept 1920x1080 must not appear in the log at all.
TEST(DisplayModeFilterLogTest, SkippedLargerModesAreTraced) {
    LoggerSettings::getInstance().logLevel = LOG_LEVEL_TRACE;
    testing::internal::CaptureStdout();
    GuiSdl::filterDisplayModes(displayModes({{2560, 1440}, {1920, 1080}}), 1920, 1080);
    std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("TRACE:\nComputer has higher resolution than canvas: 2560x1440"), std::string::npos) << log;
    EXPECT_EQ(log.find("1920x1080"), std::string::npos) << log;
}

// The offscreen driver lists one 0x0 mode: nothing usable, so the list keeps what it had.
TEST(GuiSdlTest, InitOnAHeadlessDriverKeepsThePreviousList) {
    // The overwrite flag 0 keeps any SDL_VIDEODRIVER already set in the environment and picks the
    // offscreen driver only otherwise.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    GuiSdl &gui = GuiSdl::getInstance();
    // Seeds the list through the returned reference so the test can see that init leaves it alone
    // when no mode is usable.
    gui.getDisplayModes() = displayModes({{800, 600}});
    ASSERT_TRUE(gui.init());
    EXPECT_TRUE(gui.isInitialized());
    EXPECT_EQ(sizes(gui.getDisplayModes()), (Modes{{800, 600}}));
    EXPECT_TRUE(gui.exit());
    EXPECT_FALSE(gui.isInitialized());
    // A second exit on an already stopped GUI still reports success.
    EXPECT_TRUE(gui.exit());
}

// A benchmark program runs the player beside bare SDL windows of its own and starts
// the player again on other demos: the player's exit must not shut video under them.
TEST(GuiSdlTest, ExitKeepsVideoThatOtherCodeStillUses) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    // Video is started outside the player first, so the player's init and exit run on a subsystem
    // that already has another user.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0);
    SDL_Window *window = SDL_CreateWindow("other", 0, 0, 16, 16, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr);
    GuiSdl &gui = GuiSdl::getInstance();
    ASSERT_TRUE(gui.init());
    EXPECT_TRUE(gui.exit());
    // Video must still be initialized, and the foreign window must still be found by its ID, after
    // the player's exit.
    EXPECT_NE(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    EXPECT_EQ(SDL_GetWindowID(window) != 0 ? SDL_GetWindowFromID(SDL_GetWindowID(window)) : nullptr, window);
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    // One quit from the test brings video to zero, which shows the player's exit gave back its own
    // start of video and left none over.
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
}

TEST(GuiSdlTest, InitFailsWhenNoVideoDriverStarts) {
    // Overwrite 1 forces the unknown driver even when the environment names one, so init is sure
    // to fail.
    setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
    LoggerSettings::getInstance().showMessageBox = false;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(GuiSdl::getInstance().init());
    std::string log = testing::internal::GetCapturedStdout();
    // The failure is reported on stdout at error level with an "Error: " prefix, and the GUI stays
    // uninitialized.
    EXPECT_NE(log.find("ERROR:\nError: "), std::string::npos) << log;
    EXPECT_FALSE(GuiSdl::getInstance().isInitialized());
}

}  // namespace
