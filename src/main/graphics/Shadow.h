// The spot-light shadow map: a camera placed at the light, a framebuffer whose depth
// texture records what the light sees, and the light's view-projection matrix that
// shaders receive as "shadowMvp". Each object's model matrix is applied by the shaders
// themselves, so objects moved by the matrix stack cast and receive shadows correctly.
#pragma once

#include "graphics/Camera.h"

#include <memory>
#include <string>

class Fbo;
class Light;
class ShaderProgram;

class Shadow {
public:
    Shadow();
    ~Shadow();
    Shadow(const Shadow &) = delete;
    Shadow &operator=(const Shadow &) = delete;

    // The unit the depth texture is bound to for the main pass; set before init.
    void setTextureUnit(int unit) { textureUnit = unit; }
    int getTextureUnit() const { return textureUnit; }
    const std::string &getName() const { return name; }
    // The light's projection times view, 16 floats column by column; the identity
    // until the first capture.
    const float *getMvp() const { return shadowMvp; }
    Camera *getCamera() { return camera.get(); }
    // The map's framebuffer, made by init; null before.
    Fbo *getFbo() const { return fbo; }
    ShaderProgram *getShaderProgram() { return shaderProgram; }

    // Names the map after its unit, creates the camera, looks up the shadow program of
    // the demo settings and makes the framebuffer; a framebuffer that cannot be made
    // is FATAL.
    bool init();
    // Places the camera at a spot light, looking along its direction.
    void setCameraFromLight(const Light &light);
    // Binds the framebuffer, sets up the 3D matrices through the shadow camera, records
    // the matrix and binds the shadow program. Callers check getFbo() first: without a
    // framebuffer nothing is done.
    void captureStart();
    void captureEnd();
    // The depth texture on the map's unit, with the depth comparison that a
    // sampler2DShadow needs; unbinding switches the comparison off again.
    void bindDepthTexture();
    void unbindDepthTexture();

    // The shadow map whose matrix the automatic uniform "shadowMvp" reads; its owner
    // sets it. None means the identity.
    static void setActive(Shadow *shadow);
    static Shadow *getActive();

private:
    float shadowMvp[16];
    std::string name;
    int textureUnit = 0;
    Fbo *fbo = nullptr;
    std::unique_ptr<Camera> camera;
    ShaderProgram *shaderProgram = nullptr;
};
