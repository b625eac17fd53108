// The matrix stack on GLM. Operations multiply on the right (current = current * T),
// so the last transform named is the first applied to a vertex.
#include "math/TransformationMatrixGlm.h"

#include "Logger.h"
#include "Settings.h"
#include "graphics/Camera.h"
#include "graphics/FrameState.h"
#include "graphics/GraphicsOpenGl.h"
#include "graphics/LightManager.h"
#include "profiler/Profiler.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <vector>

// Saved states, newest last; shared by every caller of push and pop.
std::vector<TransformationMatrixGlm::State> &TransformationMatrixGlm::matrixStack() {
    // A function-local static is built on the first call, so the stack exists before any push no
    // matter how static objects in other files are initialised.
    static std::vector<State> stack;
    return stack;
}

// The 45 degrees become about 0.785 radians, and the aspect ratio is read from the settings on
// each call, so a changed setting reaches the next call.
CameraView CameraView::defaultView() {
    return CameraView{glm::radians(45.0), DemoSettings::getInstance().graphics.aspectRatio, 0.1, 1000.0,
                      Vector3(0.0, 0.0, 2.0), Vector3(0.0, 0.0, 0.0), Vector3(0.0, 1.0, 0.0)};
}

// Copies the camera's values at call time; later changes to the camera do not reach the returned
// view.
CameraView CameraView::of(const Camera &camera) {
    return CameraView{camera.getFov(),      camera.getAspectRatio(),
                      camera.getNearClip(), camera.getFarClip(),
                      camera.getPosition(), camera.getLookAt(),
                      camera.getUpVector()};
}

TransformationMatrixGlm &TransformationMatrixGlm::getInstance() {
    static TransformationMatrixGlm instance;
    return instance;
}

// Every matrix starts as identity (State's defaults) and the current matrix is the projection.
TransformationMatrixGlm::TransformationMatrixGlm() { setMode(MATRIX_MODE_PROJECTION); }

// The mode is stored before the switch, so an unknown value is kept and later restored by pop,
// while current still points at the previous matrix.
void TransformationMatrixGlm::setMode(int32_t newMode) {
    state.mode = newMode;
    switch (newMode) {
    case MATRIX_MODE_PROJECTION:
        current = &state.projection;
        break;
    case MATRIX_MODE_VIEW:
        current = &state.view;
        break;
    case MATRIX_MODE_MODEL:
        current = &state.model;
        break;
    default:
        LOG_ERROR("Unknown matrix mode: %d", newMode);
        break;
    }
}

void TransformationMatrixGlm::loadIdentity() { *current = glm::dmat4(1.0); }

void TransformationMatrixGlm::loadMatrix(const double values[16]) { *current = glm::make_mat4(values); }

// GLM stores matrices column-major, so values 12 to 14 hold the translation; writes through this
// pointer change the current matrix directly.
double *TransformationMatrixGlm::getMatrix() { return glm::value_ptr(*current); }

// Example: from identity, translate(1, 0, 0) then scale(2, 2, 2) takes the vertex (1, 0, 0) to (2,
// 0, 0) by the scale, then to (3, 0, 0) by the translation.
void TransformationMatrixGlm::translate(double x, double y, double z) {
    *current = glm::translate(*current, glm::dvec3(x, y, z));
}

void TransformationMatrixGlm::scale(double x, double y, double z) {
    *current = glm::scale(*current, glm::dvec3(x, y, z));
}

// The quaternion's own rotation matrix. Decomposing it into Euler angles and
// re-applying them about fixed axes in another order turns multi-axis rotations of
// imported models the wrong way.
void TransformationMatrixGlm::rotateQuaternion(double w, double x, double y, double z) {
    *current = *current * glm::mat4_cast(glm::dquat(w, x, y, z));
}

// Legacy rotations turn about the negative axes: a positive angle turns clockwise
// when looking down the positive axis.
void TransformationMatrixGlm::rotateX(double degrees) {
    *current = glm::rotate(*current, glm::radians(degrees), glm::dvec3(-1.0, 0.0, 0.0));
}

// Same negated axis as rotateX: rotateY(90) sends +X to +Z.
void TransformationMatrixGlm::rotateY(double degrees) {
    *current = glm::rotate(*current, glm::radians(degrees), glm::dvec3(0.0, -1.0, 0.0));
}

// rotateZ(90) sends +X to -Y.
void TransformationMatrixGlm::rotateZ(double degrees) {
    *current = glm::rotate(*current, glm::radians(degrees), glm::dvec3(0.0, 0.0, -1.0));
}

void TransformationMatrixGlm::perspective2dDefault() {
    const GraphicsSettings &graphics = DemoSettings::getInstance().graphics;
    perspective2d(graphics.canvasWidth, graphics.canvasHeight);
}

