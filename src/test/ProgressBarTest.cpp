// The loading bar drawn through its own program and canvas-sized quad, read back from
// a real offscreen window: empty, half filled, fading out and gone.
#include "ProgressBar.h"
#include "graphics/ShaderOpenGl.h"
#include "graphics/ShaderProgramOpenGl.h"
#include "io/EmbeddedResourceManager.h"
#include "io/File.h"
#include "io/MemoryManager.h"
#include "support/GlTestFixture.h"
#include "support/TestSupport.h"

#include <memory>

namespace {

class ProgressBarTest : public GlTestFixture {
protected:
    ProgressBarTest() : GlTestFixture(100, 100) {}

    void SetUp() override {
        resetEngineState();
        scratch = std::make_unique<ScratchDirectory>();
        setProjectPath(scratch->path());
        addEmbeddedResources(EmbeddedResourceManager::getInstance());
        GlTestFixture::SetUp();
        // The bar's program has no vertex shader of its own: it links with the default
        // one, which the player has loaded by then.
        Shader *vertex = MemoryManager<Shader>::getInstance().getResource("_embedded/default.vs", true);
        ASSERT_TRUE(vertex && vertex->load(false));
    }

    void TearDown() override {
        bar.reset();
        MemoryManager<ShaderProgram>::getInstance().clear();
        MemoryManager<Shader>::getInstance().clear();
        GlTestFixture::TearDown();
        scratch.reset();
    }

    // The bar over a transparent black canvas, as the first frame draws it.
    void draw(double percent) {
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        bar->draw(percent);
        glFinish();
    }

    std::unique_ptr<ScratchDirectory> scratch;
    std::unique_ptr<ProgressBar> bar = std::make_unique<ProgressBar>();
};

TEST_F(ProgressBarTest, FillsFromTheLeftAndFadesOutOverTheLastPercents) {
    ASSERT_TRUE(bar->init());
    struct Case {
        double percent;
        int x;
        int y;
        uint8_t grey;  // fill 0.4 is 102, frame 0.2 is 51, nothing 0; blended over black
    };
    const Case cases[] = {
        {0.0, 30, 50, 51},    {0.0, 10, 50, 0},     {0.0, 50, 70, 0},  {0.5, 45, 50, 102},
        {0.5, 55, 50, 51},    {0.5, 20, 50, 51},    {0.975, 30, 50, 51}, {0.975, 79, 50, 26},
        {1.0, 30, 50, 0},     {1.0, 79, 50, 0},
    };
    for (const Case &c : cases) {
        draw(c.percent);
        Rgba pixel = readPixel(c.x, c.y);
        EXPECT_NEAR(pixel.r, c.grey, 2) << "percent " << c.percent << " at " << c.x << "," << c.y;
        EXPECT_EQ(pixel.r, pixel.g);
        EXPECT_EQ(pixel.g, pixel.b);
    }
}

TEST_F(ProgressBarTest, ProjectShaderOfTheSameNameTakesThePlaceOfTheCompiledInOne) {
    ASSERT_EQ(system("mkdir -p _embedded"), 0);
    writeTextFile("_embedded/progressBar.fs", R"(#version 330 core
in vec2 texCoord;
out vec4 fragColor;
uniform float percent;
void main() { fragColor = vec4(percent, 0.0, 1.0, 1.0); }
)");
    ASSERT_TRUE(bar->init());
    draw(1.0);
    EXPECT_EQ(readPixel(5, 5), (Rgba{255, 0, 255, 255}));
}

TEST_F(ProgressBarTest, DrawingWithoutInitOnlyWarns) {
    LoggerSettings::getInstance().logLevel = LOG_LEVEL_WARNING;
    std::string log = captureStandardOutput([this] { draw(0.5); });
    EXPECT_NE(log.find("WARNING:\nProgressBar not properly initialized. Cannot draw.\n"), std::string::npos) << log;
    Rgba pixel = readPixel(45, 50);
    EXPECT_EQ(pixel.r + pixel.g + pixel.b, 0) << pixel;
}

}  // namespace
