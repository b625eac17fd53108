// A perspective view as plain values: eye position, looked-at point, up vector, and the
// projection's vertical field of view (radians), aspect ratio and clip planes. The player
// owns the default camera; the matrix stack and the automatic uniforms read the active one.
#pragma once

#include "graphics/Vector3.h"

#include <string>

class Camera {
public:
    // Named "Default", with the demo's aspect ratio at this moment.
    Camera();

    void setName(const std::string &newName) { name = newName; }
    const std::string &getName() const { return name; }
    void setAspectRatio(double ratio) { aspectRatio = ratio; }
    double getAspectRatio() const { return aspectRatio; }
    void setNearClip(double clip) { nearClip = clip; }
    double getNearClip() const { return nearClip; }
    void setFarClip(double clip) { farClip = clip; }
    double getFarClip() const { return farClip; }
    void setFov(double radians) { fov = radians; }
    double getFov() const { return fov; }
    void setPosition(double x, double y, double z) { position = Vector3(x, y, z); }
    Vector3 &getPosition() { return position; }
    const Vector3 &getPosition() const { return position; }
    void setLookAt(double x, double y, double z) { lookAt = Vector3(x, y, z); }
    Vector3 &getLookAt() { return lookAt; }
    const Vector3 &getLookAt() const { return lookAt; }
    void setUpVector(double x, double y, double z) { up = Vector3(x, y, z); }
    Vector3 &getUpVector() { return up; }
    const Vector3 &getUpVector() const { return up; }

    // Looks at position + (x, y, z), taken from the position of this moment.
    void setLookAtRelative(double x, double y, double z);
    std::string toString() const;

private:
    std::string name = "Default";
    double aspectRatio;
    double nearClip = 0.1;
    double farClip = 1000.0;
    double fov = 0.7853981633974483;  // 45 degrees
    Vector3 position{0.0, 0.0, 2.0};
    Vector3 lookAt{0.0, 0.0, 0.0};
    Vector3 up{0.0, 1.0, 0.0};
};
