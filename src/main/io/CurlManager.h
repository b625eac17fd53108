// The HTTP layer's start-up and clean-up, held by the player: libcurl is loaded at
// start-up and cleaned up at exit, after the transfers still running are cancelled.
#pragma once

class CurlManager {
public:
    static CurlManager &getInstance();

    bool init();
    bool exit();

private:
    CurlManager() = default;
};
