// The example project's model drawn as the example shows it: lit by a spot light whose
// shadow map is captured first, then read back where the floating cube's shadow falls
// on the plate and where the plate is open to the light.
#include "graphics/model/ModelTestSupport.h"

#include "graphics/GraphicsOpenGl.h"
#include "graphics/LightManager.h"
#include "graphics/Shadow.h"
#include "math/TransformationMatrixGlm.h"
#include "support/BuildPaths.h"

#include <glm/gtc/type_ptr.hpp>

namespace {

// A ModelTest fixture with a 320 by 180 frame; brightness below maps normalized device coordinates
// to pixels with these same two numbers, so they must change together.
class ExampleSceneTest : public ModelTest {
protected:
    ExampleSceneTest() : ModelTest(320, 180) {}
};

TEST_F(ExampleSceneTest, PedestalCastsItsShadowsOnThePlate) {
    ShaderOpenGl *plainVertex = shader("_embedded/defaultPlain.vs");
    ShaderOpenGl *plainFragment = shader("_embedded/defaultPlain.fs");
    // The plain vertex and fragment shaders must load and link as "DefaultPlain" before the shadow
    // map is set up and captured; the test stops here if they do not.
    ASSERT_TRUE(plainVertex->load(false) && plainFragment->load(false));
    ASSERT_NE(linkProgram("DefaultPlain", {plainVertex, plainFragment}), nullptr);
    Shadow shadow;
    shadow.setTextureUnit(10);
    ASSERT_TRUE(shadow.init());
    Shadow::setActive(&shadow);

    for (const char *file : {"pedestal.obj", "pedestal.mtl"}) {
        // The example's model and its material file are copied into the working directory, so
        // model("pedestal.obj") finds both by their bare names.
        std::filesystem::copy_file(std::string(engineSourceDir) + "/examples/models/" + file, file);
    }
    ModelAssimp *pedestal = model("pedestal.obj");
    ASSERT_NE(pedestal, nullptr);
    ASSERT_TRUE(pedestal->load());
    EXPECT_EQ(pedestal->getMeshCount(), 3u);

    LightManager &lights = LightManager::getInstance();
    Light &spot = lights.getLight(0);
    spot.setType(LIGHT_TYPE_SPOT);
    spot.setPosition(-3, 7, 4);
    // The direction is the negated position, so the spot light at (-3, 7, 4) aims straight at the
    // origin.
    spot.setDirection(3, -7, -4);
    spot.setAmbient(0.25, 0.25, 0.3, 1);
    spot.setGenerateShadowMap(true);
    lights.setActiveLightCount(1);
    GraphicsOpenGl::getInstance().setColor(Color(1, 1, 1, 1));

    // In the capture pass the pedestal is drawn once from the light into the shadow map; this must
    // finish before the lit pass binds the depth texture and reads it.
    shadow.setCameraFromLight(spot);
    shadow.captureStart();
    pedestal->draw(0.0);
    shadow.captureEnd();

    ShaderProgramOpenGl *lit = program("Default");
    lit->bind();
    glUniform1i(glGetUniformLocation(lit->getId(), "drawShadows"), 1);
    glUniform1i(glGetUniformLocation(lit->getId(), "shadow10"), 10);
    CameraView eye = CameraView::defaultView();
    eye.position = Vector3(2, 5, 9);
    eye.lookAt = Vector3(0, 0.5, 0);
    TransformationMatrixGlm &matrix = TransformationMatrixGlm::getInstance();
    matrix.perspective3d(eye);
    // The eye's view-projection is saved now, so brightness can project world points onto the same
    // pixels the lit draw used.
    const glm::mat4 viewProjection = glm::make_mat4(matrix.getMvp());
    shadow.bindDepthTexture();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    pedestal->draw(0.0);
    // glFinish completes the draw before any pixel is read back.
    glFinish();
    shadow.unbindDepthTexture();
    lit->unbind();
    Shadow::setActive(nullptr);

    auto brightness = [&](float x, float y, float z) {
        glm::vec4 clip = viewProjection * glm::vec4(x, y, z, 1);
        glm::vec3 ndc = glm::vec3(clip) / clip.w;
        // Each axis maps from -1..1 onto the frame: an ndc.x of 0 gives column 160, and an ndc.y
        // of -1 gives row 0.
        Rgba pixel = readPixel(static_cast<int>((ndc.x + 1) / 2 * 320), static_cast<int>((ndc.y + 1) / 2 * 180));
        return pixel.r + pixel.g + pixel.b;
    };
    // The floating cube at (1.5, 2.2, 0.5) throws its shadow to (3.56, 0, -1.1).
    const int underFloater = brightness(3.56f, 0, -1.1f);
    // The sum covers three channels, so the lit point must exceed 150 in total; if besideIt is
    // 200, the shadowed point must stay below 50.
    const int besideIt = brightness(2.5f, 0, 1.5f);
    EXPECT_GT(besideIt, 150);
    EXPECT_LT(underFloater, besideIt / 4) << underFloater << " " << besideIt;
}

}  // namespace
