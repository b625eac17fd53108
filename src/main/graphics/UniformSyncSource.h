// Where float uniforms named after sync tracks read their values. The player installs
// its sync at start-up; until then, or with none, no uniform is fed from tracks.
#pragma once

#include <string>

// The tracks by name; the sync implements it, so graphics needs nothing above it.
class UniformSyncSource {
public:
    virtual ~UniformSyncSource() = default;
    // Whether a track of exactly that name is known; never creates one.
    virtual bool hasTrack(const std::string &name) const = 0;
    // The track's value at the current row.
    virtual double getValue(const std::string &name) = 0;
};

void setUniformSyncSource(UniformSyncSource *sync);
UniformSyncSource *getUniformSyncSource();

// The track a float uniform follows: with a "_" in the name, the name with its first
// "_" made ":" when such a track exists (camera_z follows camera:z), else the name
// itself when such a track exists. Empty when the uniform follows no track.
std::string findUniformSyncTrack(const std::string &uniformName);
