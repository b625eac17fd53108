// A small shader program for tests that draw meshes and quads before the engine's
// shader programs take over: position, texture coordinate and colour at the engine's
// attribute locations, an "mvp" matrix, a tint, texture0 and "enableVertexColor".
#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <vector>

class GlTestProgram {
public:
    GlTestProgram();
    ~GlTestProgram();
    GlTestProgram(const GlTestProgram &) = delete;
    GlTestProgram &operator=(const GlTestProgram &) = delete;

    bool isLinked() const { return linked; }
    // Makes the program current; uniforms below apply to it.
    void use() const;
    void setMvp(const float *matrix) const;
    void setTint(float r, float g, float b, float a) const;
    // Without a texture the fragment colour is tint (times vertex colour when enabled).
    void setUseTexture(bool use) const;
    GLint getEnableVertexColor() const;
    GLuint getId() const { return id; }

private:
    GLuint id = 0;
    bool linked = false;
};

// The RGBA pixels of a 2D texture's level 0, bottom row first.
std::vector<uint8_t> readTexturePixels(GLuint texture, int width, int height);
// The name bound on a unit's target; the active unit is 0 again afterwards.
GLint boundTexture(uint32_t unit, GLenum binding = GL_TEXTURE_BINDING_2D);
