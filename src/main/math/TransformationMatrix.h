// The engine's own projection, view and model matrices: one of them is current and
// takes loads, translations, scalings and rotations; the 2D and 3D set-ups fill all
// three; push and pop save the whole state. Shaders read the single-precision copies.
#pragma once

#include <cstdint>

// Matrix modes: which of the three matrices the operations act on.
enum MatrixMode : int32_t {
    MATRIX_MODE_PROJECTION = 0,
    MATRIX_MODE_VIEW = 1,
    MATRIX_MODE_MODEL = 2,
};

// Matrices are 4 x 4, column by column (the first four values are the first column).
class TransformationMatrix {
public:
    virtual void setModeProjection() = 0;
    virtual void setModeView() = 0;
    virtual void setModeModel() = 0;
    virtual void loadIdentity() = 0;
    virtual void loadMatrix(const double values[16]) = 0;
    // The current matrix's 16 doubles, writable in place.
    virtual double *getMatrix() = 0;
    virtual void translate(double x, double y, double z) = 0;
    virtual void scale(double x, double y, double z) = 0;
    virtual void rotateQuaternion(double w, double x, double y, double z) = 0;
    virtual void rotateX(double degrees) = 0;
    virtual void rotateY(double degrees) = 0;
    virtual void rotateZ(double degrees) = 0;
    virtual void perspective2dDefault() = 0;
    virtual void perspective2d(double width, double height) = 0;
    virtual void perspective3d() = 0;
    virtual void push() = 0;
    virtual void pop() = 0;
    virtual void print() = 0;
    // Single-precision copies for uniforms: 16 floats each, 9 for the normal matrix.
    virtual const float *getMvp() = 0;
    virtual const float *getModelViewProjection() = 0;
    virtual const float *getNormalMatrix() = 0;
    virtual const float *getProjection() = 0;
    virtual const float *getModel() = 0;
    virtual const float *getView() = 0;

protected:
    TransformationMatrix() = default;
    ~TransformationMatrix() = default;
};
