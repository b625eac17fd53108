// Where float uniforms named after sync tracks read their values. The player installs
// its sync at start-up; until then, or with none, no uniform is fed from tracks.
#pragma once

#include <string>

class Sync;

void setUniformSyncSource(Sync *sync);
Sync *getUniformSyncSource();

// The track a float uniform follows: with a "_" in the name, the name with its first
// "_" made ":" when such a track exists (camera_z follows camera:z), else the name
// itself when such a track exists. Empty when the uniform follows no track.
std::string findUniformSyncTrack(const std::string &uniformName);
