// Framebuffers on real OpenGL: canvas-sized textures, the bind stack with nested
// passes, reset after a failed draw, and sampling their textures afterwards.
#include "support/GlTestFixture.h"
#include "support/GlTestProgram.h"
#include "support/TestSupport.h"

#include "Logger.h"
#include "Settings.h"
#include "graphics/FboOpenGl.h"
#include "graphics/GraphicsOpenGl.h"
#include "graphics/TextureOpenGl.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace {

using FboPtr = std::unique_ptr<FboOpenGl>;

GLint getInt(GLenum name) {
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

std::array<GLint, 4> viewport() {
    std::array<GLint, 4> box{};
    glGetIntegerv(GL_VIEWPORT, box.data());
    return box;
}

GLuint colorId(const Fbo &fbo) { return dynamic_cast<TextureOpenGl *>(fbo.getColorTexture())->getId(); }

// A 64 x 48 window showing a 16:9 demo: the canvas is 64 x 36, 6 pixels up.
class FboTest : public GlTestFixture {
protected:
    FboTest() : GlTestFixture(64, 36, 64, 48) {}

    void SetUp() override {
        GlTestFixture::SetUp();
        LoggerSettings::getInstance().logLevel = LOG_LEVEL_TRACE;
    }

    FboPtr makeFbo(const std::string &name) {
        FboPtr fbo(FboOpenGl::newInstance(name));
        EXPECT_TRUE(fbo->generate());
        return fbo;
    }
};

TEST_F(FboTest, GeneratesAtTheWindowCanvasSize) {
    ASSERT_EQ(WindowSettings::getInstance().canvasHeight, 36u);
    FboPtr fbo(FboOpenGl::newInstance("canvas"));
    fbo->setDimensions(5, 5);
    std::string log = captureStandardOutput([&] { EXPECT_TRUE(fbo->generate()); });
    EXPECT_NE(log.find("Created FBO. name:'canvas'"), std::string::npos) << log;
    EXPECT_EQ(fbo->getWidth(), 64u);
    EXPECT_EQ(fbo->getHeight(), 36u);
    auto *color = dynamic_cast<TextureOpenGl *>(fbo->getColorTexture());
    auto *depth = dynamic_cast<TextureOpenGl *>(fbo->getDepthTexture());
    ASSERT_NE(color, nullptr);
    ASSERT_NE(depth, nullptr);
    EXPECT_EQ(color->getWidth(), 64);
    EXPECT_EQ(depth->getFormat(), TEXTURE_FORMAT_DEPTH_COMPONENT);
    EXPECT_EQ(getInt(GL_DRAW_FRAMEBUFFER_BINDING), 0);
    EXPECT_EQ(FboOpenGl::getBindStackSize(), 0u);
    EXPECT_EQ(TextureOpenGl::getBindStackSize(), 0u);
}

TEST_F(FboTest, NestedPassesRestoreTheOuterTargetAndTheCanvasViewport) {
    GraphicsOpenGl &graphics = GraphicsOpenGl::getInstance();
    FboPtr outer = makeFbo("outer");
    FboPtr inner = makeFbo("inner");

    graphics.setClearColor(Color(1, 0, 0, 1));
    outer->start();
    EXPECT_EQ(getInt(GL_DRAW_FRAMEBUFFER_BINDING), static_cast<GLint>(outer->getFramebufferId()));
    EXPECT_EQ(viewport(), (std::array<GLint, 4>{0, 0, 64, 36}));
    graphics.setClearColor(Color(0, 1, 0, 1));
    inner->start();
    graphics.setClearColor(Color(0, 0, 1, 1));
    inner->end();

    EXPECT_EQ(getInt(GL_DRAW_FRAMEBUFFER_BINDING), static_cast<GLint>(outer->getFramebufferId()));
    EXPECT_EQ(getInt(GL_READ_FRAMEBUFFER_BINDING), static_cast<GLint>(outer->getFramebufferId()));
    EXPECT_EQ(viewport(), (std::array<GLint, 4>{0, 6, 64, 36}));
    // end clears the target it returns to, within the window canvas rectangle only.
    EXPECT_EQ(readPixel(10, 3), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(readPixel(10, 20), (Rgba{0, 0, 255, 255}));
    std::vector<uint8_t> innerPixels = readTexturePixels(colorId(*inner), 64, 36);
    EXPECT_EQ(innerPixels[1], 255);
    EXPECT_EQ(innerPixels[0], 0);

    outer->end();
    EXPECT_EQ(getInt(GL_DRAW_FRAMEBUFFER_BINDING), 0);
    EXPECT_EQ(FboOpenGl::getBindStackSize(), 0u);
}

TEST_F(FboTest, UnbindTakesTheNewestAndResetEmptiesTheStack) {
    FboPtr a = makeFbo("a");
    FboPtr b = makeFbo("b");
    FboPtr c = makeFbo("c");
    a->bind();
    b->bind();
    a->unbind();
    EXPECT_EQ(getInt(GL_DRAW_FRAMEBUFFER_BINDING), static_cast<GLint>(a->getFramebufferId()));
    EXPECT_EQ(FboOpenGl::getBindStackSize(), 1u);

    b->bind();
    c->bind();
    std::string log = captureStandardOutput([] { Fbo::reset(); });
    EXPECT_NE(log.find("Reseting FBO bind stack"), std::string::npos);
    EXPECT_EQ(FboOpenGl::getBindStackSize(), 0u);
    EXPECT_EQ(getInt(GL_DRAW_FRAMEBUFFER_BINDING), 0);
    EXPECT_EQ(getInt(GL_RENDERBUFFER_BINDING), 0);

    log = captureStandardOutput([&] { a->unbind(); });
    EXPECT_NE(log.find("Can't unbind FBO, stack empty. name:'a'"), std::string::npos) << log;
}

TEST_F(FboTest, TexturesBindOnUnitsZeroAndOne) {
    FboPtr fbo = makeFbo("sampled");
    fbo->textureBind();
    EXPECT_EQ(TextureOpenGl::getBindStackSize(), 2u);
    EXPECT_EQ(boundTexture(0), static_cast<GLint>(colorId(*fbo)));
    EXPECT_EQ(boundTexture(1), static_cast<GLint>(dynamic_cast<TextureOpenGl *>(fbo->getDepthTexture())->getId()));
    fbo->textureUnbind();
    EXPECT_EQ(TextureOpenGl::getBindStackSize(), 0u);
    EXPECT_EQ(boundTexture(0), 0);
    EXPECT_EQ(boundTexture(1), 0);
}

// The first texel of mip level 2 (16 x 9 here) of the texture bound on unit 0: what a
// view of the framebuffer at a quarter of its size samples.
std::array<uint8_t, 4> minifiedTexel() {
    std::vector<uint8_t> pixels(16 * 9 * 4);
    glGetTexImage(GL_TEXTURE_2D, 2, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return {pixels[0], pixels[1], pixels[2], pixels[3]};
}

// The same, with the texture bound by its GL name alone, as a script's `gl` calls do it:
// no engine bind comes between the pass and the read.
std::array<uint8_t, 4> minifiedTexelByName(GLuint texture) {
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    glBindTexture(GL_TEXTURE_2D, texture);
    std::array<uint8_t, 4> texel = minifiedTexel();
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
    return texel;
}

GLint minificationFilter() {
    GLint filter = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
    return filter;
}

void clearPass(Fbo &fbo, const Color &color) {
    GraphicsOpenGl::getInstance().setClearColor(color);
    fbo.start();
    fbo.end();
}

TEST_F(FboTest, EveryPassLeavesItsMipLevelsBuilt) {
    using Texel = std::array<uint8_t, 4>;
    FboPtr fbo = makeFbo("minified");
    ASSERT_EQ(dynamic_cast<TextureOpenGl *>(fbo->getColorTexture())->getFilter(), TEXTURE_FILTER_MIPMAP);
    const GLuint texture = colorId(*fbo);

    // Each pass, read without any engine bind: the levels hold that pass.
    clearPass(*fbo, Color(1, 0, 0, 1));
    EXPECT_EQ(minifiedTexelByName(texture), (Texel{255, 0, 0, 255}));
    clearPass(*fbo, Color(0, 1, 0, 1));
    EXPECT_EQ(minifiedTexelByName(texture), (Texel{0, 255, 0, 255}));

    // Nested inside another framebuffer's pass, and while its own texture stays bound.
    FboPtr outer = makeFbo("outer");
    outer->bind();
    clearPass(*fbo, Color(0, 0, 1, 1));
    outer->unbind();
    EXPECT_EQ(minifiedTexelByName(texture), (Texel{0, 0, 255, 255}));
    fbo->textureBind();
    clearPass(*fbo, Color(1, 1, 0, 1));
    EXPECT_EQ(minifiedTexel(), (Texel{255, 255, 0, 255}));
    fbo->textureUnbind();

    // The rebuild leaves a texture bound by GL name where it was, and the active unit.
    GLuint scripts = 0;
    glGenTextures(1, &scripts);
    glBindTexture(GL_TEXTURE_2D, scripts);
    glActiveTexture(GL_TEXTURE3);
    clearPass(*fbo, Color(0, 1, 1, 1));
    EXPECT_EQ(getInt(GL_ACTIVE_TEXTURE), GL_TEXTURE3);
    glActiveTexture(GL_TEXTURE0);
    EXPECT_EQ(getInt(GL_TEXTURE_BINDING_2D), static_cast<GLint>(scripts));
    EXPECT_EQ(minifiedTexelByName(texture), (Texel{0, 255, 255, 255}));
    glBindTexture(GL_TEXTURE_2D, 0);
    glDeleteTextures(1, &scripts);

    // A draw that reads level 0 only samples it alone; the levels stay current.
    clearPass(*fbo, Color(1, 0, 1, 1));
    {
        TextureOpenGl::MipmapRebuildSuspended levelZeroOnly;
        fbo->textureBind();
        EXPECT_EQ(minificationFilter(), GL_LINEAR);
        EXPECT_EQ(minifiedTexel(), (Texel{255, 0, 255, 255}));
        fbo->textureUnbind();
    }
    fbo->textureBind();
    EXPECT_EQ(minificationFilter(), GL_LINEAR_MIPMAP_LINEAR);
    fbo->textureUnbind();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The main output's pass: its levels wait for the first bind that samples them, and a
// level-0-only draw never builds them.
TEST_F(FboTest, APassEndedWithStaleLevelsBuildsThemAtTheNextSamplingBind) {
    using Texel = std::array<uint8_t, 4>;
    FboPtr fbo = makeFbo("output");
    auto *color = dynamic_cast<TextureOpenGl *>(fbo->getColorTexture());
    const GLuint texture = colorId(*fbo);
    clearPass(*fbo, Color(1, 0, 0, 1));

    GraphicsOpenGl::getInstance().setClearColor(Color(0, 1, 0, 1));
    fbo->start();
    fbo->endWithStaleMipLevels();
    EXPECT_TRUE(color->hasStaleMipLevels());
    EXPECT_EQ(minifiedTexelByName(texture), (Texel{255, 0, 0, 255}));
    {
        TextureOpenGl::MipmapRebuildSuspended levelZeroOnly;
        fbo->textureBind();
        fbo->textureUnbind();
    }
    EXPECT_TRUE(color->hasStaleMipLevels());
    EXPECT_EQ(minifiedTexelByName(texture), (Texel{255, 0, 0, 255}));

    fbo->textureBind();
    EXPECT_FALSE(color->hasStaleMipLevels());
    EXPECT_EQ(minifiedTexel(), (Texel{0, 255, 0, 255}));
    fbo->textureUnbind();

    // A viewer drawing by GL name asks for them; an ordinary pass leaves none stale.
    GraphicsOpenGl::getInstance().setClearColor(Color(0, 0, 1, 1));
    fbo->start();
    fbo->endWithStaleMipLevels();
    color->buildStaleMipLevels();
    EXPECT_EQ(minifiedTexelByName(texture), (Texel{0, 0, 255, 255}));
    fbo->start();
    fbo->endWithStaleMipLevels();
    clearPass(*fbo, Color(1, 1, 1, 1));
    EXPECT_FALSE(color->hasStaleMipLevels());
    EXPECT_EQ(minifiedTexelByName(texture), (Texel{255, 255, 255, 255}));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(FboTest, FreedWhileBoundLeavesTheStack) {
    FboPtr a = makeFbo("a");
    FboPtr b = makeFbo("b");
    a->bind();
    b->bind();
    b.reset();
    EXPECT_EQ(FboOpenGl::getBindStackSize(), 1u);
    a->unbind();
    EXPECT_EQ(FboOpenGl::getBindStackSize(), 0u);
    EXPECT_EQ(getInt(GL_DRAW_FRAMEBUFFER_BINDING), 0);
}

// Export reads every frame this way: the picture, and nothing else touched, neither the
// bindings a script or an outer pass set nor the mip levels of the last pass.
TEST_F(FboTest, ReadingColorPixelsLeavesBindingsAndLevelsAsTheyWere) {
    using Texel = std::array<uint8_t, 4>;
    FboPtr fbo = makeFbo("read");
    clearPass(*fbo, Color(1, 0, 0, 1));
    // Level 0 changed behind the engine's back: a rebuild would carry it into level 2.
    glBindTexture(GL_TEXTURE_2D, colorId(*fbo));
    const Texel green{0, 255, 0, 255};
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, green.data());
    glBindTexture(GL_TEXTURE_2D, 0);

    FboPtr outer = makeFbo("outer");
    outer->bind();
    glPixelStorei(GL_PACK_ALIGNMENT, 8);
    std::vector<uint8_t> pixels(64 * 36 * 4);
    fbo->readColorPixels(pixels.data());

    EXPECT_EQ((Texel{pixels[0], pixels[1], pixels[2], pixels[3]}), green);
    const size_t last = pixels.size() - 4;
    EXPECT_EQ((Texel{pixels[last], pixels[last + 1], pixels[last + 2], pixels[last + 3]}), (Texel{255, 0, 0, 255}));
    EXPECT_EQ(getInt(GL_READ_FRAMEBUFFER_BINDING), getInt(GL_DRAW_FRAMEBUFFER_BINDING));
    EXPECT_NE(getInt(GL_READ_FRAMEBUFFER_BINDING), 0);
    EXPECT_EQ(getInt(GL_PACK_ALIGNMENT), 8);
    EXPECT_EQ(FboOpenGl::getBindStackSize(), 1u);
    EXPECT_EQ(minifiedTexelByName(colorId(*fbo)), (Texel{255, 0, 0, 255}));
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    outer->unbind();
}

TEST_F(FboTest, ManagerCreatesFramebuffersByName) {
    MemoryManager<Fbo> &fbos = MemoryManager<Fbo>::getInstance();
    EXPECT_EQ(fbos.getName(), "Fbo");
    Fbo *fbo = fbos.getResource("blur", true);
    ASSERT_NE(dynamic_cast<FboOpenGl *>(fbo), nullptr);
    EXPECT_EQ(fbo->getName(), "blur");
    EXPECT_EQ(fbo->getColorTexture(), nullptr);
    EXPECT_EQ(fbos.getResource("blur", true), fbo);
    EXPECT_TRUE(fbo->generate());
    fbos.clear();
    EXPECT_TRUE(fbos.getResources().empty());
}

}  // namespace
