// How a mesh's surface is shaded: lighting colours, a shininess, textures on
// numbered units and optionally its own shader program. While bound it is the
// current material, whose colours the automatic "material.*" uniforms read.
#pragma once

#include "graphics/Color.h"

#include <cstdint>
#include <map>
#include <string>

class ShaderProgram;
class Texture;

class Material {
public:
    Material() = default;

    // The material between its bind and unbind, or none.
    static Material *getCurrent();

    void setName(const std::string &newName) { name = newName; }
    const std::string &getName() const { return name; }
    void setShaderProgram(ShaderProgram *program) { shaderProgram = program; }
    ShaderProgram *getShaderProgram() const { return shaderProgram; }
    void setAmbient(double r, double g, double b, double a) { ambient = Color(r, g, b, a); }
    const Color &getAmbient() const { return ambient; }
    void setDiffuse(double r, double g, double b, double a) { diffuse = Color(r, g, b, a); }
    const Color &getDiffuse() const { return diffuse; }
    void setSpecular(double r, double g, double b, double a) { specular = Color(r, g, b, a); }
    const Color &getSpecular() const { return specular; }
    void setShininess(double value) { shininess = value; }
    double getShininess() const { return shininess; }

    // Units at or above the "maxTextureUnits" setting are refused with an ERROR.
    void setTexture(Texture *texture, uint32_t unit);
    Texture *getTexture(uint32_t unit) const;
    const std::map<uint32_t, Texture *> &getTextures() const { return textures; }

    void bind();
    void unbind();
    std::string toString() const;

private:
    std::string name = "N/A";
    ShaderProgram *shaderProgram = nullptr;
    std::map<uint32_t, Texture *> textures;
    Color ambient;
    Color diffuse;
    Color specular;
    double shininess = 10.0;
};
