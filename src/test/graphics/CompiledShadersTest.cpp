// The compiled-in shaders drawn on real GL: the loading bar's frame, fill and fade.
#include "graphics/ShaderTestSupport.h"

namespace {

class CompiledShadersTest : public ShaderTest {
protected:
    CompiledShadersTest() : ShaderTest(100, 100) {}
};

TEST_F(CompiledShadersTest, LoadingBarFillsFromTheLeftAndFadesOut) {
    ShaderOpenGl *bar = shader("_embedded/progressBar.fs");
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->load(false));
    ShaderProgramOpenGl *p = linkProgram("DefaultProgressBar", {writeShader("quad.vs", QUAD_VERTEX_SHADER), bar});
    ASSERT_NE(p, nullptr);

    struct Case {
        float percent;
        int x;
        int y;
        uint8_t grey;  // 0.4 fill is 102, 0.2 frame 51, nothing 0
    };
    const Case cases[] = {
        {0.0f, 30, 50, 51},     // empty frame
        {0.0f, 10, 50, 0},      // left of the bar: transparent
        {0.0f, 50, 70, 0},      // above the bar
        {0.5f, 45, 50, 102},    // the left half of the inner area is filled
        {0.5f, 55, 50, 51},     // the right half is not
        {0.5f, 20, 50, 51},     // the border stays the frame colour
        {0.95f, 75, 50, 102},   // full strength, almost filled
        {0.975f, 30, 50, 51},   // half opacity: 102 / 2
        {1.0f, 30, 50, 0},      // invisible
    };
    for (const Case &c : cases) {
        p->bind();
        glUniform1f(ShaderProgramOpenGl::getUniformLocation("percent"), c.percent);
        drawQuad();
        p->unbind();
        Rgba pixel = readPixel(c.x, c.y);
        EXPECT_NEAR(pixel.r, c.grey, 2) << "percent " << c.percent << " at " << c.x << "," << c.y;
        EXPECT_EQ(pixel.r, pixel.g);
        EXPECT_EQ(pixel.g, pixel.b);
    }
}

}  // namespace
