// Textured quads on real OpenGL: sizes from images and framebuffers, 2D and 3D
// rebuilds, alignment, the matrix stack around a draw, and the main output shown
// letterboxed in the window.
#include "support/GlTestFixture.h"
#include "support/GlTestProgram.h"
#include "support/TestSupport.h"

#include "Logger.h"
#include "Settings.h"
#include "graphics/FboOpenGl.h"
#include "graphics/GraphicsOpenGl.h"
#include "graphics/ImageStb.h"
#include "graphics/TextureOpenGl.h"
#include "graphics/TexturedQuad.h"
#include "math/TransformationMatrixGlm.h"

#include <gtest/gtest.h>

#include <glm/gtc/type_ptr.hpp>

#include <memory>
#include <string>
#include <vector>

namespace {

using QuadPtr = std::unique_ptr<TexturedQuad>;

// Expects the four corners in strip order (top-left, bottom-left, top-right, bottom-right), at z 0
// and centred on the origin. A 640 x 480 quad, for example, has halves of 320 and 240.
void expectCorners(const TexturedQuad &quad, float halfWidth, float halfHeight) {
    const std::vector<float> expected = {-halfWidth, halfHeight, 0, -halfWidth, -halfHeight, 0,
                                         halfWidth,  halfHeight, 0, halfWidth,  -halfHeight, 0};
    ASSERT_EQ(quad.getVertices().size(), expected.size());
    for (size_t i = 0; i < expected.size(); i++) {
        EXPECT_FLOAT_EQ(quad.getVertices()[i], expected[i]) << i;
    }
}

// A 64 x 48 window showing a 64 x 36 canvas, 6 pixels up; the demo's 2D canvas is
// the default 1920 x 1080.
class TexturedQuadTest : public GlTestFixture {
protected:
    TexturedQuadTest() : GlTestFixture(64, 36, 64, 48) {}

    void SetUp() override {
        GlTestFixture::SetUp();
        LoggerSettings::getInstance().logLevel = LOG_LEVEL_TRACE;
        // Quad positions are given in this canvas, whose centre is 960, 540.
        DemoSettings::getInstance().graphics.setCanvasDimensions(1920, 1080);
        program = std::make_unique<GlTestProgram>();
        ASSERT_TRUE(program->isLinked());
    }
    void TearDown() override {
        program.reset();
        GlTestFixture::TearDown();
    }

    // What the engine's programs receive for a 2D quad drawn over its own area.
    void setQuadMvp(const TexturedQuad &quad) {
        // Pushing and popping leaves the shared matrix singleton as the test found it. The 2D
        // projection spans the quad's own width and height.
        TransformationMatrixGlm &matrix = TransformationMatrixGlm::getInstance();
        matrix.push();
        matrix.perspective2d(quad.getWidth(), quad.getHeight());
        matrix.translate(quad.getPosition().x, quad.getPosition().y, quad.getPosition().z);
        program->setMvp(matrix.getMvp());
        matrix.pop();
    }

