// The spot-light shadow map on real GL: names and camera placement, the recorded matrix,
// the depth comparison while bound, and a shadow read back on a plane under an object
// that the model matrix has moved.
#include "graphics/model/ModelTestSupport.h"

#include "graphics/GraphicsOpenGl.h"
#include "graphics/LightManager.h"
#include "graphics/Mesh.h"
#include "graphics/Shadow.h"
#include "math/TransformationMatrixGlm.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

namespace {

void expectAt(const Vector3 &v, double x, double y, double z) {
    EXPECT_DOUBLE_EQ(v.x, x);
    EXPECT_DOUBLE_EQ(v.y, y);
    EXPECT_DOUBLE_EQ(v.z, z);
}

// A cube of size 1 around the origin, with normals per face.
const char *const CUBE_OBJ = R"(v -0.5 -0.5 0.5
v -0.5 -0.5 -0.5
v -0.5 0.5 -0.5
v -0.5 0.5 0.5
v 0.5 -0.5 0.5
v 0.5 -0.5 -0.5
v 0.5 0.5 -0.5
v 0.5 0.5 0.5
f 4 3 2 1
f 2 6 5 1
f 3 7 6 2
f 8 7 3 4
f 5 8 4 1
f 6 7 8 5
)";

class ShadowTest : public ModelTest {
protected:
    ShadowTest() : ModelTest(128, 128) {}

    void SetUp() override {
        ModelTest::SetUp();
        ShaderOpenGl *plainVertex = shader("_embedded/defaultPlain.vs");
        ShaderOpenGl *plainFragment = shader("_embedded/defaultPlain.fs");
        ASSERT_TRUE(plainVertex->load(false) && plainFragment->load(false));
        ASSERT_NE(linkProgram("DefaultPlain", {plainVertex, plainFragment}), nullptr);
        shadow.setTextureUnit(10);
        ASSERT_TRUE(shadow.init());
        Shadow::setActive(&shadow);
        spot.setType(LIGHT_TYPE_SPOT);
        spot.setGenerateShadowMap(true);
    }

    void TearDown() override {
        Shadow::setActive(nullptr);
        ModelTest::TearDown();
    }

    static std::vector<float> projectionTimesView(const Camera &camera) {
        const CameraView view = CameraView::of(camera);
        glm::dmat4 projection = glm::perspective(view.fov, view.aspectRatio, view.nearClip, view.farClip);
        glm::dmat4 lookAt = glm::lookAt(glm::dvec3(view.position.x, view.position.y, view.position.z),
                                        glm::dvec3(view.lookAt.x, view.lookAt.y, view.lookAt.z),
                                        glm::dvec3(view.up.x, view.up.y, view.up.z));
        glm::mat4 product(projection * lookAt);
        return std::vector<float>(glm::value_ptr(product), glm::value_ptr(product) + 16);
    }

    Shadow shadow;
    Light spot;
};

TEST_F(ShadowTest, MapAndCameraAreNamedAfterTheUnitAndSitAtTheSpotLight) {
    EXPECT_EQ(shadow.getName(), "shadow10");
    EXPECT_EQ(shadow.getCamera()->getName(), "shadow10");
    EXPECT_EQ(shadow.getFbo(), MemoryManager<Fbo>::getInstance().getResource("shadow10", false));
    EXPECT_NE(shadow.getShaderProgram(), nullptr);

    spot.setPosition(0, 10, 0);
    spot.setDirection(0, -1, -1);
    shadow.setCameraFromLight(spot);
    const Camera &camera = *shadow.getCamera();
    expectAt(camera.getPosition(), 0, 10, 0);
    expectAt(camera.getLookAt(), 0, 9, -1);
    expectAt(camera.getUpVector(), 0, 1, 0);

    // Lights the map cannot be taken from leave the camera where it is.
    Light unflagged = spot;
    unflagged.setGenerateShadowMap(false);
    unflagged.setPosition(7, 7, 7);
    std::string log = captureLog([&] {
        shadow.setCameraFromLight(unflagged);
        // A light made a spot light after its flag was set.
        Light turned = spot;
        turned.setType(LIGHT_TYPE_POINT);
        shadow.setCameraFromLight(turned);
    });
    expectAt(camera.getPosition(), 0, 10, 0);
    EXPECT_NE(log.find("Light not defined to generate shadows. name: "), std::string::npos) << log;
    EXPECT_NE(log.find("Light type not supported. name: "), std::string::npos) << log;
}

// A map without its framebuffer is no map: the start-up ends there.
TEST_F(ShadowTest, AFramebufferThatCannotBeMadeIsFatal) {
    // Wider than any GL's largest texture.
    WindowSettings::getInstance().canvasWidth = 1u << 20;
    Shadow failing;
    failing.setTextureUnit(11);
    EXPECT_EXIT((logToStandardError(), failing.init()), ::testing::ExitedWithCode(1),
                "FATAL:.Failed initializing shadow11");
}

