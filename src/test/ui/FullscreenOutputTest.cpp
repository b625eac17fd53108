// The program on an X server whose screen is smaller than the window settings and of
// another shape than the canvas: the fullscreen default must show the whole picture,
// letterboxed, on the screen the user sees. The screen is read back from the server.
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

// A private Xvfb on a free display number, ended with the object.
class PrivateXServer {
public:
    PrivateXServer() {
        int fds[2];
        if (pipe(fds) != 0) {
            return;
        }
        pid = fork();
        if (pid == 0) {
            close(fds[0]);
            std::string screen = std::to_string(SCREEN_WIDTH) + "x" + std::to_string(SCREEN_HEIGHT) + "x24";
            std::string fd = std::to_string(fds[1]);
            freopen("/dev/null", "w", stderr);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
                   static_cast<char *>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        // Xvfb writes the number and its newline in two writes, and ends itself if the
        // second finds the pipe closed: the pipe is read up to the newline (or its end).
        std::string number;
        char c = 0;
        while (pid > 0 && read(fds[0], &c, 1) == 1 && c != '\n') {
            number += c;
        }
        close(fds[0]);
        if (c == '\n' && !number.empty()) {
            display = ":" + number;
        }
    }
    ~PrivateXServer() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }

    pid_t pid = -1;
    // Empty when the server did not start.
    std::string display;
};

struct Pixel {
    int r, g, b;
};

// The whole screen as the X server holds it, rows from the top; empty on failure.
std::vector<unsigned char> grabScreen(const std::string &display) {
    const char *file = "screen.rgb";
    std::string command = "ffmpeg -loglevel error -y -f x11grab -video_size " + std::to_string(SCREEN_WIDTH) + "x" +
                          std::to_string(SCREEN_HEIGHT) + " -i " + display +
                          " -frames:v 1 -f rawvideo -pix_fmt rgb24 " + file + " </dev/null";
    if (system(command.c_str()) != 0) {
        return {};
    }
    std::string bytes = readTextFile(file);
    if (bytes.size() != static_cast<size_t>(SCREEN_WIDTH * SCREEN_HEIGHT * 3)) {
        return {};
    }
    return std::vector<unsigned char>(bytes.begin(), bytes.end());
}

Pixel pixelAt(const std::vector<unsigned char> &screen, int x, int yFromTop) {
    size_t at = (static_cast<size_t>(yFromTop) * SCREEN_WIDTH + static_cast<size_t>(x)) * 3;
    return {screen[at], screen[at + 1], screen[at + 2]};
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
    PrivateXServer server;
    if (server.display.empty()) {
        ADD_FAILURE() << "Xvfb did not start";
        return {};
    }
    // The window settings keep their default, 1920x1080, larger than the screen.
    pid_t engine = fork();
    if (engine == 0) {
        setenv("DISPLAY", server.display.c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        execl(ENGINE_BINARY, ENGINE_BINARY, "--show-menu=false", "--project-path=.", static_cast<char *>(nullptr));
        _exit(127);
    }
    if (engine < 0) {
        ADD_FAILURE() << "could not start the engine";
        return {};
    }

    // Waits for the demo's first frame on the screen.
    std::vector<unsigned char> screen;
    for (int attempt = 0; attempt < 120; attempt++) {
        screen = grabScreen(server.display);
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
