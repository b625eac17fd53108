// The matrix stack against GLM's own functions: transforms, quaternions, the stack,
// the float copies and the logged forms. Each test runs in its own process, so the
// singleton starts fresh.
#include "support/TestSupport.h"

#include "Logger.h"
#include "Settings.h"
#include "math/TransformationMatrixGlm.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <functional>
#include <string>

namespace {

TransformationMatrixGlm &matrices() { return TransformationMatrixGlm::getInstance(); }

// Returns the current mode's matrix as a double matrix, for comparison with GLM.
glm::dmat4 currentMatrix() { return glm::make_mat4(matrices().getMatrix()); }

// Compares element by element in GLM's column-major order; the default 1e-12 suits results
// computed in double precision.
void expectNear(const glm::dmat4 &actual, const glm::dmat4 &expected, double tolerance = 1e-12) {
    for (int c = 0; c < 4; c++) {
        for (int r = 0; r < 4; r++) {
            EXPECT_NEAR(actual[c][r], expected[c][r], tolerance) << "column " << c << " row " << r;
        }
    }
}

// The vector form uses a looser 1e-9, for points that have passed through a matrix.
void expectNear(const glm::dvec4 &actual, const glm::dvec4 &expected, double tolerance = 1e-9) {
    for (int i = 0; i < 4; i++) {
        EXPECT_NEAR(actual[i], expected[i], tolerance) << "component " << i;
    }
}

// A start matrix that is neither identity nor symmetric, so the order of products shows.
const glm::dmat4 &startMatrix() {
    // Built once, on first use, from a translation, a 0.3 radian turn about a diagonal axis and an
    // unequal scale.
    static const glm::dmat4 start = glm::translate(glm::dmat4(1.0), glm::dvec3(1.0, -2.0, 3.0)) *
                                    glm::rotate(glm::dmat4(1.0), 0.3, glm::normalize(glm::dvec3(1.0, 1.0, 0.0))) *
                                    glm::scale(glm::dmat4(1.0), glm::dvec3(2.0, 0.5, 1.5));
    return start;
}

// Holds an operation and the matrix it must multiply onto the right of the current one.
struct OperationCase {
    const char *name;
    std::function<void()> apply;
    glm::dmat4 expectedRightFactor;
};

TEST(TransformationMatrix, StartsAsIdentityInProjectionMode) {
    const float *mvp = matrices().getMvp();
    for (int i = 0; i < 16; i++) {
        // For a column-major 4 by 4 matrix, i % 5 == 0 picks indices 0, 5, 10 and 15, which form
        // the diagonal.
        EXPECT_FLOAT_EQ(mvp[i], i % 5 == 0 ? 1.0f : 0.0f);
    }
    EXPECT_EQ(matrices().getMode(), MATRIX_MODE_PROJECTION);
}

TEST(TransformationMatrix, OperationsMultiplyTheCurrentMatrixOnTheRight) {
    const glm::dquat q = glm::angleAxis(glm::radians(70.0), glm::normalize(glm::dvec3(1.0, 2.0, 3.0)));
    const OperationCase cases[] = {
        {"translate", [] { matrices().translate(4, 5, -6); },
         glm::translate(glm::dmat4(1.0), glm::dvec3(4, 5, -6))},
        {"scale", [] { matrices().scale(2, 3, 0.25); }, glm::scale(glm::dmat4(1.0), glm::dvec3(2, 3, 0.25))},
        {"rotateX", [] { matrices().rotateX(33); }, glm::rotate(glm::dmat4(1.0), glm::radians(-33.0), glm::dvec3(1, 0, 0))},
        {"rotateY", [] { matrices().rotateY(33); }, glm::rotate(glm::dmat4(1.0), glm::radians(-33.0), glm::dvec3(0, 1, 0))},
        {"rotateZ", [] { matrices().rotateZ(33); }, glm::rotate(glm::dmat4(1.0), glm::radians(-33.0), glm::dvec3(0, 0, 1))},
        {"rotateQuaternion", [q] { matrices().rotateQuaternion(q.w, q.x, q.y, q.z); }, glm::mat4_cast(q)},
    };
    for (const OperationCase &c : cases) {
        SCOPED_TRACE(c.name);
        matrices().setModeModel();
        // Each case starts from the same non-symmetric matrix, so a product taken on the wrong
        // side would show up.
        matrices().loadMatrix(glm::value_ptr(startMatrix()));
        c.apply();
        expectNear(currentMatrix(), startMatrix() * c.expectedRightFactor);
    }
}

TEST(TransformationMatrix, RotateXTurnsUpTowardsNegativeZ) {
    matrices().setModeModel();
    matrices().rotateX(90);
    // A turn of -90 degrees about x maps (0, 1, 0) to (0, 0, -1).
    expectNear(currentMatrix() * glm::dvec4(0, 1, 0, 1), glm::dvec4(0, 0, -1, 1));
}

// A multi-axis rotation must turn points exactly as the quaternion does: an Euler
// decomposition re-applied as X, then Y, then Z about fixed axes does not.
TEST(TransformationMatrix, QuaternionRotatesPointsAsTheQuaternionDoes) {
    const glm::dquat rotations[] = {
        glm::angleAxis(glm::radians(120.0), glm::normalize(glm::dvec3(1.0, 1.0, 1.0))),
        glm::angleAxis(glm::radians(45.0), glm::dvec3(1.0, 0.0, 0.0)) *
            glm::angleAxis(glm::radians(60.0), glm::dvec3(0.0, 1.0, 0.0)),
        glm::angleAxis(glm::radians(-170.0), glm::normalize(glm::dvec3(-0.2, 0.9, 0.4))),
    };
    const glm::dvec3 points[] = {{1, 0, 0}, {0, 1, 0}, {0.3, -2, 5}};
    for (const glm::dquat &q : rotations) {
        matrices().setModeModel();
        matrices().loadIdentity();
        matrices().rotateQuaternion(q.w, q.x, q.y, q.z);
        for (const glm::dvec3 &p : points) {
            // q * p is GLM rotating the point directly, and serves as the reference for the
            // matrix.
            expectNear(currentMatrix() * glm::dvec4(p, 1.0), glm::dvec4(q * p, 1.0));
        }
    }
    matrices().loadMatrix(glm::value_ptr(startMatrix()));
    // The identity quaternion (w = 1) must leave the matrix exactly as it was.
    matrices().rotateQuaternion(1, 0, 0, 0);
    expectNear(currentMatrix(), startMatrix());
}

TEST(TransformationMatrix, ModeSelectsTheMatrixThatChanges) {
    matrices().setModeProjection();
    matrices().translate(1, 0, 0);
    matrices().setModeView();
    matrices().translate(0, 2, 0);
    matrices().setModeModel();
    matrices().translate(0, 0, 3);

    // Projection, view and model translated by (1,0,0), (0,2,0) and (0,0,3) multiply into one
    // translation by (1, 2, 3).
    const glm::mat4 expectedMvp = glm::mat4(glm::translate(glm::dmat4(1.0), glm::dvec3(1, 2, 3)));
    const float *mvp = matrices().getModelViewProjection();
    for (int i = 0; i < 16; i++) {
        EXPECT_FLOAT_EQ(mvp[i], glm::value_ptr(expectedMvp)[i]);
    }
    // Elements 12, 13 and 14 hold the x, y and z translation in column-major order, so each matrix
    // shows only its own step.
    EXPECT_FLOAT_EQ(matrices().getProjection()[12], 1.0f);
    EXPECT_FLOAT_EQ(matrices().getView()[13], 2.0f);
    EXPECT_FLOAT_EQ(matrices().getModel()[14], 3.0f);
}

TEST(TransformationMatrix, UnknownModeLogsAndKeepsTheCurrentMatrix) {
    matrices().setModeView();
    std::string log = captureStandardOutput([] { matrices().setMode(3); });
    EXPECT_NE(log.find("Unknown matrix mode: 3"), std::string::npos) << log;
    // The unknown mode is stored and reported, yet operations keep reaching the matrix chosen
    // before it, here the view.
    EXPECT_EQ(matrices().getMode(), 3);
    matrices().translate(7, 0, 0);
    EXPECT_DOUBLE_EQ(glm::make_mat4(matrices().getView())[3][0], 7.0);
    EXPECT_DOUBLE_EQ(glm::make_mat4(matrices().getModel())[3][0], 0.0);
}

TEST(TransformationMatrix, NestedPushAndPopRestoreTheirOwnStates) {
    matrices().setModeModel();
    matrices().translate(1, 0, 0);
    // push saves the mode along with the matrices. The first push saves model mode with model x =
    // 1. The second saves view mode with model x = 11 and the view scaled by 2.
    matrices().push();
    matrices().translate(10, 0, 0);
    matrices().setModeView();
    matrices().scale(2, 2, 2);
    matrices().push();
    matrices().setModeProjection();
    matrices().loadIdentity();
    matrices().rotateZ(90);

    // This pop restores the second saved state, undoing the projection's identity load and
    // rotation and returning to view mode; 1e-7 allows for float rounding.
    matrices().pop();
    EXPECT_EQ(matrices().getMode(), MATRIX_MODE_VIEW);
    expectNear(glm::dmat4(glm::make_mat4(matrices().getProjection())), glm::dmat4(1.0), 1e-7);
    EXPECT_DOUBLE_EQ(glm::make_mat4(matrices().getModel())[3][0], 11.0);
    // The first saved state predates the view's scale, so this pop undoes it as well.
    matrices().pop();
    EXPECT_EQ(matrices().getMode(), MATRIX_MODE_MODEL);
    EXPECT_DOUBLE_EQ(glm::make_mat4(matrices().getModel())[3][0], 1.0);
    EXPECT_DOUBLE_EQ(glm::make_mat4(matrices().getView())[0][0], 1.0);
    // The restored mode also restores which matrix operations reach.
    matrices().translate(0, 5, 0);
    EXPECT_DOUBLE_EQ(glm::make_mat4(matrices().getModel())[3][1], 5.0);
    // After two pushes and two pops the stack is empty.
    EXPECT_EQ(matrices().getStackSize(), 0u);
}

// A script's unmatched glPopMatrix reaches here: it is logged and the run goes on.
TEST(TransformationMatrix, PopOfEmptyStackLogsAndChangesNothing) {
    matrices().setModeModel();
    matrices().translate(3, 0, 0);
    std::string log = captureStandardOutput([] { matrices().pop(); });
    // The pop is logged at the error level, and the translation by 3 and the mode are kept.
    EXPECT_NE(log.find("ERROR"), std::string::npos) << log;
    EXPECT_NE(log.find("Attempted to pop empty matrix stack"), std::string::npos) << log;
    EXPECT_EQ(matrices().getMode(), MATRIX_MODE_MODEL);
    EXPECT_DOUBLE_EQ(currentMatrix()[3][0], 3.0);
}

TEST(TransformationMatrix, NormalMatrixIsInverseTransposeOfModelView) {
    matrices().setModeView();
    matrices().loadMatrix(glm::value_ptr(startMatrix()));
    matrices().setModeModel();
    matrices().scale(1, 4, 0.5);
    matrices().rotateY(20);

    // The view holds the start matrix and the model holds the scale and the -20 degree turn about
    // y, so view times model is the model-view matrix.
    const glm::dmat4 modelView = startMatrix() * glm::scale(glm::dmat4(1.0), glm::dvec3(1, 4, 0.5)) *
                                 glm::rotate(glm::dmat4(1.0), glm::radians(-20.0), glm::dvec3(0, 1, 0));
    // The normal matrix is the inverse transpose of the model-view's upper 3 by 3, taken in float,
    // so it is compared within 1e-5.
    const glm::mat3 expected = glm::inverse(glm::transpose(glm::mat3(glm::mat4(modelView))));
    const float *normal = matrices().getNormalMatrix();
    for (int i = 0; i < 9; i++) {
        EXPECT_NEAR(normal[i], glm::value_ptr(expected)[i], 1e-5f) << i;
    }
}

TEST(TransformationMatrix, PrintLogsOneColumnPerLine) {
    matrices().setModeModel();
    matrices().translate(1.5, -2.25, 3);
    LoggerSettings::getInstance().logLevel = LOG_LEVEL_INFO;
    std::string log = captureStandardOutput([] { matrices().print(); });
    // Each column of the MVP is one line of tab-separated values with two decimals. The
    // translation column comes last: 1.50, -2.25, 3.00, 1.00.
    EXPECT_NE(log.find("MVP:\n[\n  1.00\t0.00\t0.00\t0.00\n  0.00\t1.00\t0.00\t0.00\n"
                       "  0.00\t0.00\t1.00\t0.00\n  1.50\t-2.25\t3.00\t1.00\n]"),
              std::string::npos)
        << log;
}

}  // namespace
