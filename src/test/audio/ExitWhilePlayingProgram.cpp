// Plays a looping song and ends through exit() while it plays, as a library's
// fatal-error handler ends a program (Xlib's, when the display goes away): the static
// objects are destroyed while SDL's audio thread may still be mixing. A handler
// registered before the audio output was made runs after the output is destroyed; by
// then its device must have stopped calling back, which SDL's disk driver shows: the
// file it writes stops growing. Sanitizer builds report whatever the callback reached
// after it was freed. Run with SDL_AUDIODRIVER=disk and SDL_DISKAUDIOFILE set.
// Usage: engine_exit_while_playing <song.ogg>
// Exit status: 0 through exit(); 3 when the device still called back after the output
// was destroyed; 1 when the song does not play; 2 on a wrong call.
#include "Logger.h"
#include "Settings.h"
#include "audio/AudioSdl.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

// A plain array: it must outlive every static object, being read after they are gone.
char outputPath[4096];

long long outputSize() {
    struct stat status;
    return stat(outputPath, &status) == 0 ? static_cast<long long>(status.st_size) : -1;
}

// The disk driver writes a buffer every few milliseconds while the device calls back.
void checkCallbacksStopped() {
    const long long before = outputSize();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const long long after = outputSize();
    if (after != before) {
        fprintf(stderr, "The audio device still called back once the audio output was destroyed: %lld -> %lld bytes\n",
                before, after);
        fflush(stderr);
        _exit(3);
    }
}

}  // namespace

int main(int argc, char **argv) {
    const char *output = getenv("SDL_DISKAUDIOFILE");
    if (argc < 2 || !output || static_cast<size_t>(snprintf(outputPath, sizeof(outputPath), "%s", output)) >= sizeof(outputPath)) {
        fprintf(stderr, "usage: SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=<file> %s <song.ogg>\n", argv[0]);
        return 2;
    }
    // Before the audio output is made, so that it runs after the output is destroyed.
    atexit(checkCallbacksStopped);
    LoggerSettings::getInstance().logLevel = LOG_LEVEL_ERROR;
    DemoSettings::getInstance().songLoop = true;
    AudioSdl &audio = AudioSdl::getInstance();
    if (!audio.init() || !audio.load(argv[1]) || !audio.play(argv[1])) {
        return 1;
    }
    // Ends once the device has written a few buffers of the song.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (outputSize() < 8 * 4096 * 4 && std::chrono::steady_clock::now() < limit) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    exit(0);
}
