// A real X display for tests that need one (a fullscreen window, a message box, what the
// user sees on the screen): a private Xvfb on a free display number, ended with the
// object, and the screen read back from it.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

class PrivateXServer {
public:
    PrivateXServer(int width, int height);
    ~PrivateXServer();
    PrivateXServer(const PrivateXServer &) = delete;
    PrivateXServer &operator=(const PrivateXServer &) = delete;

    // ":<number>", empty when the server did not start.
    const std::string &display() const { return displayName; }
    int width() const { return screenWidth; }
    int height() const { return screenHeight; }

    // The whole screen, RGB rows from the top; empty when it could not be read.
    std::vector<unsigned char> grabScreen() const;
    // Whether a window of exactly this name is on the screen.
    bool hasWindowNamed(const std::string &name) const;

private:
    pid_t pid = -1;
    std::string displayName;
    int screenWidth;
    int screenHeight;
};

struct ScreenPixel {
    int r, g, b;
};

// The pixel at (x, y from the top) of a screen `width` pixels wide.
ScreenPixel screenPixelAt(const std::vector<unsigned char> &screen, int width, int x, int yFromTop);
