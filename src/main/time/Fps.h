// The frame counter: counts drawn frames, measures the frame rate once a second and
// gives the sleep that limits the frame rate.
#pragma once

#include "time/SystemTime.h"

#include <cstdint>

class Fps {
public:
    explicit Fps(MillisecondClock clock = SystemTime::getMonotonicTimeInMilliseconds);

    void update();
    // Milliseconds to sleep after a drawn frame: 1000 / target, 0 for no limit.
    double getSleepTime() const;
    void setTargetFps(double fps) { targetFps = fps; }
    double getTargetFps() const { return targetFps; }
    double getFps() const { return fps; }
    double getFrameRate() const { return fps; }
    uint64_t getFrameCount() const { return totalFrames; }

private:
    MillisecondClock clock;
    uint64_t frames = 0;
    uint64_t totalFrames = 0;
    uint64_t lastMeasurement;
    double targetFps;
    double fps;
};
