// The output quad's sampler on real OpenGL: it reads level zero where the texture's
// own mipmap filter would take a smaller level, and keeps a nearest-filtered
// texture's hard edges.
#include "support/GlTestFixture.h"
#include "support/GlTestProgram.h"

#include "graphics/LevelZeroSampler.h"
#include "graphics/Texture.h"
#include "graphics/TextureOpenGl.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

class LevelZeroSamplerTest : public GlTestFixture {
protected:
    void SetUp() override {
        GlTestFixture::SetUp();
        program = std::make_unique<GlTestProgram>();
        ASSERT_TRUE(program->isLinked());
        // Two triangles over the whole viewport, texture coordinates 0 to 1.
        const float vertices[] = {-1, -1, 0, 0, 0, 1, -1, 0, 1, 0, -1, 1, 0, 0, 1, 1, 1, 0, 1, 1};
        glGenVertexArrays(1, &vertexArray);
        glBindVertexArray(vertexArray);
        glGenBuffers(1, &buffer);
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        glBufferData(GL_ARRAY_BUFFER, sizeof(vertices), vertices, GL_STATIC_DRAW);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 5 * sizeof(float), nullptr);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 5 * sizeof(float),
                              reinterpret_cast<const void *>(3 * sizeof(float)));
        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(1);
    }

    void TearDown() override {
        sampler.free();
        glDeleteBuffers(1, &buffer);
        glDeleteVertexArrays(1, &vertexArray);
        program.reset();
        GlTestFixture::TearDown();
    }

    // Draws the texture over a viewport of the given size at the window's corner.
    void draw(TextureOpenGl &texture, int width, int height, bool throughSampler) {
        const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        program->use();
        program->setMvp(identity);
        program->setTint(1, 1, 1, 1);
        program->setUseTexture(true);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDisable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glViewport(0, 0, width, height);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture.getId());
        if (throughSampler) {
            sampler.bind(texture, 0);
        }
        glBindVertexArray(vertexArray);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        if (throughSampler) {
            sampler.unbind(0);
        }
        glBindTexture(GL_TEXTURE_2D, 0);
    }

    std::unique_ptr<GlTestProgram> program;
    LevelZeroSampler sampler;
    GLuint vertexArray = 0;
    GLuint buffer = 0;
};

TEST_F(LevelZeroSamplerTest, ReadsLevelZeroWhereTheMipmapFilterTakesASmallerLevel) {
    // White at level zero, black at level one: a level left stale.
    std::unique_ptr<TextureOpenGl> owned(TextureOpenGl::newInstance());
    TextureOpenGl &texture = *owned;
    texture.setFilter(TEXTURE_FILTER_MIPMAP);
    std::vector<uint8_t> white(64 * 64 * 4, 255);
    ASSERT_TRUE(texture.create(64, 64, white.data()));
    std::vector<uint8_t> black(32 * 32 * 4, 0);
    glBindTexture(GL_TEXTURE_2D, texture.getId());
    glTexSubImage2D(GL_TEXTURE_2D, 1, 0, 0, 32, 32, GL_RGBA, GL_UNSIGNED_BYTE, black.data());
    glBindTexture(GL_TEXTURE_2D, 0);

    // Shown at half its size, the texture's own filter takes level one.
    draw(texture, 32, 32, false);
    EXPECT_EQ(readPixel(16, 16), (Rgba{0, 0, 0, 255}));
    draw(texture, 32, 32, true);
    EXPECT_EQ(readPixel(16, 16), (Rgba{255, 255, 255, 255}));
    // The unit samples with the texture's own parameters again.
    GLint bound = -1;
    glGetIntegerv(GL_SAMPLER_BINDING, &bound);
    EXPECT_EQ(bound, 0);
    texture.free();
}

TEST_F(LevelZeroSamplerTest, KeepsANearestTexturesHardEdges) {
    std::unique_ptr<TextureOpenGl> owned(TextureOpenGl::newInstance());
    TextureOpenGl &texture = *owned;
    texture.setFilter(TEXTURE_FILTER_NEAREST);
    texture.setWrap(TEXTURE_WRAP_CLAMP_TO_EDGE);
    const uint8_t blackThenWhite[8] = {0, 0, 0, 255, 255, 255, 255, 255};
    ASSERT_TRUE(texture.create(2, 1, blackThenWhite));

    draw(texture, 64, 64, true);
    for (int x : {0, 16, 31}) {
        EXPECT_EQ(readPixel(x, 32), (Rgba{0, 0, 0, 255})) << x;
    }
    for (int x : {32, 48, 63}) {
        EXPECT_EQ(readPixel(x, 32), (Rgba{255, 255, 255, 255})) << x;
    }
    texture.free();
}

}  // namespace
