// A named program linked from shaders and made current through one process-wide bind
// stack, the default program standing underneath an empty stack. Every link decides
// which uniforms the engine sets by itself, every bind sets them. Cached by the program
// manager (MemoryManager<ShaderProgram>); one implementation, ShaderProgramOpenGl.
#pragma once

#include "io/ManagedMemoryObject.h"
#include "script/ScriptObjectRegistry.h"

#include <string>

class Shader;

class ShaderProgram : public ManagedMemoryObject {
public:
    explicit ShaderProgram(const std::string &name) : name(name) {}
    ~ShaderProgram() override = default;

    const std::string &getName() const override { return name; }

    virtual bool addShader(Shader *shader) = 0;
    virtual bool link() = 0;
    virtual bool isLinked() const = 0;
    virtual void free() = 0;
    virtual void bind() = 0;
    // Pops the top of the bind stack, whichever program it is.
    virtual void unbind() = 0;
    virtual bool containsUniform(const std::string &uniformName) = 0;
    virtual bool generate() = 0;
    virtual bool attach() = 0;
    virtual bool detach() = 0;
    // Drops every entry of a shader that is being deleted; false when it had none.
    virtual bool removeShader(Shader *shader) = 0;

    // Makes the current program (top of the stack, else the default program) current
    // in OpenGL again and sets its automatic uniforms; drawing code calls it before
    // each draw.
    static void useCurrentBind();

private:
    std::string name;
    ScriptObjectRegistration registration{this, ScriptObjectKind::ShaderProgram};
};
