// Time formatting of the logger stamp, the window title and dates.
#include "time/TimeFormatter.h"

#include <gtest/gtest.h>

namespace {

struct FormatCase {
    const char *pattern;
    uint64_t milliseconds;
    const char *expected;
};

// Lets GoogleTest name a failing case by its pattern and milliseconds instead of dumping the
// struct's bytes.
void PrintTo(const FormatCase &c, std::ostream *out) {
    *out << c.pattern << " " << c.milliseconds;
}

class TimeFormatterCases : public ::testing::TestWithParam<FormatCase> {};

TEST_P(TimeFormatterCases, Formats) {
    const FormatCase &c = GetParam();
    EXPECT_EQ(TimeFormatter(c.pattern).format(TimePoint(c.milliseconds)), c.expected);
}

// Traced examples: 3723004 ms is 1 h, 2 min, 3 s and 4 ms. 25 hours shows as 01 because HH is the
// hour of the day. 365 days of 86400000 ms lands on 1971-01-01, since 1970 has no leap day. Text
// that is not a pattern letter, percent signs included, is copied as it stands.
INSTANTIATE_TEST_SUITE_P(Patterns, TimeFormatterCases,
                         ::testing::Values(FormatCase{"HH:mm:ss.SSS", 3723004, "01:02:03.004"},
                                           FormatCase{"HH:mm:ss.SSS", 0, "00:00:00.000"},
                                           FormatCase{"mm:ss", 65432, "01:05"},
                                           FormatCase{"HH:mm:ss.SSS", 25ull * 3600 * 1000, "01:00:00.000"},
                                           FormatCase{"yyyy-MM-dd", 0, "1970-01-01"},
                                           FormatCase{"yy/MM/dd HH", 86400000ull * 365, "71/01/01 00"},
                                           FormatCase{"SSS-SSS", 7, "007-007"},
                                           FormatCase{"100% mm", 60000, "100% 01"},
                                           FormatCase{"%H %%", 0, "%H %%"}));

TEST(TimeFormatterTest, LongPatternIsFormattedWhole) {
    std::string pattern;
    std::string expected;
    // One hundred copies of a 24-character pattern, 2400 characters in all, each copy expected as
    // 1500 ms formatted.
    for (int i = 0; i < 100; i++) {
        pattern += "yyyy-MM-dd HH:mm:ss.SSS ";
        expected += "1970-01-01 00:00:01.500 ";
    }
    EXPECT_EQ(TimeFormatter(pattern).format(TimePoint(1500)), expected);
}

}  // namespace
