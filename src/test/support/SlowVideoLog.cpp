// Reads the frame entries of LOG_FRAME_SCRIPT and the slow-decode entries out of a log.
#include "support/SlowVideoLog.h"

#include <cstdio>

std::vector<LoggedFrame> loggedFrames(const std::string &log) {
    const std::string frameEntry = "frame at ";
    const std::string slowEntry = "Slowness... video:";
    std::vector<LoggedFrame> frames;
    size_t at = log.find(frameEntry);
    while (at != std::string::npos) {
        LoggedFrame frame;
        // Numbers are parsed from just after "frame at "; an entry whose two numbers do not parse
        // is dropped, and the scan still moves on to the next entry.
        const bool read = sscanf(log.c_str() + at + frameEntry.size(), "%lf wall %lf", &frame.time, &frame.wallMs) == 2;
        const size_t next = log.find(frameEntry, at + 1);
        const size_t slow = log.find(slowEntry, at);
        // For the last entry, next is npos, so any slow entry after it counts.
        frame.slowDecode = slow != std::string::npos && slow < next;
        if (read) {
            frames.push_back(frame);
        }
        at = next;
    }
    return frames;
}

std::vector<double> clockStandstillsOverSlowDecodes(const std::vector<LoggedFrame> &frames) {
    std::vector<double> standstills;
    for (size_t i = 0; i + 1 < frames.size(); i++) {
        if (frames[i].slowDecode) {
            // Example: wall 1000 and 2200 ms with demo times 1.0 and 1.1 give 1.2 s of wall time
            // and a standstill of 1.1 s.
            const double wall = (frames[i + 1].wallMs - frames[i].wallMs) / 1000.0;
            standstills.push_back(wall - (frames[i + 1].time - frames[i].time));
        }
    }
    return standstills;
}