TEST_F(ShadowTest, CaptureRecordsTheLightsViewWhateverTheObjectsDrawnInIt) {
    spot.setPosition(0, 10, 0);
    spot.setDirection(0, -1, -1);
    shadow.setCameraFromLight(spot);
    TransformationMatrixGlm &matrix = TransformationMatrixGlm::getInstance();
    std::string log = captureLog([&] {
        shadow.captureStart();
        // An object moved by the model matrix computes its own product on the way.
        matrix.translate(5, 0, 0);
        matrix.getMvp();
        shadow.captureEnd();
    });
    const std::vector<float> expected = projectionTimesView(*shadow.getCamera());
    for (int i = 0; i < 16; i++) {
        EXPECT_NEAR(shadow.getMvp()[i], expected[i], 1e-5) << i;
    }
    // Every frame, for every light: traced, never a warning that pauses or takes the
    // title.
    EXPECT_NE(log.find("TRACE:\nCapturing shadow!"), std::string::npos) << log;
    EXPECT_EQ(log.find("WARNING"), std::string::npos) << log;
}

TEST_F(ShadowTest, DepthTextureComparesOnlyWhileBoundAsTheShadowMap) {
    const GLuint depth = static_cast<TextureOpenGl *>(shadow.getFbo()->getDepthTexture())->getId();
    auto compareMode = [depth] {
        GLint mode = -1;
        glBindTexture(GL_TEXTURE_2D, depth);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, &mode);
        glBindTexture(GL_TEXTURE_2D, 0);
        return mode;
    };
    shadow.bindDepthTexture();
    GLint bound = 0;
    glActiveTexture(GL_TEXTURE10);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glActiveTexture(GL_TEXTURE0);
    EXPECT_EQ(static_cast<GLuint>(bound), depth);
    EXPECT_EQ(compareMode(), GL_COMPARE_REF_TO_TEXTURE);
    shadow.unbindDepthTexture();
    EXPECT_EQ(compareMode(), GL_NONE);
}

// A plane at y = 0 seen from above, a unit box floating over it, moved by the model
// matrix to x 1.5, and a spot light up and to the left looking at the origin. The box's
// shadow falls to the right of it, between x 1.45 and 4 on the plane.
TEST_F(ShadowTest, MovedObjectCastsItsShadowOnThePlaneWhereTheLightSaysSo) {
    writeFile("cube.obj", CUBE_OBJ);
    ModelAssimp *cube = model("cube.obj");
    ASSERT_TRUE(cube->load());
    Mesh plane;
    for (float z : {-10.0f, 10.0f}) {
        for (float x : {-10.0f, 10.0f}) {
            plane.addVertex(x, 0, z);
            plane.addNormal(0, 1, 0);
            plane.addTexCoord(0, 0);
        }
    }
    plane.setFaceDrawType(MESH_TRIANGLE_STRIP);
    ASSERT_TRUE(plane.generate());

    TransformationMatrixGlm &matrix = TransformationMatrixGlm::getInstance();
    auto drawScene = [&] {
        plane.drawAll();
        matrix.push();
        matrix.translate(1.5, 1.0, 0.0);
        cube->draw(0.0);
        matrix.pop();
    };

    // Unlit, so that the picture is white where lit and dark where shadowed.
    LightManager::getInstance().setActiveLightCount(0);
    GraphicsOpenGl::getInstance().setColor(Color(1, 1, 1, 1));
    spot.setPosition(-4, 6, 0);
    spot.setDirection(4, -6, 0);
    shadow.setCameraFromLight(spot);
    shadow.captureStart();
    drawScene();
    shadow.captureEnd();

    ShaderProgramOpenGl *lit = program("Default");
    lit->bind();
    glUniform1i(glGetUniformLocation(lit->getId(), "drawShadows"), 1);
    glUniform1i(glGetUniformLocation(lit->getId(), "shadow10"), 10);
    CameraView eye = CameraView::defaultView();
    eye.position = Vector3(0, 10, 2);
    matrix.perspective3d(eye);
    const glm::mat4 viewProjection = glm::make_mat4(matrix.getMvp());
    shadow.bindDepthTexture();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    drawScene();
    glFinish();
    shadow.unbindDepthTexture();
    lit->unbind();

    auto pixelAt = [&](float x, float y, float z) {
        glm::vec4 clip = viewProjection * glm::vec4(x, y, z, 1);
        glm::vec3 ndc = glm::vec3(clip) / clip.w;
        return readPixel(static_cast<int>((ndc.x + 1) / 2 * 128), static_cast<int>((ndc.y + 1) / 2 * 128));
    };
    const Rgba shadowed = pixelAt(3.0f, 0, 0);
    const Rgba open = pixelAt(-2.0f, 0, 0);
    // Where the box would throw its shadow if the capture left out its model matrix.
    const Rgba unmoved = pixelAt(0.3f, 0, 0);
    const Rgba top = pixelAt(1.5f, 1.5f, 0);
    EXPECT_LT(shadowed.r, 64) << shadowed;
    EXPECT_GT(open.r, 200) << open;
    EXPECT_GT(unmoved.r, 200) << unmoved;
    // The lit top of the box does not shadow itself.
    EXPECT_GT(top.r, 200) << top;
}

}  // namespace
