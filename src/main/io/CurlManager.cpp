// See CurlManager.h.
#include "io/CurlManager.h"

#include "io/Curl.h"

#include <system_error>

CurlManager &CurlManager::getInstance() {
    static CurlManager instance;
    return instance;
}

CurlManager::~CurlManager() {
    joinReading();
}

void CurlManager::joinReading() {
    if (reading.joinable()) {
        reading.join();
    }
}

bool CurlManager::init() {
    joinReading();
    state = State::DONE;
    return Curl::globalInit();
}

void CurlManager::deferInit() {
    if (state == State::IDLE) {
        state = State::DEFERRED;
    }
}

void CurlManager::update() {
    if (state == State::DEFERRED) {
        readDone = false;
        try {
            reading = std::thread([this] {
                preloaded.preload();
                readDone = true;
            });
            state = State::READING;
        } catch (const std::system_error &) {
            // Without a thread of its own, the library loads on this one.
            init();
        }
    } else if (state == State::READING && readDone) {
        init();
    }
}

bool CurlManager::ensureInit() {
    if (state == State::DEFERRED || state == State::READING) {
        init();
    }
    return Curl::isAvailable();
}

bool CurlManager::exit() {
    joinReading();
    bool result = Curl::globalCleanup();
    // The HTTP layer's own handle of the library was closed above; this one goes too.
    preloaded.free();
    state = State::IDLE;
    return result;
}
