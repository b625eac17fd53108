// Uniform setters. Scalars read numbers as floats, signed or unsigned integers; the
// vector setters set as many whole vectors as the buffer data holds; the matrix
// setters set one matrix and refuse data shorter than that matrix.
#include "script/webgl/WebGlArguments.h"
#include "script/webgl/WebGlMethods.h"

namespace {

// uniformNxv(location, data): the vectors that the data's bytes hold in whole; data
// that is not buffer data holds none.
template <typename T>
void setUniformVectors(duk_context *ctx, uint32_t components, void(GLAPIENTRYP set)(GLint, GLsizei, const T *)) {
    const ScriptBytes bytes = readBytes(ctx, 1);
    const GLsizei count = static_cast<GLsizei>(bytes.size / (sizeof(T) * components));
    set(webglGetLocationId(ctx, 0), count, static_cast<const T *>(bytes.data));
}

duk_ret_t duk_webgl_uniform1fv(duk_context *ctx) {
    setUniformVectors<GLfloat>(ctx, 1, glUniform1fv);
    return 0;
}

duk_ret_t duk_webgl_uniform2fv(duk_context *ctx) {
    setUniformVectors<GLfloat>(ctx, 2, glUniform2fv);
    return 0;
}

duk_ret_t duk_webgl_uniform3fv(duk_context *ctx) {
    setUniformVectors<GLfloat>(ctx, 3, glUniform3fv);
    return 0;
}

duk_ret_t duk_webgl_uniform4fv(duk_context *ctx) {
    setUniformVectors<GLfloat>(ctx, 4, glUniform4fv);
    return 0;
}

duk_ret_t duk_webgl_uniform1iv(duk_context *ctx) {
    setUniformVectors<GLint>(ctx, 1, glUniform1iv);
    return 0;
}

duk_ret_t duk_webgl_uniform2iv(duk_context *ctx) {
    setUniformVectors<GLint>(ctx, 2, glUniform2iv);
    return 0;
}

duk_ret_t duk_webgl_uniform3iv(duk_context *ctx) {
    setUniformVectors<GLint>(ctx, 3, glUniform3iv);
    return 0;
}

duk_ret_t duk_webgl_uniform4iv(duk_context *ctx) {
    setUniformVectors<GLint>(ctx, 4, glUniform4iv);
    return 0;
}

duk_ret_t duk_webgl_uniform1uiv(duk_context *ctx) {
    setUniformVectors<GLuint>(ctx, 1, glUniform1uiv);
    return 0;
}

duk_ret_t duk_webgl_uniform2uiv(duk_context *ctx) {
    setUniformVectors<GLuint>(ctx, 2, glUniform2uiv);
    return 0;
}

duk_ret_t duk_webgl_uniform3uiv(duk_context *ctx) {
    setUniformVectors<GLuint>(ctx, 3, glUniform3uiv);
    return 0;
}

duk_ret_t duk_webgl_uniform4uiv(duk_context *ctx) {
    setUniformVectors<GLuint>(ctx, 4, glUniform4uiv);
    return 0;
}

using GlUniformMatrixFunction = void(GLAPIENTRYP)(GLint, GLsizei, GLboolean, const GLfloat *);

// uniformMatrix*fv(location, transpose, data): exactly one matrix of columns x rows
// floats from the start of the data.
void setUniformMatrix(duk_context *ctx, uint32_t columns, uint32_t rows, GlUniformMatrixFunction set,
                      const char *function) {
    const ScriptBytes bytes = readBytes(ctx, 2);
    const uint32_t floats = columns * rows;
    if (!bytes.isBuffer || !bytes.holds(floats * sizeof(GLfloat))) {
        webglRefuse(function, "the matrix needs a typed array of %u floats. bytes:%zu", floats, bytes.size);
        return;
    }
    set(webglGetLocationId(ctx, 0), 1, readBoolean(ctx, 1) ? GL_TRUE : GL_FALSE,
        static_cast<const GLfloat *>(bytes.data));
}

duk_ret_t duk_webgl_uniformMatrix2fv(duk_context *ctx) {
    setUniformMatrix(ctx, 2, 2, glUniformMatrix2fv, __func__);
    return 0;
}

duk_ret_t duk_webgl_uniformMatrix3fv(duk_context *ctx) {
    setUniformMatrix(ctx, 3, 3, glUniformMatrix3fv, __func__);
    return 0;
}

duk_ret_t duk_webgl_uniformMatrix4fv(duk_context *ctx) {
    setUniformMatrix(ctx, 4, 4, glUniformMatrix4fv, __func__);
    return 0;
}

duk_ret_t duk_webgl_uniformMatrix2x3fv(duk_context *ctx) {
    setUniformMatrix(ctx, 2, 3, glUniformMatrix2x3fv, __func__);
    return 0;
}

duk_ret_t duk_webgl_uniformMatrix2x4fv(duk_context *ctx) {
    setUniformMatrix(ctx, 2, 4, glUniformMatrix2x4fv, __func__);
    return 0;
}

duk_ret_t duk_webgl_uniformMatrix3x2fv(duk_context *ctx) {
    setUniformMatrix(ctx, 3, 2, glUniformMatrix3x2fv, __func__);
    return 0;
}

duk_ret_t duk_webgl_uniformMatrix3x4fv(duk_context *ctx) {
    setUniformMatrix(ctx, 3, 4, glUniformMatrix3x4fv, __func__);
    return 0;
}

duk_ret_t duk_webgl_uniformMatrix4x2fv(duk_context *ctx) {
    setUniformMatrix(ctx, 4, 2, glUniformMatrix4x2fv, __func__);
    return 0;
}

duk_ret_t duk_webgl_uniformMatrix4x3fv(duk_context *ctx) {
    setUniformMatrix(ctx, 4, 3, glUniformMatrix4x3fv, __func__);
    return 0;
}

const ScriptFunctionRow ROWS[] = {
    WEBGL_METHOD_AS(uniform1f, void(WebGlLocation, GLfloat), glUniform1f),
    WEBGL_METHOD_AS(uniform2f, void(WebGlLocation, GLfloat, GLfloat), glUniform2f),
    WEBGL_METHOD_AS(uniform3f, void(WebGlLocation, GLfloat, GLfloat, GLfloat), glUniform3f),
    WEBGL_METHOD_AS(uniform4f, void(WebGlLocation, GLfloat, GLfloat, GLfloat, GLfloat), glUniform4f),
    WEBGL_METHOD_AS(uniform1i, void(WebGlLocation, GLint), glUniform1i),
    WEBGL_METHOD_AS(uniform2i, void(WebGlLocation, GLint, GLint), glUniform2i),
    WEBGL_METHOD_AS(uniform3i, void(WebGlLocation, GLint, GLint, GLint), glUniform3i),
    WEBGL_METHOD_AS(uniform4i, void(WebGlLocation, GLint, GLint, GLint, GLint), glUniform4i),
    WEBGL_METHOD_AS(uniform1ui, void(WebGlLocation, GLuint), glUniform1ui),
    WEBGL_METHOD_AS(uniform2ui, void(WebGlLocation, GLuint, GLuint), glUniform2ui),
    WEBGL_METHOD_AS(uniform3ui, void(WebGlLocation, GLuint, GLuint, GLuint), glUniform3ui),
    WEBGL_METHOD_AS(uniform4ui, void(WebGlLocation, GLuint, GLuint, GLuint, GLuint), glUniform4ui),
    {"uniform1fv", duk_webgl_uniform1fv, 2},
    {"uniform2fv", duk_webgl_uniform2fv, 2},
    {"uniform3fv", duk_webgl_uniform3fv, 2},
    {"uniform4fv", duk_webgl_uniform4fv, 2},
    {"uniform1iv", duk_webgl_uniform1iv, 2},
    {"uniform2iv", duk_webgl_uniform2iv, 2},
    {"uniform3iv", duk_webgl_uniform3iv, 2},
    {"uniform4iv", duk_webgl_uniform4iv, 2},
    {"uniform1uiv", duk_webgl_uniform1uiv, 2},
    {"uniform2uiv", duk_webgl_uniform2uiv, 2},
    {"uniform3uiv", duk_webgl_uniform3uiv, 2},
    {"uniform4uiv", duk_webgl_uniform4uiv, 2},
    {"uniformMatrix2fv", duk_webgl_uniformMatrix2fv, DUK_VARARGS},
    {"uniformMatrix3fv", duk_webgl_uniformMatrix3fv, DUK_VARARGS},
    {"uniformMatrix4fv", duk_webgl_uniformMatrix4fv, DUK_VARARGS},
    {"uniformMatrix2x3fv", duk_webgl_uniformMatrix2x3fv, DUK_VARARGS},
    {"uniformMatrix2x4fv", duk_webgl_uniformMatrix2x4fv, DUK_VARARGS},
    {"uniformMatrix3x2fv", duk_webgl_uniformMatrix3x2fv, DUK_VARARGS},
    {"uniformMatrix3x4fv", duk_webgl_uniformMatrix3x4fv, DUK_VARARGS},
    {"uniformMatrix4x2fv", duk_webgl_uniformMatrix4x2fv, DUK_VARARGS},
    {"uniformMatrix4x3fv", duk_webgl_uniformMatrix4x3fv, DUK_VARARGS},
};

}  // namespace

const WebGlMethodGroup WEBGL_UNIFORM_METHODS = makeWebGlMethodGroup(ROWS);
