// The matrix stack on GLM: double-precision matrices, a process-wide list of saved
// states, and float copies computed only when a caller asks for them. The 2D set-up
// switches the renderer's depth test and lighting off; the 3D set-up switches both on
// and looks through the player's active camera.
#pragma once

#include "graphics/Vector3.h"
#include "math/TransformationMatrix.h"

#include <glm/glm.hpp>

#include <vector>

class Camera;

// The view a 3D set-up looks through: vertical field of view in radians, aspect
// ratio, clip planes, eye position, looked-at point and up vector.
struct CameraView {
    double fov;
    double aspectRatio;
    double nearClip;
    double farClip;
    Vector3 position;
    Vector3 lookAt;
    Vector3 up;

    // The player's default camera: 45 degrees, the demo's aspect ratio, 0.1 to 1000,
    // at (0, 0, 2) looking at the origin with +Y up.
    static CameraView defaultView();
    // The values of a camera object.
    static CameraView of(const Camera &camera);
};

class TransformationMatrixGlm : public TransformationMatrix {
public:
    static TransformationMatrixGlm &getInstance();

    // 0 projection, 1 view, 2 model; other values are stored but leave the current
    // matrix as it was.
    void setMode(int32_t mode);
    int32_t getMode() const { return state.mode; }

    void setModeProjection() override { setMode(MATRIX_MODE_PROJECTION); }
    void setModeView() override { setMode(MATRIX_MODE_VIEW); }
    void setModeModel() override { setMode(MATRIX_MODE_MODEL); }
    void loadIdentity() override;
    void loadMatrix(const double values[16]) override;
    double *getMatrix() override;
    void translate(double x, double y, double z) override;
    void scale(double x, double y, double z) override;
    void rotateQuaternion(double w, double x, double y, double z) override;
    void rotateX(double degrees) override;
    void rotateY(double degrees) override;
    void rotateZ(double degrees) override;
    void perspective2dDefault() override;
    void perspective2d(double width, double height) override;
    void perspective3d() override;
    // The 3D set-up through an explicit view (the camera's values).
    void perspective3d(const CameraView &view);
    void push() override;
    void pop() override;
    void print() override;
    const float *getMvp() override;
    const float *getModelViewProjection() override { return getMvp(); }
    const float *getNormalMatrix() override;
    const float *getProjection() override;
    const float *getModel() override;
    const float *getView() override;

    // The model-view-projection product in double precision, stored as floats.
    glm::mat4 calculateMvp();
    // How many states push has saved and pop not yet restored.
    size_t getStackSize() const;

    TransformationMatrixGlm(const TransformationMatrixGlm &) = delete;
    TransformationMatrixGlm &operator=(const TransformationMatrixGlm &) = delete;

private:
    TransformationMatrixGlm();
    virtual ~TransformationMatrixGlm() = default;

    // Everything push saves and pop restores.
    struct State {
        glm::mat4 mvp{1.0f};
        glm::dmat4 projection{1.0};
        glm::dmat4 view{1.0};
        glm::dmat4 model{1.0};
        glm::mat4 projectionFloat{1.0f};
        glm::mat4 viewFloat{1.0f};
        glm::mat4 modelFloat{1.0f};
        glm::mat3 normalMatrix{1.0f};
        int32_t mode = MATRIX_MODE_PROJECTION;
    };

    static std::vector<State> &matrixStack();

    State state;
    glm::dmat4 *current = &state.projection;
};
