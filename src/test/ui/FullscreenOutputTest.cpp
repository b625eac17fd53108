// The program on an X server whose screen is smaller than the window settings and of
// another shape than the canvas: the fullscreen default must show the whole picture,
// letterboxed, on the screen the user sees. The screen is read back from the server.
#include "support/BuildPaths.h"
#include "support/PrivateXServer.h"
#include "support/TestSupport.h"
#include "support/TinyProject.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int SCREEN_WIDTH = 320;
constexpr int SCREEN_HEIGHT = 240;

using Pixel = ScreenPixel;

Pixel pixelAt(const std::vector<unsigned char> &screen, int x, int yFromTop) {
    return screenPixelAt(screen, SCREEN_WIDTH, x, yFromTop);
}

bool isRed(const Pixel &p) {
    return p.r > 200 && p.g < 50 && p.b < 50;
}

bool isBlack(const Pixel &p) {
    return p.r < 30 && p.g < 30 && p.b < 30;
}

// Starts the engine on a private X server with a screen smaller than its window and
// grabs the screen once the demo's first frame shows (or the last grab before the
// engine ended); empty when the screen could never be read.
std::vector<unsigned char> firstRedScreen() {
    PrivateXServer server(SCREEN_WIDTH, SCREEN_HEIGHT);
    if (server.display().empty()) {
        ADD_FAILURE() << "Xvfb did not start";
        return {};
    }
    // The window settings keep their default, 1920x1080, larger than the screen.
    pid_t engine = fork();
    if (engine == 0) {
        setenv("DISPLAY", server.display().c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        execl(engineBinary, engineBinary, "--show-menu=false", "--project-path=.", static_cast<char *>(nullptr));
        _exit(127);
    }
    if (engine < 0) {
        ADD_FAILURE() << "could not start the engine";
        return {};
    }

    // Waits for the demo's first frame on the screen.
    std::vector<unsigned char> screen;
    for (int attempt = 0; attempt < 120; attempt++) {
        screen = server.grabScreen();
        if (!screen.empty() && isRed(pixelAt(screen, SCREEN_WIDTH / 2, SCREEN_HEIGHT / 2))) {
            break;
        }
        int status = 0;
        if (waitpid(engine, &status, WNOHANG) == engine) {
            engine = -1;
            break;
        }
        usleep(250000);
    }
    if (engine > 0) {
        kill(engine, SIGKILL);
        waitpid(engine, nullptr, 0);
    }
    return screen;
}

TEST(FullscreenOutputTest, PictureFillsASmallerScreenLetterboxed) {
    if (system("command -v Xvfb >/dev/null && command -v ffmpeg >/dev/null") != 0) {
        GTEST_SKIP() << "needs Xvfb and ffmpeg";
    }
    ScratchDirectory scratch;
    TinyProject project;
    project.length = 60.0;
    // The default 16:9 canvas on a 4:3 screen: bars above and below.
    project.settings = {{"graphics", {{"canvasWidth", 1920}, {"canvasHeight", 1080}}}};
    project.demo = "Demo.prototype.postInit = function() {};\n"
                   "Demo.prototype.run = function() { gl.clearColor(1, 0, 0, 1); gl.clear(gl.COLOR_BUFFER_BIT); };\n";
    writeTinyProject(".", project);
    writeTextFile("settings.json", R"({"logger": {"showMessageBox": false}})");

    std::vector<unsigned char> screen = firstRedScreen();
    ASSERT_FALSE(screen.empty()) << "the screen could not be read\n" << readTextFile("stdout.log");
    // The canvas is 320x180, centred: 30 rows of bar above and below it.
    struct Expected {
        int x, y;
        bool red;
    };
    const Expected points[] = {
        {0, 30, true},   {319, 30, true},   {0, 209, true},  {319, 209, true}, {160, 120, true},
        {160, 29, false}, {160, 210, false}, {0, 0, false},   {319, 239, false},
    };
    for (const Expected &point : points) {
        Pixel p = pixelAt(screen, point.x, point.y);
        EXPECT_TRUE(point.red ? isRed(p) : isBlack(p))
            << point.x << "," << point.y << ": " << p.r << " " << p.g << " " << p.b << "\n"
            << readTextFile("stdout.log");
    }
}

}  // namespace
