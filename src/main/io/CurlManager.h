// The HTTP layer's start-up and clean-up, held by the player: libcurl is loaded and
// initialised once, and cleaned up at exit after the transfers still running are
// cancelled.
#pragma once

#include "io/LibraryLoader.h"

#include <atomic>
#include <thread>

class CurlManager {
public:
    static CurlManager &getInstance();
    ~CurlManager();

    // Loads the library and initialises it on the calling (main) thread, at once.
    bool init();
    // The player's start-up: nothing needs the library before the demo's first frame,
    // and loading it with the TLS libraries it brings is a large share of the start-up.
    // From the first update (after the first drawn frame) on, it is read into memory on
    // a thread of its own; the main thread then initialises it at the first update that
    // finds it read, or at once when a request needs it first (ensureInit).
    void deferInit();
    // Main thread, after every drawn frame.
    void update();
    // Main thread, before a request: finishes a deferred start now. True when requests
    // can run.
    bool ensureInit();
    bool exit();

private:
    enum class State { IDLE, DEFERRED, READING, DONE };

    CurlManager() = default;
    void joinReading();

    State state = State::IDLE;
    LibraryLoader preloaded{"libcurl-x64"};
    std::thread reading;
    std::atomic<bool> readDone{false};
};
