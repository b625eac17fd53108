// Uniform setters. Scalars read numbers as floats, signed or unsigned integers; the
// vector setters set as many whole vectors as the values hold; the matrix setters set
// one matrix, or as many as a given source length holds, and refuse fewer values.
// Values are typed arrays or plain arrays, from an element offset and for a length.
#include "script/webgl/WebGlArguments.h"
#include "script/webgl/WebGlMethods.h"
#include "script/webgl/WebGlValueLists.h"

#include <type_traits>

namespace {

// uniformNxv(location, data[, srcOffset[, srcLength]]): the vectors that the values
// hold in whole; data that is neither a typed nor a plain array holds none.
template <typename T>
void setUniformVectors(duk_context *ctx, uint32_t components, void(GLAPIENTRYP set)(GLint, GLsizei, const T *),
                       const char *function) {
    // T picks how a plain array's elements are converted: GLfloat reads floats, GLint signed
    // integers, and any other T, here GLuint, unsigned ones.
    const WebGlValueType type = std::is_same<T, GLfloat>::value ? WebGlValueType::Float
                                : std::is_same<T, GLint>::value ? WebGlValueType::Int
                                                                : WebGlValueType::Unsigned;
    // Holds either a pointer into the typed array or plain-array elements converted into its own
    // storage, so it has to stay alive until the GL call below has read the data.
    WebGlValues values;
    // Argument 1 is the data, 2 the source offset and 3 the source length; a length of 0 takes
    // every value from the offset on. webglReadValues has already reported any refusal, so
    // returning here sets nothing.
    if (!webglReadValues(ctx, 1, type, readWebGlInteger(ctx, 2), readWebGlInteger(ctx, 3), function, values)) {
        return;
    }
    set(webglGetLocationId(ctx, 0), static_cast<GLsizei>(values.count / components),
        static_cast<const T *>(values.data));
}

// uniform1fv takes one float per vector, so every value read is set; returning 0 leaves undefined
// as the script's result.
duk_ret_t duk_webgl_uniform1fv(duk_context *ctx) {
    setUniformVectors<GLfloat>(ctx, 1, glUniform1fv, __func__);
    return 0;
}

duk_ret_t duk_webgl_uniform2fv(duk_context *ctx) {
    setUniformVectors<GLfloat>(ctx, 2, glUniform2fv, __func__);
    return 0;
}

// With 7 values uniform3fv sets 7 / 3 = 2 vectors and leaves the seventh value out; with fewer
// than 3 values the count is 0.
duk_ret_t duk_webgl_uniform3fv(duk_context *ctx) {
    setUniformVectors<GLfloat>(ctx, 3, glUniform3fv, __func__);
    return 0;
}

duk_ret_t duk_webgl_uniform4fv(duk_context *ctx) {
    setUniformVectors<GLfloat>(ctx, 4, glUniform4fv, __func__);
    return 0;
}

// The integer setters read plain-array elements with ToInt32, so 2.9 becomes 2 and -1.5 becomes
// -1; typed-array bits pass unchanged.
duk_ret_t duk_webgl_uniform1iv(duk_context *ctx) {
    setUniformVectors<GLint>(ctx, 1, glUniform1iv, __func__);
    return 0;
}

duk_ret_t duk_webgl_uniform2iv(duk_context *ctx) {
    setUniformVectors<GLint>(ctx, 2, glUniform2iv, __func__);
    return 0;
}

duk_ret_t duk_webgl_uniform3iv(duk_context *ctx) {
    setUniformVectors<GLint>(ctx, 3, glUniform3iv, __func__);
    return 0;
}

duk_ret_t duk_webgl_uniform4iv(duk_context *ctx) {
    setUniformVectors<GLint>(ctx, 4, glUniform4iv, __func__);
    return 0;
}

// The unsigned setters use ToUint32, so -1 in a plain array reaches GL as 4294967295.
duk_ret_t duk_webgl_uniform1uiv(duk_context *ctx) {
    setUniformVectors<GLuint>(ctx, 1, glUniform1uiv, __func__);
    return 0;
}

duk_ret_t duk_webgl_uniform2uiv(duk_context *ctx) {
    setUniformVectors<GLuint>(ctx, 2, glUniform2uiv, __func__);
    return 0;
}

duk_ret_t duk_webgl_uniform3uiv(duk_context *ctx) {
    setUniformVectors<GLuint>(ctx, 3, glUniform3uiv, __func__);
    return 0;
}

duk_ret_t duk_webgl_uniform4uiv(duk_context *ctx) {
    setUniformVectors<GLuint>(ctx, 4, glUniform4uiv, __func__);
    return 0;
}

using GlUniformMatrixFunction = void(GLAPIENTRYP)(GLint, GLsizei, GLboolean, const GLfloat *);

// uniformMatrix*fv(location, transpose, data[, srcOffset[, srcLength]]): one matrix of
// columns x rows floats from the offset, or as many whole matrices as a non-zero
// length holds.
void setUniformMatrix(duk_context *ctx, uint32_t columns, uint32_t rows, GlUniformMatrixFunction set,
                      const char *function) {
    // Values per matrix: 3x3 takes 9, 4x2 takes 8.
    const uint32_t floats = columns * rows;
    // Read once because it serves twice: webglReadValues cuts the list with it, and below it
    // decides whether several matrices may be set.
    const int64_t length = readWebGlInteger(ctx, 4);
    WebGlValues values;
    // Argument 2 is the data and 3 the source offset; argument 1, the transpose flag, is read only
    // after the values are accepted.
    if (!webglReadValues(ctx, 2, WebGlValueType::Float, readWebGlInteger(ctx, 3), length, function, values)) {
        return;
    }
    // For a 3x3 matrix: 5 values are refused; with length 0, 20 values pass and only the first 9
    // are used; length 18 passes as two matrices, while length 20 is refused for its 2 extra
    // values.
    if (values.count < floats || (length != 0 && values.count % floats != 0)) {
        webglRefuse(function, GL_INVALID_VALUE, "the matrices need a multiple of %u values. values:%zu", floats,
                    values.count);
        return;
    }
    // Without a length exactly one matrix is set, however many values follow the offset; with
    // length 18 a 3x3 gets a count of 2.
    const GLsizei count = length != 0 ? static_cast<GLsizei>(values.count / floats) : 1;
    set(webglGetLocationId(ctx, 0), count, readBoolean(ctx, 1) ? GL_TRUE : GL_FALSE,
        static_cast<const GLfloat *>(values.data));
}

// A 2x2 matrix takes 4 floats, so 4 to 7 values with no length set one matrix.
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

// The first number is the columns: 2x3 is two columns of three rows, 6 floats.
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

// Scalar setters go through WEBGL_METHOD_AS with their argument types and GL function; the array
// and matrix setters use DUK_VARARGS because their offset and length may be left out, and the
// wrappers read arguments by index.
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
    {"uniform1fv", duk_webgl_uniform1fv, DUK_VARARGS},
    {"uniform2fv", duk_webgl_uniform2fv, DUK_VARARGS},
    {"uniform3fv", duk_webgl_uniform3fv, DUK_VARARGS},
    {"uniform4fv", duk_webgl_uniform4fv, DUK_VARARGS},
    {"uniform1iv", duk_webgl_uniform1iv, DUK_VARARGS},
    {"uniform2iv", duk_webgl_uniform2iv, DUK_VARARGS},
    {"uniform3iv", duk_webgl_uniform3iv, DUK_VARARGS},
    {"uniform4iv", duk_webgl_uniform4iv, DUK_VARARGS},
    {"uniform1uiv", duk_webgl_uniform1uiv, DUK_VARARGS},
    {"uniform2uiv", duk_webgl_uniform2uiv, DUK_VARARGS},
    {"uniform3uiv", duk_webgl_uniform3uiv, DUK_VARARGS},
    {"uniform4uiv", duk_webgl_uniform4uiv, DUK_VARARGS},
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

// Built from ROWS during static initialization; ROWS is defined earlier in this file, so it is
// ready first.
const WebGlMethodGroup WEBGL_UNIFORM_METHODS = makeWebGlMethodGroup(ROWS);
