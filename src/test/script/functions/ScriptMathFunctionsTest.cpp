// Interpolation curves and random numbers as scripts call them.
#include "ScriptFunctionsTestSupport.h"

#include <cmath>
#include <set>

namespace {

TEST_F(ScriptFunctionsTest, InterpolationCurves) {
    const struct {
        const char *expression;
        double expected;  // NaN: the result must be NaN
    } cases[] = {
        // interpolate clamps p to 0..1 before its curve; NaN and non-numbers read as 0.
        {"interpolate(2, 10, 20)", 20},
        {"interpolate(-1, 10, 20)", 10},
        {"interpolate(0.25, 10, 20)", 12.5},
        {"interpolate(0.25, 10, 20, 0)", 12.5},
        {"interpolate(0.25, 10, 20, 7)", 12.5},
        {"interpolate(NaN, 10, 20)", 10},
        {"interpolate('0.5', 10, 20)", 10},
        // Kinds 1 and 2 give the curve's weight, not a value between a and b.
        {"interpolate(0.5, 10, 20, 1)", 0.5},
        {"interpolate(0.25, 10, 20, 1)", 0.15625},
        {"interpolate(2, 10, 20, 1)", 1},
        {"interpolate(0.25, 10, 20, 2)", 0.103515625},
        {"interpolate(-3, 10, 20, 2)", 0},
        // The other curves take p as it is.
        {"interpolateLinear(2, 10, 20)", 30},
        {"interpolateLinear(-1, 10, 20)", 0},
        {"interpolateLinear(0.5)", NAN},
        {"interpolateSmoothStep(0.25, 10, 20)", 0.15625},
        {"interpolateSmoothStep(1, 10, 20)", 1},
        {"interpolateSmoothStep(2, 10, 20)", 1},
        {"interpolateSmoothStep(-0.5, 10, 20)", 0},
        {"interpolateSmoothStep(0.5, 5, 5)", 0},
        {"interpolateSmoothStep(2, 5, 5)", 0},
        {"interpolateSmootherStep(0.25, 10, 20)", 0.103515625},
        {"interpolateSmootherStep(0.5, 0, 1)", 0.5},
        {"interpolateSmootherStep(1.5, 0, 1)", 1},
        {"interpolateSmootherStep(0.5, 3, 3)", 0},
        {"interpolateSmootherStep(0.5, 20, 10)", 0.5},
    };
    for (const auto &c : cases) {
        double value = numberOf(c.expression);
        if (std::isnan(c.expected)) {
            EXPECT_TRUE(std::isnan(value)) << c.expression << " gave " << value;
        } else {
            EXPECT_NEAR(value, c.expected, 1e-12) << c.expression;
        }
    }
}

TEST_F(ScriptFunctionsTest, RandomRepeatsUnderASeedAndContinuesWithoutOne) {
    ASSERT_TRUE(engine->evalString("var first = [random(42), random(), random()];"
                                   "var again = [random(42), random(), random()];"
                                   "var other = random(7);"));
    EXPECT_EQ(valueOf("first.join(' ')"), valueOf("again.join(' ')"));
    // Without a seed the sequence goes on: three draws in a row are not all the same.
    EXPECT_NE(valueOf("first[0] === first[1] && first[1] === first[2]"), "true");
    EXPECT_NE(valueOf("other"), valueOf("first[0]"));

    // Every result is a multiple of 0.0001 from 0 to 0.9999.
    std::set<long> steps;
    for (int i = 0; i < 2000; i++) {
        double value = numberOf("random()");
        ASSERT_GE(value, 0.0);
        ASSERT_LE(value, 0.9999);
        double step = value * 10000.0;
        ASSERT_NEAR(step, std::round(step), 1e-6) << value;
        steps.insert(std::lround(step));
    }
    EXPECT_GT(steps.size(), 1000u);
}

}  // namespace