    std::unique_ptr<GlTestProgram> program;
};

// A 640 x 480 grey PNG is written and loaded, so the quad is 640 x 480 and centred on the canvas.
// Texture coordinates follow the corner order, with v equal to 1 at the top.
TEST_F(TexturedQuadTest, ImageQuadHasTheImageSizeCentredOnTheCanvas) {
    ScratchDirectory scratch;
    std::vector<uint8_t> pixels(640 * 480 * 3, 128);
    std::unique_ptr<ImageStb> image(ImageStb::newInstance(scratch.path() + "/picture.png"));
    ASSERT_TRUE(image->write(640, 480, 3, pixels.data()));
    ASSERT_TRUE(image->load(false));

    QuadPtr quad(TexturedQuad::newInstance(image.get()));
    ASSERT_NE(quad, nullptr);
    ASSERT_TRUE(quad->init());
    expectCorners(*quad, 320, 240);
    EXPECT_DOUBLE_EQ(quad->getPosition().x, 960);
    EXPECT_DOUBLE_EQ(quad->getPosition().y, 540);
    EXPECT_EQ(quad->getSource(), image.get());
    EXPECT_EQ(quad->getTexture(0), image->getTexture());
    EXPECT_EQ(quad->getFaceDrawType(), MESH_TRIANGLE_STRIP);
    EXPECT_EQ(quad->getTexCoords(), (std::vector<float>{0, 1, 0, 0, 1, 1, 1, 0}));
}

// A null image, a null FBO and an FBO that was never generated are each refused with nullptr and a
// log line.
TEST_F(TexturedQuadTest, FactoriesRefuseMissingSources) {
    std::string log = captureStandardOutput([] {
        EXPECT_EQ(TexturedQuad::newInstance(static_cast<Image *>(nullptr)), nullptr);
        EXPECT_EQ(TexturedQuad::newInstance(static_cast<Fbo *>(nullptr), nullptr), nullptr);
    });
    EXPECT_NE(log.find("Invalid Image state."), std::string::npos) << log;
    EXPECT_NE(log.find("Invalid FBO state."), std::string::npos) << log;

    std::unique_ptr<FboOpenGl> ungenerated(FboOpenGl::newInstance("ungenerated"));
    log = captureStandardOutput([&] { EXPECT_EQ(TexturedQuad::newInstance(ungenerated.get(), nullptr), nullptr); });
    EXPECT_NE(log.find("Invalid FBO state."), std::string::npos) << log;
}

// A framebuffer of the window canvas's size is shown as the whole 2D canvas; a red
// one fills exactly the letterboxed canvas rectangle of the window and nothing else.
TEST_F(TexturedQuadTest, RedMainOutputFillsExactlyTheLetterboxedCanvas) {
    GraphicsOpenGl &graphics = GraphicsOpenGl::getInstance();
    // The quad's size comes from the 1920 x 1080 canvas, not from the framebuffer's pixels.
    std::unique_ptr<FboOpenGl> output(FboOpenGl::newInstance("mainOutputFbo"));
    ASSERT_TRUE(output->generate());
    QuadPtr quad(TexturedQuad::newInstance(output.get(), nullptr));
    ASSERT_NE(quad, nullptr);
    ASSERT_TRUE(quad->init());
    EXPECT_DOUBLE_EQ(quad->getWidth(), 1920);
    EXPECT_DOUBLE_EQ(quad->getHeight(), 1080);
    EXPECT_DOUBLE_EQ(quad->getPosition().x, 960);
    EXPECT_DOUBLE_EQ(quad->getPosition().y, 540);
    EXPECT_EQ(quad->getSource(), output.get());
    EXPECT_EQ(quad->getTexture(0), output->getColorTexture());

    // Red is set as the clear colour before start, and the checks below show the framebuffer
    // starts red. The scissor then limits a green clear to 32 x 18, the lower-left quarter of the
    // 64 x 36 canvas.
    graphics.setClearColor(Color(1, 0, 0, 1));
    output->start();
    // The lower-left quarter green, so a flipped or mirrored picture shows.
    glScissor(0, 0, 32, 18);
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    graphics.setClearColor(Color(0, 0, 0, 1));
    output->end();
    // Everything outside the canvas blue, so a quad drawn too large would show.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);

    program->use();
    program->setUseTexture(true);
    setQuadMvp(*quad);
    quad->draw();

    const Rgba red{255, 0, 0, 255};
    const Rgba blue{0, 0, 255, 255};
    // The canvas fills window rows 6 to 41, since (48 - 36) / 2 = 6. These red points are its
    // corners outside the green quarter, plus its centre.
    for (auto [x, y] : {std::pair{63, 6}, {0, 41}, {63, 41}, {32, 24}}) {
        EXPECT_EQ(readPixel(x, y), red) << x << "," << y;
    }
    // Canvas pixel (31, 17), the top-right of the green quarter, lands on window (31, 23) after
    // the 6-row offset. Window (0, 6) is canvas (0, 0). Together they show the picture is neither
    // flipped nor mirrored.
    for (auto [x, y] : {std::pair{0, 6}, {31, 23}}) {
        EXPECT_EQ(readPixel(x, y), (Rgba{0, 255, 0, 255})) << x << "," << y;
    }
    // Rows 5 and 42 lie just outside the canvas and must stay blue.
    for (auto [x, y] : {std::pair{0, 5}, {63, 5}, {0, 42}, {63, 42}}) {
        EXPECT_EQ(readPixel(x, y), blue) << x << "," << y;
    }
    // An empty bind stack shows draw unbinds every texture it bound.
    EXPECT_EQ(TextureOpenGl::getBindStackSize(), 0u);
}

TEST_F(TexturedQuadTest, DrawLeavesTheMatrixStackAsItWas) {
    TransformationMatrixGlm &matrix = TransformationMatrixGlm::getInstance();
    // A view translation is set up so the checks can show that draw restores the mode, the matrix
    // and the stack. The quad's colour (green 0.25) is still the graphics colour afterwards.
    matrix.setModeView();
    matrix.translate(1, 2, 3);
    const glm::dmat4 view = glm::make_mat4(matrix.getMatrix());
    QuadPtr quad(TexturedQuad::newInstance(100, 50));
    ASSERT_TRUE(quad->init());
    quad->setColor(0.5, 0.25, 1, 1);
    quad->draw();
    EXPECT_EQ(matrix.getMode(), MATRIX_MODE_VIEW);
    EXPECT_EQ(glm::make_mat4(matrix.getMatrix()), view);
    EXPECT_EQ(matrix.getStackSize(), 0u);
    EXPECT_DOUBLE_EQ(GraphicsOpenGl::getInstance().getColor().g, 0.25);
}

TEST_F(TexturedQuadTest, SwitchingTo3dRebuildsWithTheAspectRatio) {
    // In 3D the quad keeps its aspect ratio at height 1: 1920 / 1080 is about 1.78, so the halves
    // are about 0.89 and 0.5. A 3D draw turns on the depth test.
    QuadPtr quad(TexturedQuad::newInstance(1920, 1080));
    ASSERT_TRUE(quad->init());
    std::string log = captureStandardOutput([&] { quad->setPerspective2d(false); });
    EXPECT_NE(log.find("Perspective changed, reinitializing vertex data."), std::string::npos) << log;
    expectCorners(*quad, 1920.0f / 1080.0f / 2.0f, 0.5f);
    EXPECT_TRUE(quad->isGenerated());
    quad->draw();
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));

    // Setting the same perspective again logs nothing, so no rebuild happens.
    log = captureStandardOutput([&] { quad->setPerspective2d(false); });
    EXPECT_EQ(log, "");
}

// Scripts pass any alignment: an unsupported one is logged and the quad is centred.
TEST_F(TexturedQuadTest, UnsupportedAlignmentLogsAndCentres) {
    // Centring in a 200 x 80 area puts the position at 100, 40.
    QuadPtr quad(TexturedQuad::newInstance(100, 50));
    quad->setAlignmentArea(200, 80);
    std::string log = captureStandardOutput([&] { quad->setAlignment(2); });
    EXPECT_NE(log.find("ERROR"), std::string::npos) << log;
    EXPECT_NE(log.find("Alignment not implemented"), std::string::npos) << log;
    EXPECT_DOUBLE_EQ(quad->getPosition().x, 100);
    EXPECT_DOUBLE_EQ(quad->getPosition().y, 40);

    // With the 3D perspective, alignment 3 neither logs nor moves the quad away from 1, 2, 3.
    quad->setPerspective2d(false);
    quad->setPosition(1, 2, 3);
    log = captureStandardOutput([&] { quad->setAlignment(3); });
    EXPECT_EQ(log, "");
    EXPECT_DOUBLE_EQ(quad->getPosition().x, 1);
}

}  // namespace
