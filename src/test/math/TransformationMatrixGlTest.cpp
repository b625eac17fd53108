// The 2D and 3D set-ups of the matrix stack, which also switch the renderer's depth test.
#include "support/GlTestFixture.h"

#include "math/TransformationMatrixGlm.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

namespace {

using TransformationMatrixGlTest = GlTestFixture;

// Reads the 16 floats column-major, as glm::make_mat4 does, and maps a point with w = 1 to clip
// space in double precision.
glm::dvec4 toClip(const float *mvp, double x, double y, double z) {
    return glm::dmat4(glm::make_mat4(mvp)) * glm::dvec4(x, y, z, 1.0);
}

TEST_F(TransformationMatrixGlTest, Perspective2dMapsTheCanvasCornersAndTurnsDepthOff) {
    TransformationMatrixGlm &matrix = TransformationMatrixGlm::getInstance();
    // With a 1920 by 1080 canvas, (0, 0) must land at clip (-1, -1) with depth 0, and (1920, 1080)
    // must land at (1, 1).
    matrix.perspective2d(1920, 1080);
    EXPECT_EQ(matrix.getMode(), MATRIX_MODE_MODEL);
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    glm::dvec4 lowerLeft = toClip(matrix.getMvp(), 0, 0, 0);
    glm::dvec4 upperRight = toClip(matrix.getMvp(), 1920, 1080, 0);
    EXPECT_NEAR(lowerLeft.x, -1, 1e-6);
    EXPECT_NEAR(lowerLeft.y, -1, 1e-6);
    EXPECT_NEAR(lowerLeft.z, 0, 1e-6);
    EXPECT_NEAR(upperRight.x, 1, 1e-6);
    EXPECT_NEAR(upperRight.y, 1, 1e-6);
}

TEST_F(TransformationMatrixGlTest, Perspective3dLooksThroughTheDefaultCamera) {
    TransformationMatrixGlm &matrix = TransformationMatrixGlm::getInstance();
    // The depth test is switched off first, so only perspective3d can have switched it on.
    glDisable(GL_DEPTH_TEST);
    matrix.setModeModel();
    // This translation must not survive: the expected MVP has no model part, so perspective3d
    // resets the model matrix.
    matrix.translate(5, 5, 5);
    matrix.perspective3d();
    EXPECT_EQ(matrix.getMode(), MATRIX_MODE_MODEL);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    const CameraView view = CameraView::defaultView();
    const glm::mat4 expected = glm::mat4(
        glm::perspective(view.fov, view.aspectRatio, view.nearClip, view.farClip) *
        glm::lookAt(glm::dvec3(0, 0, 2), glm::dvec3(0, 0, 0), glm::dvec3(0, 1, 0)));
    const float *mvp = matrix.getMvp();
    for (int i = 0; i < 16; i++) {
        EXPECT_FLOAT_EQ(mvp[i], glm::value_ptr(expected)[i]) << i;
    }
}

}  // namespace