// The orthographic projection puts the origin at the bottom-left: with width 1920, x = 960 lands
// at clip-space 0. Ends in model mode, so later transforms act on the model matrix.
void TransformationMatrixGlm::perspective2d(double width, double height) {
    PROFILER_BLOCK("TransformationMatrixGlm::perspective2d");
    GraphicsOpenGl::getInstance().setDepthTest(false);
    LightManager::getInstance().setLighting(false);
    setModeProjection();
    *current = glm::ortho(0.0, width, 0.0, height, -1.0, 1.0);
    setModeView();
    loadIdentity();
    setModeModel();
    loadIdentity();
}

void TransformationMatrixGlm::perspective3d() {
    perspective3d(CameraView::of(FrameState::getInstance().getActiveCamera()));
}

// Ends in model mode with an identity model matrix, so an object's transforms start from the
// camera's view.
void TransformationMatrixGlm::perspective3d(const CameraView &view) {
    PROFILER_BLOCK("TransformationMatrixGlm::perspective3d");
    GraphicsOpenGl::getInstance().setDepthTest(true);
    LightManager::getInstance().setLighting(true);
    setModeProjection();
    *current = glm::perspective(view.fov, view.aspectRatio, view.nearClip, view.farClip);
    setModeView();
    *current = glm::lookAt(glm::dvec3(view.position.x, view.position.y, view.position.z),
                           glm::dvec3(view.lookAt.x, view.lookAt.y, view.lookAt.z),
                           glm::dvec3(view.up.x, view.up.y, view.up.z));
    setModeModel();
    loadIdentity();
}

void TransformationMatrixGlm::push() {
    PROFILER_BLOCK("TransformationMatrixGlm::push");
    // Copies the whole state, including the mode and the float copies; the stack grows by one per
    // push until it is popped.
    matrixStack().push_back(state);
}

// Scripts reach pop directly (glPopMatrix), so an unmatched pop is their error to
// see in the log, not a reason to end the demo.
void TransformationMatrixGlm::pop() {
    PROFILER_BLOCK("TransformationMatrixGlm::pop");
    std::vector<State> &stack = matrixStack();
    if (stack.empty()) {
        LOG_ERROR("Attempted to pop empty matrix stack");
        return;
    }
    state = stack.back();
    stack.pop_back();
    // The restored mode may differ from the one before the pop, so current is re-pointed at the
    // matching matrix of the restored state.
    setMode(state.mode);
}

size_t TransformationMatrixGlm::getStackSize() const { return matrixStack().size(); }

glm::mat4 TransformationMatrixGlm::calculateMvp() {
    PROFILER_BLOCK("TransformationMatrixGlm::calculateMvp");
    // The product is taken in double precision and converted to float only at the end; with
    // projection * view * model, the model matrix acts on a vertex first.
    state.mvp = glm::mat4(state.projection * state.view * state.model);
    return state.mvp;
}

// Recomputed on each call; the pointer's contents change on the next call or on a pop.
const float *TransformationMatrixGlm::getMvp() {
    calculateMvp();
    return glm::value_ptr(state.mvp);
}

const float *TransformationMatrixGlm::getNormalMatrix() {
    glm::mat4 modelView = glm::mat4(state.view * state.model);
    // Inverse transpose of the model-view's upper 3 x 3, in float: a uniform scale of 2 gives a
    // normal matrix scaling by 0.5.
    state.normalMatrix = glm::inverse(glm::transpose(glm::mat3(modelView)));
    return glm::value_ptr(state.normalMatrix);
}

// Each float copy is refreshed only when its getter is called.
const float *TransformationMatrixGlm::getProjection() {
    state.projectionFloat = glm::mat4(state.projection);
    return glm::value_ptr(state.projectionFloat);
}

const float *TransformationMatrixGlm::getModel() {
    state.modelFloat = glm::mat4(state.model);
    return glm::value_ptr(state.modelFloat);
}

const float *TransformationMatrixGlm::getView() {
    state.viewFloat = glm::mat4(state.view);
    return glm::value_ptr(state.viewFloat);
}

void TransformationMatrixGlm::print() {
    const float *m = getMvp();
    // The values are column-major, so each printed row is one column of the MVP.
    LOG_INFO("MVP:\n[\n  %.2f\t%.2f\t%.2f\t%.2f\n  %.2f\t%.2f\t%.2f\t%.2f\n  %.2f\t%.2f\t%.2f\t%.2f\n"
             "  %.2f\t%.2f\t%.2f\t%.2f\n]",
             m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8], m[9], m[10], m[11], m[12], m[13], m[14],
             m[15]);
}
