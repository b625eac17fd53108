// Xvfb started on a display number it picks itself, read back with ffmpeg's X11 grab,
// its windows listed with xwininfo.
#include "support/PrivateXServer.h"

#include "support/TestSupport.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

PrivateXServer::PrivateXServer(int width, int height) : screenWidth(width), screenHeight(height) {
    int fds[2];
    if (pipe(fds) != 0) {
        return;
    }
    pid = fork();
    if (pid == 0) {
        close(fds[0]);
        std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
        std::string fd = std::to_string(fds[1]);
        if (!freopen("/dev/null", "w", stderr)) {
            _exit(127);
        }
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
        displayName = ":" + number;
    }
}

PrivateXServer::~PrivateXServer() {
    if (pid > 0) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
}

std::vector<unsigned char> PrivateXServer::grabScreen() const {
    const std::string file = "screen-" + std::to_string(getpid()) + ".rgb";
    // Without the pointer, which would hide what lies under it.
    std::string command = "ffmpeg -loglevel error -y -f x11grab -draw_mouse 0 -video_size " +
                          std::to_string(screenWidth) + "x" + std::to_string(screenHeight) + " -i " + displayName +
                          " -frames:v 1 -f rawvideo -pix_fmt rgb24 " + file + " </dev/null";
    if (displayName.empty() || system(command.c_str()) != 0) {
        return {};
    }
    std::string bytes = readTextFile(file);
    std::remove(file.c_str());
    if (bytes.size() != static_cast<size_t>(screenWidth) * static_cast<size_t>(screenHeight) * 3) {
        return {};
    }
    return std::vector<unsigned char>(bytes.begin(), bytes.end());
}

bool PrivateXServer::hasWindowNamed(const std::string &name) const {
    if (displayName.empty()) {
        return false;
    }
    std::string command = "xwininfo -display " + displayName + " -root -tree 2>/dev/null";
    FILE *pipe = popen(command.c_str(), "r");
    if (!pipe) {
        return false;
    }
    std::string listing;
    char buffer[4096];
    size_t count;
    while ((count = fread(buffer, 1, sizeof(buffer), pipe)) > 0) {
        listing.append(buffer, count);
    }
    pclose(pipe);
    // xwininfo quotes each window's name.
    return listing.find("\"" + name + "\"") != std::string::npos;
}

ScreenPixel screenPixelAt(const std::vector<unsigned char> &screen, int width, int x, int yFromTop) {
    size_t at = (static_cast<size_t>(yFromTop) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3;
    return {screen[at], screen[at + 1], screen[at + 2]};
}
