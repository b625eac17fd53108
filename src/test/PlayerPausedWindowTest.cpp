// A paused demo whose main window changes size or mode (Ctrl+F, a resize) shows its
// picture at once: on a real X server (a private Xvfb), the screen the user sees shows
// the paused picture, not a black window until the demo plays on.
#include "support/PlayerTestSupport.h"
#include "support/PrivateXServer.h"

#include "ui/Window.h"
#include "ui/WindowSdl.h"

#include <SDL.h>

#include <functional>
#include <memory>

namespace {

constexpr int SCREEN_WIDTH = 320;
constexpr int SCREEN_HEIGHT = 240;

void pressCtrlF(Window &) { pushShortcut(SDLK_f); }

struct WindowChange {
    const char *name;
    bool editor;
    // Fullscreen windows are made at the screen's size; without a window manager
    // (Xvfb) a windowed one stays at its size, centred, whatever its mode.
    bool startFullscreen;
    std::function<void(Window &)> change;
};

class PausedWindowChangeTest : public PlayerTest, public ::testing::WithParamInterface<WindowChange> {
protected:
    // The server outlives the player, whose exit closes its windows there.
    void TearDown() override {
        PlayerTest::TearDown();
        server.reset();
    }

    std::unique_ptr<PrivateXServer> server = std::make_unique<PrivateXServer>(SCREEN_WIDTH, SCREEN_HEIGHT);
};

TEST_P(PausedWindowChangeTest, ThePausedPictureIsShown) {
    const WindowChange &c = GetParam();
    ASSERT_FALSE(server->display().empty()) << "Xvfb did not start";
    setenv("DISPLAY", server->display().c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    GuiSettings &gui = GuiSettings::getInstance();
    gui.tool = true;
    gui.editor = c.editor;
    LoggerSettings::getInstance().showMessageBox = false;
    WindowSettings &window = WindowSettings::getInstance();
    window.setDimensions(160, 90);
    window.fullscreen = c.startFullscreen;
    TinyProject project;
    project.length = 100.0;
    project.settings = {{"graphics", {{"canvasWidth", 160}, {"canvasHeight", 90}}}};
    project.demo = "Demo.prototype.init = function() { drawn = 0; };\n"
                   "Demo.prototype.postInit = function() {};\n"
                   "Demo.prototype.run = function() { drawn++; gl.clearColor(1, 0, 0, 1); "
                   "gl.clear(gl.COLOR_BUFFER_BIT); };\n";
    startPlayer(project);
    player().processFrame();
    player().getTimer().pause(true);
    player().processFrame();
    player().processFrame();
    const std::string drawnBefore = scriptValue("drawn");

    c.change(*player().getWindow(WINDOW_TYPE_MAIN));
    // The middle of the screen lies in the main window, on top after the change (Ctrl+F
    // raises it over the editor's). It turns red once the X server has carried the
    // change out, and stays red in the paused frames that follow.
    ScreenPixel middle{0, 0, 0};
    auto middleIsRed = [&] {
        player().processFrame();
        const std::vector<unsigned char> screen = server->grabScreen();
        middle = screen.empty() ? ScreenPixel{-1, -1, -1}
                                : screenPixelAt(screen, SCREEN_WIDTH, SCREEN_WIDTH / 2, SCREEN_HEIGHT / 2);
        return middle.r > 200 && middle.g < 50 && middle.b < 50;
    };
    bool red = false;
    for (int frame = 0; frame < 30 && !red; frame++) {
        red = middleIsRed();
    }
    for (int frame = 0; frame < 3 && red; frame++) {
        red = middleIsRed();
    }
    EXPECT_TRUE(red) << "the middle of the screen is " << middle.r << " " << middle.g << " " << middle.b;
    // Still paused: the change drew the picture again, the clock did not move on.
    EXPECT_TRUE(player().getTimer().isPaused());
    EXPECT_NE(scriptValue("drawn"), drawnBefore);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, PausedWindowChangeTest,
    ::testing::Values(WindowChange{"CtrlFWithTheEditor", true, true, pressCtrlF},
                      WindowChange{"CtrlF", false, false, pressCtrlF},
                      WindowChange{"Resize", false, false,
                                   [](Window &main) {
                                       SDL_SetWindowSize(static_cast<WindowSdl &>(main).getSdlWindow(), 200, 150);
                                   }}),
    [](const ::testing::TestParamInfo<WindowChange> &info) { return info.param.name; });

}  // namespace
