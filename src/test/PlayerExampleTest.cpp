// The example project of examples/, played as ./run.sh plays it but on a small canvas:
// its frames draw without a warning, and its framebuffers, which it shows at their own
// size, sample linearly and build no mip levels when a pass into them ends.
#include "support/BuildPaths.h"
#include "support/PlayerTestSupport.h"

#include "graphics/TextureOpenGl.h"

#include <filesystem>

namespace {

class PlayerExampleTest : public PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        WindowSettings::getInstance().setDimensions(320, 180);
        LoggerSettings::getInstance().showMessageBox = false;
        LoggerSettings::getInstance().logLevel = LOG_LEVEL_INFO;
    }
};

// Whether the texture has a level below its first one.
bool hasMipLevels(const Texture &texture) {
    glBindTexture(GL_TEXTURE_2D, static_cast<const TextureOpenGl &>(texture).getId());
    GLint width = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 1, GL_TEXTURE_WIDTH, &width);
    glBindTexture(GL_TEXTURE_2D, 0);
    return width > 0;
}

TEST_F(PlayerExampleTest, PlaysWithFramebuffersThatSampleLinearlyAndBuildNoMipLevels) {
    std::filesystem::copy(std::string(engineSourceDir) + "/examples", scratch->path(),
                          std::filesystem::copy_options::recursive);
    std::vector<Rgba> centres;
    const std::string log = captureStandardOutput([&] {
        startPaused();
        if (!started) {
            return;
        }
        // The title's moment, the middle and the last second.
        for (double seconds : {1.5, 4.0, 7.5}) {
            drawAt(seconds);
            centres.push_back(outputPixel(160, 90));
        }
    });
    ASSERT_TRUE(started) << log;
    EXPECT_NE(log.find("Example demo initialised"), std::string::npos) << log;
    for (const char *level : {"WARNING:\n", "ERROR:\n", "FATAL:\n"}) {
        EXPECT_EQ(log.find(level), std::string::npos) << log;
    }
    EXPECT_EQ(DemoSettings::getInstance().graphics.defaultFboTextureFilter, TEXTURE_FILTER_LINEAR);

    // The field's two passes, and the engine's own framebuffers.
    for (const char *name : {"field_pass_0", "field", "mainOutputFbo", "shadow10"}) {
        SCOPED_TRACE(name);
        Fbo *fbo = MemoryManager<Fbo>::getInstance().getResource(name, false);
        ASSERT_NE(fbo, nullptr);
        ASSERT_NE(fbo->getColorTexture(), nullptr);
        EXPECT_EQ(fbo->getWidth(), 320u);
        EXPECT_EQ(static_cast<TextureOpenGl *>(fbo->getColorTexture())->getFilter(), TEXTURE_FILTER_LINEAR);
        EXPECT_FALSE(hasMipLevels(*fbo->getColorTexture()));
    }

    // The field of light covers the canvas: no frame shows the clear colour there.
    const Color &clear = DemoSettings::getInstance().graphics.clearColor;
    for (const Rgba &centre : centres) {
        EXPECT_FALSE(std::abs(centre.r - clear.r * 255) < 3 && std::abs(centre.g - clear.g * 255) < 3 &&
                     std::abs(centre.b - clear.b * 255) < 3)
            << centre;
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
