// How the engine reads sync tracks: keyframed values addressed by name and evaluated
// at the current row of the music. SyncRocket is the one implementation.
#pragma once

#include <string>

class Timer;

class Sync {
public:
    virtual ~Sync() = default;
    // Whether a track of exactly that name is known; never creates one.
    virtual bool hasTrack(const std::string &name) const = 0;
    // The track's value at the current row, creating the track when it is missing.
    virtual double getValue(const std::string &name) = 0;
    // Once per frame, right after the clock.
    virtual void update() = 0;
    virtual bool exit() = 0;
    virtual bool init(Timer *timer) = 0;
};
