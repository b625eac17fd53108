// The system clocks in milliseconds and a millisecond sleep. Wall-clock time is for
// printed times and dates; everything that measures elapsed time uses the monotonic
// clock, so stepping the system clock never makes demo time jump.
#pragma once

#include <cstdint>

class SystemTime {
public:
    // Milliseconds since 1970-01-01 00:00 UTC (wall clock, not monotonic).
    static uint64_t getTimeInMilliseconds();
    // Milliseconds on a monotonic clock with an arbitrary origin.
    static uint64_t getMonotonicTimeInMilliseconds();
    static void sleepInMilliseconds(uint64_t milliseconds);
};

// Source of milliseconds for the clock and the frame counter; tests replace it.
using MillisecondClock = uint64_t (*)();
