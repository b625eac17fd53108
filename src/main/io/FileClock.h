// The wall clock and the sleep behind the modification test of files. Tests put their
// own in place to step a file's changes in time with the settle loop instead of racing it.
#pragma once

#include "time/SystemTime.h"

#include <cstdint>

struct FileClock {
    MillisecondClock now;
    void (*sleep)(uint64_t milliseconds);
};

// Process-wide; set it only while no file watcher runs.
void setFileClock(const FileClock &clock);
// The system's wall clock and sleep, the clock in place until a test sets another.
FileClock systemFileClock();
// Sleeps on the clock in place.
void sleepOnFileClock(uint64_t milliseconds);
