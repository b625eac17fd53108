// OpenGL shader programs: shaders attached for the link only (the compiled-in default
// vertex and fragment shaders fill missing stages), the bind stack with the default
// program underneath, and the table of automatic uniforms filled at link time and run
// at every bind (see ShaderProgramUniforms.cpp).
#pragma once

#include "graphics/ShaderProgram.h"
#include "io/MemoryManager.h"

#include <epoxy/gl.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

class ShaderOpenGl;

// Uniform kinds by declared OpenGL type, as the automatic binding sorts them.
enum UniformCategory : int {
    UNIFORM_CATEGORY_OTHER = 0,
    UNIFORM_CATEGORY_MAT4,
    UNIFORM_CATEGORY_MAT3,
    UNIFORM_CATEGORY_SAMPLER,
    UNIFORM_CATEGORY_VEC4,
    UNIFORM_CATEGORY_VEC3,
    UNIFORM_CATEGORY_VEC2,
    UNIFORM_CATEGORY_FLOAT,
    UNIFORM_CATEGORY_INT,
};

class ShaderProgramOpenGl : public ShaderProgram {
public:
    using UniformFunction = std::function<void()>;
    using UniformFunctions = std::map<std::string, UniformFunction>;

    static ShaderProgramOpenGl *newInstance(const std::string &name);

    explicit ShaderProgramOpenGl(const std::string &name);
    ~ShaderProgramOpenGl() override;
    ShaderProgramOpenGl(const ShaderProgramOpenGl &) = delete;
    ShaderProgramOpenGl &operator=(const ShaderProgramOpenGl &) = delete;

    bool addShader(Shader *shader) override;
    bool link() override;
    bool isLinked() const override { return linked; }
    void free() override;
    void bind() override;
    void unbind() override;
    bool containsUniform(const std::string &uniformName) override;
    bool generate() override;
    bool attach() override;
    bool detach() override;
    bool removeShader(Shader *shader) override;

    GLuint getId() const { return programId; }
    const std::vector<ShaderOpenGl *> &getShaders() const { return shaders; }
    const UniformFunctions &getUniformFunctions() const { return uniformFunctions; }

    // Id of the top of the stack, else of the default program, else 0.
    static GLuint getCurrentBindId();
    static void useCurrentBind();
    // Location of a uniform in the current program; -1 (with a WARNING) when none is current.
    static GLint getUniformLocation(const std::string &uniformName);
    static ShaderProgramOpenGl *getDefaultProgram() { return defaultProgram; }
    static const std::vector<ShaderProgramOpenGl *> &getBindStack() { return bindStack; }

    static UniformCategory getUniformCategory(GLenum type);
    // Fills the uniform table from the linked program's active uniforms.
    void determineUniforms();
    // Registers the automatic binding of one active uniform, when it has one.
    void determineUniform(const std::string &name, GLenum type);
    // Runs every function of the table in name order.
    void assignUniforms();
    // Stores the function under the uniform's name; false (with a WARNING) for location -1.
    bool setUniformFunction(const std::string &uniformName, GLint location, UniformFunction function);
    bool setUniformFunction1f(const std::string &uniformName, std::function<float()> source);
    bool setUniformFunction3fv(const std::string &uniformName, std::function<void(float *)> source);
    bool setUniformFunction4fv(const std::string &uniformName, std::function<void(float *)> source);
    bool setUniformFunction1i(const std::string &uniformName, std::function<int()> source);

private:
    bool checkLinkStatus();
    // Calls visit with the name and type of every active uniform of the linked program;
    // returns false from visit to stop early.
    void forEachActiveUniform(const std::function<bool(const std::string &name, GLenum type)> &visit) const;
    // Registers one member of a light, the material or the camera, written with the
    // type the uniform declares; false when that type cannot take the value.
    bool setMemberFunction(const std::string &uniformName, GLenum type, std::function<void(float *)> source,
                           std::function<bool()> enabled = nullptr);

    static std::vector<ShaderProgramOpenGl *> bindStack;
    static ShaderProgramOpenGl *defaultProgram;

    bool linked = false;
    GLuint programId = 0;
    UniformFunctions uniformFunctions;
    std::vector<ShaderOpenGl *> shaders;
};

template <> struct MemoryManagerTraits<ShaderProgram> {
    static constexpr const char *name = "ShaderProgram";
    static ShaderProgram *newInstance(const std::string &name) { return ShaderProgramOpenGl::newInstance(name); }
};
