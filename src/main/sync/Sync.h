// How the engine reads sync tracks: keyframed values addressed by name and evaluated
// at the current row of the music. SyncRocket is the one implementation.
#pragma once

#include "graphics/UniformSyncSource.h"

#include <string>

class Timer;

// Float uniforms named after tracks read them through UniformSyncSource.
class Sync : public UniformSyncSource {
public:
    // Whether a track of exactly that name is known; never creates one.
    bool hasTrack(const std::string &name) const override = 0;
    // The track's value at the current row, creating the track when it is missing.
    double getValue(const std::string &name) override = 0;
    // Once per frame, right after the clock.
    virtual void update() = 0;
    virtual bool exit() = 0;
    virtual bool init(Timer *timer) = 0;
};
