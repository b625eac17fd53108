// Vector arithmetic and colour defaults shared by graphics, settings and scripts.
#include "Settings.h"
#include "graphics/Color.h"
#include "graphics/Vector3.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// EXPECT_DOUBLE_EQ allows four units in the last place, so 0.6 and 0.8 obtained by dividing by 5
// compare equal.
void expectVector(const Vector3 &v, double x, double y, double z) {
    EXPECT_DOUBLE_EQ(v.x, x);
    EXPECT_DOUBLE_EQ(v.y, y);
    EXPECT_DOUBLE_EQ(v.z, z);
}

TEST(Vector3Test, LengthAndNormalizeLeaveTheVectorUnchanged) {
    Vector3 v(3, 4, 0);
    EXPECT_DOUBLE_EQ(v.length(), 5.0);
    // normalize returns a new vector: 3, 4, 0 divided by its length 5 gives 0.6, 0.8, 0.
    expectVector(v.normalize(), 0.6, 0.8, 0.0);
    expectVector(v, 3, 4, 0);
    EXPECT_DOUBLE_EQ(Vector3(1, 2, 2).length(), 3.0);
}

TEST(Vector3Test, ZeroVectorNormalizesToNonFiniteComponents) {
    // Nothing guards a zero length, so callers must check the length before normalizing.
    Vector3 n = Vector3().normalize();
    EXPECT_FALSE(std::isfinite(n.x));
    EXPECT_FALSE(std::isfinite(n.y));
    EXPECT_FALSE(std::isfinite(n.z));
}

TEST(Vector3Test, ArithmeticIsComponentWise) {
    Vector3 a(1, 2, 3);
    Vector3 b(2, 4, 6);
    expectVector(a + b, 3, 6, 9);
    expectVector(a - b, -1, -2, -3);
    expectVector(a * b, 2, 8, 18);
    expectVector(a / b, 0.5, 0.5, 0.5);
    expectVector(b / a, 2, 2, 2);
    expectVector(a * 2.5, 2.5, 5, 7.5);
    expectVector(b / 4.0, 0.5, 1, 1.5);
    expectVector(Vector3(), 0, 0, 0);

    Vector3 copy(a);
    copy = copy + a;
    expectVector(copy, 2, 4, 6);
    expectVector(a, 1, 2, 3);
}

TEST(ColorTest, DefaultIsOpaqueWhiteAndComponentsKeepTheirOrder) {
    Color white;
    EXPECT_EQ(white.r, 1.0);
    EXPECT_EQ(white.g, 1.0);
    EXPECT_EQ(white.b, 1.0);
    EXPECT_EQ(white.a, 1.0);

    Color c(0.1, 0.2, 0.3, 0.4);
    EXPECT_EQ(c.r, 0.1);
    EXPECT_EQ(c.g, 0.2);
    EXPECT_EQ(c.b, 0.3);
    EXPECT_EQ(c.a, 0.4);

    // Nothing clamps a colour.
    Color bright(2.0, -1.0, 0.0, 1.5);
    EXPECT_EQ(bright.r, 2.0);
    EXPECT_EQ(bright.g, -1.0);

    // The settings clear colour defaults to all zeros, alpha included, unlike a default Color,
    // which is opaque white.
    const Color &clear = DemoSettings::getInstance().graphics.clearColor;
    EXPECT_EQ(clear.r, 0.0);
    EXPECT_EQ(clear.g, 0.0);
    EXPECT_EQ(clear.b, 0.0);
    EXPECT_EQ(clear.a, 0.0);
}

}  // namespace
