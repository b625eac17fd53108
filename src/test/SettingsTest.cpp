// Settings records: defaults that other subsystems rely on and the canvas rectangle.
#include "Settings.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

namespace {

// One letterbox expectation: the window size and aspect ratio go in, and the canvas rectangle the
// window must compute comes out.
struct CanvasCase {
    uint32_t windowWidth;
    uint32_t windowHeight;
    float aspectRatio;
    uint32_t x, y, width, height;
};

class SettingsTest : public ::testing::Test {
protected:
    // Resetting before and after keeps the singleton settings this suite writes from carrying over
    // between tests.
    void SetUp() override { resetEngineState(); }
    void TearDown() override { resetEngineState(); }
};

TEST_F(SettingsTest, CanvasIsLetterboxedAndCentred) {
    const float wide = 1920.0f / 1080.0f;
    const float fourThirds = 1440.0f / 1080.0f;
    // Worked cases: at 1920x1200 and 16:9 the full width gives a height of 1080, and the spare 120
    // rows split to y 60. At 1280x1024 the height is 720 and y is (1024-720)/2 = 152. At 4:3 on
    // 1920x1080 the width is 1440 and x is 240.
    const CanvasCase cases[] = {
        {1920, 1080, wide, 0, 0, 1920, 1080},
        {1920, 1200, wide, 0, 60, 1920, 1080},
        {1920, 1080, fourThirds, 240, 0, 1440, 1080},
        {1921, 1080, wide, 0, 0, 1920, 1080},  // the half pixel is truncated
        {1280, 1024, wide, 0, 152, 1280, 720},
        {1000, 1000, 1e30f, 0, 500, 1000, 0},
        // Ratios without a meaning use the whole window.
        {800, 600, 0.0f, 0, 0, 800, 600},
        {800, 600, -1.0f, 0, 0, 800, 600},
        {800, 600, std::numeric_limits<float>::infinity(), 0, 0, 800, 600},
        {800, 600, std::nanf(""), 0, 0, 800, 600},
    };
    WindowSettings &window = WindowSettings::getInstance();
    for (const CanvasCase &c : cases) {
        // The ratio is set first because setDimensions computes the canvas from the ratio held at
        // that moment.
        DemoSettings::getInstance().graphics.aspectRatio = c.aspectRatio;
        window.setDimensions(c.windowWidth, c.windowHeight);
        EXPECT_EQ(window.canvasX, c.x) << c.windowWidth << "x" << c.windowHeight << " " << c.aspectRatio;
        EXPECT_EQ(window.canvasY, c.y) << c.windowWidth << "x" << c.windowHeight << " " << c.aspectRatio;
        EXPECT_EQ(window.canvasWidth, c.width) << c.windowWidth << "x" << c.windowHeight << " " << c.aspectRatio;
        EXPECT_EQ(window.canvasHeight, c.height) << c.windowWidth << "x" << c.windowHeight << " " << c.aspectRatio;
    }
}

TEST_F(SettingsTest, AspectRatioIsTheSinglePrecisionQuotient) {
    GraphicsSettings graphics;
    // The default ratio is the float 1920/1080 widened to double, so it prints these digits rather
    // than those of 16/9 in double.
    EXPECT_EQ(nlohmann::json(graphics.aspectRatio).dump(), "1.7777777910232544");
    EXPECT_EQ(graphics.displayModes.size(), 5u);
    EXPECT_EQ(graphics.displayModes.back().width, 640u);

    // The window's canvas follows only at its next recomputation.
    DemoSettings::getInstance().graphics.setCanvasDimensions(1440, 1080);
    EXPECT_FLOAT_EQ(DemoSettings::getInstance().graphics.aspectRatio, 1440.0f / 1080.0f);
    // setCanvasDimensions changes only the ratio, so the window still holds its earlier canvas
    // until calculateCanvas runs.
    EXPECT_EQ(WindowSettings::getInstance().canvasWidth, 1920u);
    WindowSettings::getInstance().calculateCanvas();
    EXPECT_EQ(WindowSettings::getInstance().canvasWidth, 1440u);
}

}  // namespace
