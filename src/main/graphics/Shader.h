// One GLSL source file compiled into one shader object. A shader knows the programs
// linked from it so that a successful reload relinks them. Created and cached by the
// shader manager (MemoryManager<Shader>); one implementation, ShaderOpenGl.
#pragma once

#include "io/File.h"

#include <string>

class ShaderProgram;

class Shader : public File {
public:
    explicit Shader(const std::string &name) : File(name) {}
    ~Shader() override = default;

    // Deletes the shader object, if there is one.
    virtual void free() = 0;
    // Records a program that uses this shader; once per call, duplicates included.
    virtual bool addShaderProgram(ShaderProgram *program) = 0;
    // Forgets the first record of the program; false when there was none.
    virtual bool removeShaderProgram(ShaderProgram *program) = 0;
    // Creates a new shader object of this file's stage (the old one is deleted).
    virtual bool generate() = 0;
};
