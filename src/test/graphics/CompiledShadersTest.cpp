// The compiled-in shaders drawn on real GL: the default program unlit and lit by two
// lights through the engine's meshes and matrices, and the loading bar's frame, fill
// and fade.
#include "graphics/ShaderTestSupport.h"

#include "graphics/GraphicsOpenGl.h"
#include "graphics/LightManager.h"
#include "graphics/Mesh.h"
#include "graphics/TextureOpenGl.h"
#include "math/TransformationMatrixGlm.h"

namespace {

class CompiledShadersTest : public ShaderTest {
protected:
    CompiledShadersTest() : ShaderTest(100, 100) {}
};

// The default program over a white default texture, with a 2 x 2 square at the origin
// facing the default camera.
class DefaultProgramTest : public ShaderTest {
protected:
    void SetUp() override {
        ShaderTest::SetUp();
        ASSERT_TRUE(loadDefaultShaders());
        const uint8_t white[4] = {255, 255, 255, 255};
        texture.reset(TextureOpenGl::newInstance());
        ASSERT_TRUE(texture->create(1, 1, white));
        Texture::setDefault(texture.get());
        TextureOpenGl::setDefault();
        for (float y : {-1.0f, 1.0f}) {
            for (float x : {-1.0f, 1.0f}) {
                square.addVertex(x, y, 0);
                square.addNormal(0, 0, 1);
                square.addTexCoord((x + 1) / 2, (y + 1) / 2);
            }
        }
        square.setFaceDrawType(MESH_TRIANGLE_STRIP);
        ASSERT_TRUE(square.generate());
    }

    void TearDown() override {
        square.free();
        texture.reset();
        ShaderTest::TearDown();
    }

    void drawSquare() {
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        square.drawAll();
        glFinish();
    }

    std::unique_ptr<TextureOpenGl> texture;
    Mesh square;
};

TEST_F(DefaultProgramTest, WithoutLightsItDrawsTheColourTimesTheTexture) {
    ASSERT_NE(linkProgram("Default", {}), nullptr);
    ShaderOpenGl *plainVertex = shader("_embedded/defaultPlain.vs");
    ShaderOpenGl *plainFragment = shader("_embedded/defaultPlain.fs");
    ASSERT_TRUE(plainVertex->load(false) && plainFragment->load(false));
    EXPECT_NE(linkProgram("DefaultPlain", {plainVertex, plainFragment}), nullptr);
    LightManager::getInstance().setActiveLightCount(2);
    GraphicsOpenGl::getInstance().setColor(Color(0.5, 1.0, 0.25, 1.0));
    // The 2D set-up switches lighting off whatever the active count.
    TransformationMatrixGlm::getInstance().perspective2d(2, 2);
    TransformationMatrixGlm::getInstance().translate(1, 1, 0);
    drawSquare();
    EXPECT_EQ(readPixel(16, 16), (Rgba{128, 255, 64, 255}));
}

TEST_F(DefaultProgramTest, TwoLightsSwitchedOnAfterTheLinkBothLightTheScene) {
    // Linked before any light is on, as at start-up.
    LightManager &lights = LightManager::getInstance();
    lights.setActiveLightCount(0);
    ShaderProgramOpenGl *lit = linkProgram("Default", {});
    ASSERT_NE(lit, nullptr);
    EXPECT_TRUE(lit->containsUniform("light[0].diffuse"));

    // A red light shining along -z onto the square, a green point light in front of it;
    // no ambient or specular part, so each adds its diffuse term alone.
    Light &red = lights.getLight(0);
    red.setType(LIGHT_TYPE_DIRECTIONAL);
    red.setDirection(0, 0, -1);
    red.setDiffuse(1, 0, 0, 1);
    red.setAmbient(0, 0, 0, 1);
    red.setSpecular(0, 0, 0, 0);
    Light &green = lights.getLight(1);
    green.setType(LIGHT_TYPE_POINT);
    green.setPosition(0, 0, 5);
    green.setDiffuse(0, 1, 0, 1);
    green.setAmbient(0, 0, 0, 1);
    green.setSpecular(0, 0, 0, 0);
    lights.setActiveLightCount(2);
    GraphicsOpenGl::getInstance().setColor(Color(1, 1, 1, 1));

    TransformationMatrixGlm::getInstance().perspective3d();
    drawSquare();
    // Each light faces the square head-on; the white normal map scales the normal by
    // dot(L, normalize(1, 1, 1)) = 0.577.
    Rgba centre = readPixel(16, 16);
    EXPECT_NEAR(centre.r, 147, 4);
    EXPECT_NEAR(centre.g, 147, 4);
    EXPECT_EQ(centre.b, 0);

    // Turned away from the square, the red light no longer reaches it.
    red.setDirection(0, 0, 1);
    drawSquare();
    centre = readPixel(16, 16);
    EXPECT_EQ(centre.r, 0);
    EXPECT_NEAR(centre.g, 147, 4);
}

// Light changes the colour, not the opacity: a half-transparent texture0 (a picture's
// edge, a glyph's coverage) stays half transparent however many lights are on, each
// here adding white ambient light only. Blended over black, the square reads half grey.
TEST_F(DefaultProgramTest, LitOrNotTheOpacityIsTheColoursTimesTexture0s) {
    ShaderProgramOpenGl *program = linkProgram("Default", {});
    ASSERT_NE(program, nullptr);
    LightManager &lights = LightManager::getInstance();
    for (uint32_t i = 0; i < 2; i++) {
        Light &light = lights.getLight(i);
        light.setAmbient(1, 1, 1, 1);
        light.setDiffuse(0, 0, 0, 1);
        light.setSpecular(0, 0, 0, 1);
    }
    const uint8_t halfTransparentWhite[4] = {255, 255, 255, 128};
    std::unique_ptr<TextureOpenGl> picture(TextureOpenGl::newInstance());
    ASSERT_TRUE(picture->create(1, 1, halfTransparentWhite));
    GraphicsOpenGl::getInstance().setColor(Color(1, 1, 1, 1));
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    for (uint32_t lightCount : {0u, 1u, 2u}) {
        SCOPED_TRACE(lightCount);
        lights.setActiveLightCount(lightCount);
        // Linked with the lights that are on, as a relink after switching them on is.
        ASSERT_TRUE(program->link());
        TransformationMatrixGlm::getInstance().perspective3d();
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, picture->getId());
        drawSquare();
        const Rgba centre = readPixel(16, 16);
        EXPECT_NEAR(centre.r, 128, 1) << centre;
        EXPECT_NEAR(centre.b, 128, 1) << centre;
    }
    lights.setActiveLightCount(0);
}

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
