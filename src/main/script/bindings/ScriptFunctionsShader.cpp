// Shaders and shader programs for scripts: programs and shader files looked up by name
// in their managers, linking, the program bind stack, and uniforms of the bound
// program by location.
#include "Logger.h"
#include "graphics/ShaderOpenGl.h"
#include "graphics/ShaderProgram.h"
#include "graphics/ShaderProgramOpenGl.h"
#include "io/MemoryManager.h"
#include "script/bindings/ScriptBindingState.h"
#include "script/bindings/ScriptFunctionTable.h"
#include "script/bindings/ScriptObjectArguments.h"

#include <epoxy/gl.h>

namespace {

// A program by name; the manager makes an empty one for a name it does not hold yet.
ShaderProgram *findProgram(const char *name) {
    return name ? MemoryManager<ShaderProgram>::getInstance().getResource(name, false) : nullptr;
}

Shader *findShader(const char *fileName) {
    return fileName ? MemoryManager<Shader>::getInstance().getResource(fileName, false) : nullptr;
}

void pushProgramObject(duk_context *ctx, ShaderProgram *program) {
    pushPointerObject(ctx, program);
    if (program) {
        duk_push_string(ctx, program->getName().c_str());
        duk_put_prop_string(ctx, -2, "name");
        duk_push_int(ctx, 1);
        duk_put_prop_string(ctx, -2, "ok");
    }
}

duk_ret_t duk_shaderProgramLoad(duk_context *ctx) {
    pushProgramObject(ctx, findProgram(readText(ctx, 0)));
    return 1;
}

duk_ret_t duk_getShaderProgramFromMemory(duk_context *ctx) {
    ShaderProgram *program = findProgram(readText(ctx, 0));
    pushProgramObject(ctx, program && program->isLinked() ? program : nullptr);
    return 1;
}

duk_ret_t duk_shaderLoad(duk_context *ctx) {
    const char *fileName = readText(ctx, 1);
    const std::string name = fileName ? fileName : "";
    Shader *shader = findShader(fileName);
    std::unordered_set<std::string> &reported = ScriptBindingState::getInstance().missingShadersReported;
    if (!shader) {
        // Once: the loader retries quietly (see missingShadersReported).
        if (reported.insert(name).second) {
            LOG_ERROR("Shader file not found. file:'%s'", name.c_str());
        }
        pushPointerObject(ctx, nullptr);
        return 1;
    }
    // Found: should it go missing again, that is news.
    reported.erase(name);
    // A shader already compiled is not loaded again: a load relinks every program using it.
    // One whose last compilation failed is not handed out: it keeps its GL name, so it
    // counts as loaded, but a program linked with it would only fail. A reload of its
    // file compiles it again.
    if (shader->isError() || (!shader->isLoaded() && !shader->load(false))) {
        pushPointerObject(ctx, nullptr);
        return 1;
    }
    pushPointerObject(ctx, shader);
    duk_push_string(ctx, shader->getFilePath().c_str());
    duk_put_prop_string(ctx, -2, "name");
    duk_push_string(ctx, shader->getFilePath().c_str());
    duk_put_prop_string(ctx, -2, "filename");
    duk_push_int(ctx, 1);
    duk_put_prop_string(ctx, -2, "ok");
    return 1;
}

duk_ret_t duk_shaderProgramAddShaderByName(duk_context *ctx) {
    ShaderProgram *program = findProgram(readText(ctx, 0));
    if (program) {
        // A missing file hands no shader; the program reports it.
        program->addShader(findShader(readText(ctx, 1)));
    }
    return 0;
}

duk_ret_t duk_getUniformLocation(duk_context *ctx) {
    const char *name = readText(ctx, 0);
    GLint location = name ? ShaderProgramOpenGl::getUniformLocation(name) : -1;
    // -1 reads as 4294967295, which goes back to OpenGL as -1 and is ignored there.
    duk_push_uint(ctx, static_cast<uint32_t>(location));
    return 1;
}

// The location and value count of a glUniform call, or false (with a WARNING in the
// binding's name) when the values are not one to four.
bool readUniformCall(duk_context *ctx, const char *function, GLint &location, int &valueCount) {
    int count = duk_get_top(ctx);
    if (count < 2 || count > 5) {
        logger(__FILE__, function, __LINE__, LOG_LEVEL_WARNING, "Argument count invalid! count:'%d'", count);
        return false;
    }
    location = static_cast<GLint>(readUnsigned(ctx, 0));
    valueCount = count - 1;
    return true;
}

duk_ret_t duk_glUniformf(duk_context *ctx) {
    GLint location = -1;
    int valueCount = 0;
    if (!readUniformCall(ctx, __func__, location, valueCount)) {
        return 0;
    }
    GLfloat v[4] = {};
    for (int i = 0; i < valueCount; i++) {
        v[i] = static_cast<GLfloat>(coerceNumber(ctx, i + 1));
    }
    switch (valueCount) {
    case 1:
        glUniform1f(location, v[0]);
        break;
    case 2:
        glUniform2f(location, v[0], v[1]);
        break;
    case 3:
        glUniform3f(location, v[0], v[1], v[2]);
        break;
    default:
        glUniform4f(location, v[0], v[1], v[2], v[3]);
        break;
    }
    return 0;
}

duk_ret_t duk_glUniformi(duk_context *ctx) {
    GLint location = -1;
    int valueCount = 0;
    if (!readUniformCall(ctx, __func__, location, valueCount)) {
        return 0;
    }
    GLint v[4] = {};
    for (int i = 0; i < valueCount; i++) {
        v[i] = coerceInteger(ctx, i + 1);
    }
    switch (valueCount) {
    case 1:
        glUniform1i(location, v[0]);
        break;
    case 2:
        glUniform2i(location, v[0], v[1]);
        break;
    case 3:
        glUniform3i(location, v[0], v[1], v[2]);
        break;
    default:
        glUniform4i(location, v[0], v[1], v[2], v[3]);
        break;
    }
    return 0;
}

const ScriptFunctionRow SHADER_ROWS[] = {
    {"shaderProgramLoad", duk_shaderProgramLoad, 1},
    {"getShaderProgramFromMemory", duk_getShaderProgramFromMemory, 1},
    {"shaderLoad", duk_shaderLoad, 2},
    {"shaderProgramAddShaderByName", duk_shaderProgramAddShaderByName, 2},
    SCRIPT_FUNCTION(shaderProgramAttachAndLink,
                    [](ShaderProgram *program) {
                        if (program) {
                            program->link();
                        }
                    }),
    {"getUniformLocation", duk_getUniformLocation, 1},
    {"glUniformf", duk_glUniformf, DUK_VARARGS},
    {"glUniformi", duk_glUniformi, DUK_VARARGS},
    SCRIPT_FUNCTION(disableShaderProgram,
                    [](ShaderProgram *program) {
                        if (program) {
                            program->unbind();
                        }
                    }),
    SCRIPT_FUNCTION(activateShaderProgram,
                    [](const char *name) {
                        if (ShaderProgram *program = findProgram(name)) {
                            program->bind();
                        }
                    }),
    SCRIPT_FUNCTION(shaderProgramUse,
                    [](ShaderProgram *program) {
                        if (program) {
                            program->bind();
                        }
                    }),
};

}  // namespace

const ScriptFunctionList SHADER_FUNCTIONS = makeScriptFunctionList(SHADER_ROWS);
