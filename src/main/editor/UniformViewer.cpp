// Uniform viewer: reads the program's active uniforms from GL every frame, so values
// the demo sets show as they change. Fields are read-only.
#include "editor/UniformViewer.h"

#include "editor/EditorEscape.h"
#include "editor/EditorStyle.h"
#include "graphics/ShaderProgramOpenGl.h"
#include "editor/EditorResources.h"

#include <imgui.h>

#include <iterator>

namespace {

// Types absent from this table, such as booleans or unsigned integers, get no row; doubles share
// the float names and are read back as floats.
const UniformTypeView UNIFORM_TYPES[] = {
    {GL_INT, "int", 1, "%.0f"},
    {GL_SAMPLER_1D, "sampler1D", 1, "%.0f"},
    {GL_SAMPLER_2D, "sampler2D", 1, "%.0f"},
    {GL_SAMPLER_3D, "sampler3D", 1, "%.0f"},
    {GL_FLOAT, "float", 1, "%.3f"},
    {GL_DOUBLE, "double", 1, "%.3f"},
    {GL_FLOAT_VEC2, "vec2", 2, "%.3f"},
    {GL_DOUBLE_VEC2, "vec2", 2, "%.3f"},
    {GL_FLOAT_VEC3, "vec3", 3, "%.3f"},
    {GL_DOUBLE_VEC3, "vec3", 3, "%.3f"},
    {GL_FLOAT_VEC4, "vec4", 4, "%.3f"},
    {GL_DOUBLE_VEC4, "vec4", 4, "%.3f"},
    {GL_FLOAT_MAT3, "mat3", 0, nullptr},
    {GL_DOUBLE_MAT3, "mat3", 0, nullptr},
    {GL_FLOAT_MAT4, "mat4", 0, nullptr},
    {GL_DOUBLE_MAT4, "mat4", 0, nullptr},
};

void drawUniform(GLuint program, GLuint index) {
    // Zeroed, and GL is given one byte less than its size, so the name is always terminated even
    // when cut short.
    char name[256] = {};
    GLint arraySize = 0;
    GLenum type = 0;
    glGetActiveUniform(program, index, sizeof(name) - 1, nullptr, &arraySize, &type, name);
    const UniformTypeView *view = findUniformTypeView(type);
    if (!view) {
        return;
    }
    std::string label = std::string(view->name) + " " + name;
    // Matrices show only their label in an empty read-only field; their values are not read.
    if (view->values == 0) {
        char empty[1] = {};
        ImGui::InputText(label.c_str(), empty, sizeof(empty), ImGuiInputTextFlags_ReadOnly);
        return;
    }
    // Four floats cover the widest shown type, vec4; a uniform with no location, such as one in a
    // uniform block, shows zeros.
    float values[4] = {};
    GLint location = glGetUniformLocation(program, name);
    if (location >= 0) {
        // Integer and sampler uniforms read back as floats as well.
        glGetUniformfv(program, location, values);
    }
    ImGui::InputScalarN(label.c_str(), ImGuiDataType_Float, values, view->values, nullptr, nullptr, view->format,
                        ImGuiInputTextFlags_ReadOnly);
}

}  // namespace

// Linear search; the first entry of the type wins, and null means the type is not shown.
const UniformTypeView *findUniformTypeView(GLenum type) {
    for (const UniformTypeView &view : UNIFORM_TYPES) {
        if (view.type == type) {
            return &view;
        }
    }
    return nullptr;
}

void drawUniformViewer(const std::string &programName, bool *open) {
    ImGui::SetNextWindowSize(ImVec2(EDITOR_PANEL_WIDTH, EDITOR_PANEL_HEIGHT), ImGuiCond_FirstUseEver);
    const bool visible = ImGui::Begin(programName.c_str(), open);
    // Runs between Begin and End whether or not the window's contents are visible.
    closeFocusedWindowOnEscape(open);
    if (visible) {
        EditorStyle style;
        // A program that is missing, not an OpenGL program or without a GL name leaves the window
        // empty.
        auto *program = dynamic_cast<ShaderProgramOpenGl *>(findEditorResource<ShaderProgram>(programName));
        if (program && program->getId() != 0) {
            GLint count = 0;
            glGetProgramiv(program->getId(), GL_ACTIVE_UNIFORMS, &count);
            for (GLint index = 0; index < count; index++) {
                drawUniform(program->getId(), static_cast<GLuint>(index));
            }
        }
    }
    // Called even when Begin returns false, as Dear ImGui requires.
    ImGui::End();
}
