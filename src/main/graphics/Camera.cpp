// Camera values and their log text.
#include "graphics/Camera.h"

#include "Settings.h"

#include <sstream>

// The aspect ratio is copied once; later changes to the demo setting do not reach an existing
// camera.
Camera::Camera() : aspectRatio(DemoSettings::getInstance().graphics.aspectRatio) {}

void Camera::setLookAtRelative(double x, double y, double z) {
    // Example: at (0, 0, 2), an offset of (0, 0, -1) looks at (0, 0, 1); moving the camera later
    // does not move this point.
    lookAt = position + Vector3(x, y, z);
}

std::string Camera::toString() const {
    std::ostringstream text;
    text << "name: " << name << ", position: x:" << position.x << ", y:" << position.y << ", z:" << position.z
         << ", lookAt: x:" << lookAt.x << ", y:" << lookAt.y << ", z:" << lookAt.z << ", up: x:" << up.x
         << ", y:" << up.y << ", z:" << up.z << ", aspectRatio: " << aspectRatio << ", clipPlane: " << nearClip
         << " - " << farClip;
    return text.str();
}
