// The per-frame state that the player shares with graphics.
#include "graphics/FrameState.h"

#include "graphics/Camera.h"
#include "time/Fps.h"
#include "time/Timer.h"

// Built on first call and kept until exit, so every reader sees the pointers the player sets.
FrameState &FrameState::getInstance() {
    static FrameState instance;
    return instance;
}

void FrameState::setClock(const Timer *newTimer, const Fps *newFps) {
    timer = newTimer;
    fps = newFps;
}

double FrameState::getTimeInSeconds() const {
    return timer ? timer->getTimeInSeconds() : 0.0;
}

double FrameState::getFrameRate() const {
    return fps ? fps->getFrameRate() : 0.0;
}

double FrameState::getFps() const {
    return fps ? fps->getFps() : 0.0;
}

uint64_t FrameState::getFrameCount() const {
    return fps ? fps->getFrameCount() : 0;
}

const Camera &FrameState::getActiveCamera() const {
    if (activeCamera) {
        return *activeCamera;
    }
    // A function-local static, so the returned reference stays valid however often the active
    // camera pointer changes.
    static const Camera defaultCamera;
    return defaultCamera;
}
