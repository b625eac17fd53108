// A millisecond value: a demo time or a wall-clock time.
#pragma once

#include "time/SystemTime.h"

#include <cstdint>

class TimePoint {
public:
    TimePoint() : milliseconds(SystemTime::getTimeInMilliseconds()) {}
    explicit TimePoint(uint64_t milliseconds) : milliseconds(milliseconds) {}

    uint64_t getMilliseconds() const { return milliseconds; }
    void setMilliseconds(uint64_t value) { milliseconds = value; }

private:
    uint64_t milliseconds;
};
