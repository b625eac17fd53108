// Frame counter on a hand-driven clock: the once-a-second measurement and the sleep.
#include "support/TestSupport.h"
#include "time/Fps.h"

#include <gtest/gtest.h>

namespace {

// Twenty-six updates within exactly one second make the first measurement: 24 in the loop, then
// one at 999 ms and one at 1000 ms.
TEST(FpsTest, MeasuresOnceASecond) {
    fakeclock::set(fakeclock::START);
    Fps fps(fakeclock::now);
    EXPECT_DOUBLE_EQ(fps.getFps(), 500.0);  // the target until a second has passed
    for (int frame = 1; frame <= 24; frame++) {
        fakeclock::set(fakeclock::START + 40 * static_cast<uint64_t>(frame));
        fps.update();
    }
    fakeclock::set(fakeclock::START + 999);
    fps.update();
    EXPECT_DOUBLE_EQ(fps.getFps(), 500.0);
    fakeclock::set(fakeclock::START + 1000);
    fps.update();
    // The measurement changes only once a full 1000 ms has passed. The 999 ms update left it at
    // the target, and the 1000 ms update gives 26 frames over one second.
    EXPECT_DOUBLE_EQ(fps.getFps(), 26.0);
    EXPECT_DOUBLE_EQ(fps.getFrameRate(), 26.0);
    EXPECT_EQ(fps.getFrameCount(), 26u);
    // The next measurement counts from zero again.
    for (int frame = 0; frame < 10; frame++) {
        fps.update();
    }
    fakeclock::set(fakeclock::START + 3000);
    fps.update();
    // Eleven updates (ten here, one at 3000 ms) over the 2000 ms since the last measurement give
    // 5.5. The frame count keeps adding up across measurements: 26 + 11 = 37.
    EXPECT_DOUBLE_EQ(fps.getFps(), 5.5);
    EXPECT_EQ(fps.getFrameCount(), 37u);
}

TEST(FpsTest, SleepLimitsTheFrameRate) {
    // Each pair is a target and the whole milliseconds of sleep expected. 1000 / 60 = 16.67
    // truncates to 16, and a target of zero or below gives no sleep.
    const std::pair<double, uint64_t> cases[] = {{60, 16}, {500, 2}, {1000, 1}, {0, 0}, {-5, 0}};
    for (const auto &c : cases) {
        Fps fps(fakeclock::now);
        fps.setTargetFps(c.first);
        EXPECT_EQ(static_cast<uint64_t>(fps.getSleepTime()), c.second) << c.first;
    }
    Fps fps(fakeclock::now);
    fps.setTargetFps(60);
    EXPECT_NEAR(fps.getSleepTime(), 16.67, 0.01);
}

}  // namespace
