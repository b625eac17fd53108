// Shader tests in a scratch directory with a real offscreen GL window: the compiled-in
// files registered, a full-canvas quad to draw with, and every shader and program
// released before the window (and its context) goes away.
#pragma once

#include "../support/GlTestFixture.h"
#include "io/FileTestSupport.h"

#include "Settings.h"
#include "graphics/ShaderOpenGl.h"
#include "graphics/ShaderProgramOpenGl.h"
#include "io/EmbeddedResourceManager.h"
#include "io/MemoryManager.h"

#include <epoxy/gl.h>

#include <memory>
#include <string>

// Places the quad in clip space directly, so drawing needs no matrices.
inline const char *const QUAD_VERTEX_SHADER = R"(#version 330 core
layout(location = 0) in vec3 vertexPosition;
layout(location = 1) in vec2 vertexTexCoord;
out vec2 texCoord;
void main()
{
    gl_Position = vec4(vertexPosition, 1.0);
    texCoord = vertexTexCoord;
}
)";

// Fills the canvas with one colour.
inline const char *const SOLID_FRAGMENT_SHADER = R"(#version 330 core
in vec2 texCoord;
out vec4 fragColor;
void main()
{
    fragColor = vec4(1.0, 0.0, 0.0, 1.0);
}
)";

inline const char *const GRADIENT_SHADERTOY = R"(void mainImage( out vec4 fragColor, in vec2 fragCoord )
{
    fragColor = vec4(fragCoord / iResolution.xy, 0.0, 1.0);
}
)";

class ShaderTest : public ScratchDirectoryTest {
protected:
    explicit ShaderTest(uint32_t width = 32, uint32_t height = 32) : width(width), height(height) {}

    void SetUp() override {
        ScratchDirectoryTest::SetUp();
        savedDemo = DemoSettings::getInstance();
        addEmbeddedResources(EmbeddedResourceManager::getInstance());
        ShaderOpenGl::resetValidatorHealthCheck();
        GuiSettings::getInstance().tool = false;
        gl = std::make_unique<GlTestWindow>(width, height);
        ASSERT_TRUE(gl->isOpen()) << "no OpenGL 3.3 core window could be opened";
        glGenVertexArrays(1, &vao);
        glGenBuffers(1, &vbo);
        // x, y, z, u, v of two triangles covering the canvas.
        const float quad[] = {-1, -1, 0, 0, 0, 1, -1, 0, 1, 0, 1, 1, 0, 1, 1,
                              -1, -1, 0, 0, 0, 1, 1,  0, 1, 1, -1, 1, 0, 0, 1};
        glBindVertexArray(vao);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glBufferData(GL_ARRAY_BUFFER, sizeof(quad), quad, GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 5 * sizeof(float), nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 5 * sizeof(float),
                              reinterpret_cast<const void *>(3 * sizeof(float)));
        glBindVertexArray(0);
    }

    void TearDown() override {
        MemoryManager<ShaderProgram>::getInstance().clear();
        MemoryManager<Shader>::getInstance().clear();
        if (gl && gl->isOpen()) {
            glDeleteBuffers(1, &vbo);
            glDeleteVertexArrays(1, &vao);
        }
        gl.reset();
        DemoSettings::getInstance() = savedDemo;
        ScratchDirectoryTest::TearDown();
    }

    static ShaderOpenGl *shader(const std::string &name) {
        return dynamic_cast<ShaderOpenGl *>(MemoryManager<Shader>::getInstance().getResource(name, false));
    }

    static ShaderProgramOpenGl *program(const std::string &name) {
        return dynamic_cast<ShaderProgramOpenGl *>(
            MemoryManager<ShaderProgram>::getInstance().getResource(name, false));
    }

    // Writes and loads a shader file; null when it cannot be created.
    static ShaderOpenGl *writeShader(const std::string &name, const std::string &source, bool *loaded = nullptr) {
        writeFile(name, source);
        ShaderOpenGl *result = shader(name);
        bool ok = result != nullptr && result->load(false);
        if (loaded != nullptr) {
            *loaded = ok;
        }
        return result;
    }

    // A program named name linked from the given shaders; null when a step fails.
    static ShaderProgramOpenGl *linkProgram(const std::string &name, std::initializer_list<Shader *> shaders) {
        ShaderProgramOpenGl *result = program(name);
        for (Shader *s : shaders) {
            if (result == nullptr || !result->addShader(s)) {
                return nullptr;
            }
        }
        return result != nullptr && result->link() ? result : nullptr;
    }

    static bool loadDefaultShaders() {
        for (const char *name : {"_embedded/default.vs", "_embedded/default.fs"}) {
            ShaderOpenGl *s = shader(name);
            if (s == nullptr || !s->load(false)) {
                return false;
            }
        }
        return true;
    }

    // Clears the canvas to transparent black and draws the quad with the current program.
    void drawQuad() {
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glBindVertexArray(vao);
        glDrawArrays(GL_TRIANGLES, 0, 6);
        glBindVertexArray(0);
        glFinish();
    }

    Rgba readPixel(int x, int y) const { return GlTestWindow::readPixel(x, y); }

    uint32_t width;
    uint32_t height;
    std::unique_ptr<GlTestWindow> gl;
    GLuint vao = 0;
    GLuint vbo = 0;
    DemoSettings savedDemo;
};

using ShaderProgramTest = ShaderTest;
