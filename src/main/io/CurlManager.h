// The HTTP layer's start-up and clean-up, held by the player: libcurl is loaded and
// initialised once, and cleaned up at exit after the transfers still running are
// cancelled.
#pragma once

class CurlManager {
public:
    static CurlManager &getInstance();

    // Loads the library and initialises it; false without it (the HTTP layer says so).
    bool init();
    bool exit();

private:
    CurlManager() = default;
};
