// One light as plain values: type (directional, point or spot), position, direction,
// ambient, diffuse and specular colours, and whether a shadow map is rendered from it.
// The light manager holds the lights that shaders see.
#pragma once

#include "graphics/Color.h"
#include "graphics/Vector3.h"

#include <string>

enum LightType : int {
    LIGHT_TYPE_DIRECTIONAL = 1,
    LIGHT_TYPE_POINT = 2,
    LIGHT_TYPE_SPOT = 3,
};

class Light {
public:
    void setName(const std::string &newName) { name = newName; }
    const std::string &getName() const { return name; }
    void setType(int newType) { type = newType; }
    int getType() const { return type; }
    void setPosition(double x, double y, double z) { position = Vector3(x, y, z); }
    const Vector3 &getPosition() const { return position; }
    void setDirection(double x, double y, double z) { direction = Vector3(x, y, z); }
    const Vector3 &getDirection() const { return direction; }
    void setAmbient(double r, double g, double b, double a) { ambient = Color(r, g, b, a); }
    const Color &getAmbient() const { return ambient; }
    void setDiffuse(double r, double g, double b, double a) { diffuse = Color(r, g, b, a); }
    const Color &getDiffuse() const { return diffuse; }
    void setSpecular(double r, double g, double b, double a) { specular = Color(r, g, b, a); }
    const Color &getSpecular() const { return specular; }

    // Only a spot light can cast a shadow map; switching off is always accepted.
    void setGenerateShadowMap(bool on);
    bool isGenerateShadowMap() const { return shadows; }

    std::string toString() const;

private:
    std::string name;
    int type = LIGHT_TYPE_DIRECTIONAL;
    bool shadows = false;
    Vector3 direction{0.0, 0.0, 0.0};
    Vector3 position{0.0, 0.0, 0.0};
    Color ambient{1.0, 1.0, 1.0, 1.0};
    Color diffuse{1.0, 1.0, 1.0, 1.0};
    Color specular{1.0, 1.0, 1.0, 1.0};
};
