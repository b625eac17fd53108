// GLSL shaders on OpenGL: the stage comes from the file extension ("vs", "fs", "gs"),
// Shadertoy-style fragment shaders get the compiled-in header in front, tool mode has
// the text checked by the external GLSL validator first, and a failed (re)load falls
// back to the previous source version and relinks the programs with it.
#pragma once

#include "graphics/Shader.h"
#include "io/MemoryManager.h"

#include <epoxy/gl.h>

#include <string>
#include <vector>

class ShaderOpenGl : public Shader {
public:
    // Exit code given for a command that could not be started.
    static constexpr int PROCESS_NOT_STARTED = 255;

    // None when the extension names no shader stage.
    static ShaderOpenGl *newInstance(const std::string &path);

    explicit ShaderOpenGl(const std::string &path);
    ~ShaderOpenGl() override;
    ShaderOpenGl(const ShaderOpenGl &) = delete;
    ShaderOpenGl &operator=(const ShaderOpenGl &) = delete;

    bool isSupported() const override;
    bool isLoaded() const override;
    // Reads the file (or, rolling back, its previous version), validates it in tool
    // mode, compiles it and relinks its programs. A failure rolls back once.
    bool load(bool rollback) override;

    void free() override;
    bool addShaderProgram(ShaderProgram *program) override;
    bool removeShaderProgram(ShaderProgram *program) override;
    bool generate() override;

    GLuint getId() const { return shaderId; }
    // GL_VERTEX_SHADER, GL_FRAGMENT_SHADER or GL_GEOMETRY_SHADER; 0 (with a WARNING)
    // for any other extension.
    GLenum determineShaderType() const;
    // The validator's stage word for the stage ("vert", "frag", "geom"), or "".
    const char *getStageWord() const;
    const std::vector<ShaderProgram *> &getShaderPrograms() const { return shaderPrograms; }

    // A fragment shader that defines mainImage(out vec4 fragColor, in vec2 fragCoord)
    // and no main() of its own.
    bool isShadertoyShader() const;
    // The Shadertoy header followed by the newest source version, whose lines keep
    // their numbers in what the compiler reports. The version itself stays as it is.
    std::string makeShadertoyBootstrap() const;
    // What the compiler gets: the newest version, bootstrapped when it is a Shadertoy
    // shader.
    std::string getCompileText() const;
    // Runs the validator on `text`; true when it passes or validation is off. Its
    // report names this shader's file, not the temporary copy it checked.
    bool validate(const std::string &text);
    bool checkCompileStatus();

    // Runs a command line without a shell and returns its exit code,
    // PROCESS_NOT_STARTED when it cannot start.
    static int runProcess(const std::string &commandTemplate);
    // Forgets that the validator's health check has run (tests start over with it).
    static void resetValidatorHealthCheck();

private:
    bool failLoad(bool rollback);

    GLuint shaderId = 0;
    std::vector<ShaderProgram *> shaderPrograms;
};

template <> struct MemoryManagerTraits<Shader> {
    static constexpr const char *name = "Shader";
    static Shader *newInstance(const std::string &name) { return ShaderOpenGl::newInstance(name); }
};
