// Formats a millisecond time after a pattern of the tokens yyyy, yy, MM, dd, HH, mm,
// ss and SSS (case-sensitive), as a UTC calendar time counted from 1970.
#pragma once

#include "time/TimePoint.h"

#include <string>

class TimeFormatter {
public:
    explicit TimeFormatter(const std::string &pattern);
    std::string format(const TimePoint &time) const;
    const std::string &getPattern() const { return pattern; }

private:
    std::string convertedFormat;
    std::string pattern;
};
