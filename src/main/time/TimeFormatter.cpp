#include "time/TimeFormatter.h"

#include <cstdio>
#include <ctime>
#include <vector>

namespace {

struct Token {
    const char *token;
    const char *conversion;
};

// Longer tokens first: "yyyy" must not be read as two "yy".
const Token TOKENS[] = {
    {"yyyy", "%Y"}, {"yy", "%y"}, {"MM", "%m"}, {"dd", "%d"}, {"HH", "%H"}, {"mm", "%M"}, {"ss", "%S"},
};

void replaceAll(std::string &text, const std::string &from, const std::string &to) {
    for (size_t position = text.find(from); position != std::string::npos;
         position = text.find(from, position + to.size())) {
        text.replace(position, from.size(), to);
    }
}

}  // namespace

TimeFormatter::TimeFormatter(const std::string &pattern) : convertedFormat(pattern), pattern(pattern) {
    // A "%" of the pattern is text to copy, not a conversion of its own.
    replaceAll(convertedFormat, "%", "%%");
    for (const Token &token : TOKENS) {
        replaceAll(convertedFormat, token.token, token.conversion);
    }
}

std::string TimeFormatter::format(const TimePoint &time) const {
    uint64_t milliseconds = time.getMilliseconds();
    time_t seconds = static_cast<time_t>(milliseconds / 1000);
    struct tm calendar {};
    std::string result;
    if (gmtime_r(&seconds, &calendar)) {
        // strftime gives 0 for a buffer too small, so the buffer is sized for the widest
        // expansion: "%Y" of a far year is at most 9 digits.
        std::vector<char> buffer(16 + 6 * convertedFormat.size());
        size_t length = strftime(buffer.data(), buffer.size(), convertedFormat.c_str(), &calendar);
        result.assign(buffer.data(), length);
    } else {
        // Beyond the calendar's range: the pattern with only the milliseconds filled.
        result = pattern;
    }
    char millis[8];
    snprintf(millis, sizeof(millis), "%03u", static_cast<unsigned>(milliseconds % 1000));
    replaceAll(result, "SSS", millis);
    return result;
}
