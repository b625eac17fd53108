/*
 * Counts frames, and once more than 999 ms have passed on the given clock, sets fps to frames per
 * elapsed second and restarts the count; fps starts at the target.
 */
#include "time/Fps.h"

#include "Settings.h"

Fps::Fps(MillisecondClock clock)
    : clock(clock), lastMeasurement(clock()), targetFps(DemoSettings::getInstance().targetFps), fps(targetFps) {}

void Fps::update() {
    frames++;
    totalFrames++;
    uint64_t elapsed = clock() - lastMeasurement;
    if (elapsed <= 999) {
        return;
    }
    fps = static_cast<double>(frames) / (static_cast<double>(elapsed) / 1000.0);
    frames = 0;
    lastMeasurement = clock();
}

double Fps::getSleepTime() const {
    return targetFps > 0 ? 1000.0 / targetFps : 0.0;
}
