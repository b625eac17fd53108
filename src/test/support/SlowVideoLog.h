// The frames of a demo run as its log tells them, for the tests of a video that is slow
// to decode: each frame's demo time and wall-clock time, and whether a decode was slow
// while it was drawn.
#pragma once

#include <string>
#include <vector>

// The script statement that logs a frame: put first in the demo's run function.
constexpr const char *LOG_FRAME_SCRIPT = "loggerInfo('frame at ' + getSceneTimeFromStart() + ' wall ' + Date.now());\n";

struct LoggedFrame {
    double time = 0.0;    // demo seconds
    double wallMs = 0.0;  // Date.now()
    // "Slowness... video:" was logged after this frame's entry and before the next one.
    bool slowDecode = false;
};

std::vector<LoggedFrame> loggedFrames(const std::string &log);

// For each frame drawn with a slow decode and followed by another: by how many seconds
// the demo clock went less far than the wall clock from that frame to the next. A
// clock that waits for the video stands still for most of the decode, which passed a
// second; one that runs on goes as far as the wall clock.
std::vector<double> clockStandstillsOverSlowDecodes(const std::vector<LoggedFrame> &frames);
