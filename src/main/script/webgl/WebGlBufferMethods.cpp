// Buffers, vertex arrays and vertex attributes. Uploads take the bytes of buffer data
// with byte offsets and lengths; an offset outside the data, an offset with no data to
// apply it to, or a vector shorter than the attribute it sets is refused with a
// warning, since GL would read past the script's bytes.
#include "script/webgl/WebGlArguments.h"
#include "script/webgl/WebGlMethods.h"

namespace {

// The fifth argument of the uploads: a non-zero length no larger than what remains
// after the source offset becomes the size.
int64_t applyLength(duk_context *ctx, duk_idx_t count, duk_idx_t index, int64_t size) {
    if (count <= index) {
        return size;
    }
    const int64_t length = readInteger(ctx, index);
    return length != 0 && length <= size ? length : size;
}

// Buffers

duk_ret_t duk_webgl_createBuffer(duk_context *ctx) {
    return webglCreateObject(ctx, glGenBuffers);
}

duk_ret_t duk_webgl_deleteBuffer(duk_context *ctx) {
    return webglDeleteObject(ctx, glDeleteBuffers);
}

duk_ret_t duk_webgl_isBuffer(duk_context *ctx) {
    return webglIsObject(ctx, glIsBuffer);
}

// bufferData(target, sizeOrData, usage[, srcOffset[, length]])
duk_ret_t duk_webgl_bufferData(duk_context *ctx) {
    const duk_idx_t count = duk_get_top(ctx);
    const GLenum target = readUnsigned(ctx, 0);
    const GLenum usage = readUnsigned(ctx, 2);
    ScriptBytes bytes = readBytes(ctx, 1);
    if (!bytes.isBuffer) {
        // A size: the buffer is allocated without contents, so there is nothing an
        // offset could advance.
        if (count > 3 && readInteger(ctx, 3) != 0) {
            webglRefuse(__func__, "a source offset needs data to apply to. offset:%d",
                        readInteger(ctx, 3));
            return 0;
        }
        const int64_t size = applyLength(ctx, count, 4, readUnsigned(ctx, 1));
        glBufferData(target, static_cast<GLsizeiptr>(size), nullptr, usage);
        return 0;
    }
    if (count > 3 && !bytes.skip(readInteger(ctx, 3))) {
        webglRefuse(__func__, "source offset outside the data. offset:%d, bytes:%zu", readInteger(ctx, 3),
                    bytes.size);
        return 0;
    }
    const int64_t size = applyLength(ctx, count, 4, static_cast<int64_t>(bytes.size));
    glBufferData(target, static_cast<GLsizeiptr>(size), bytes.data, usage);
    return 0;
}

// bufferSubData(target, dstByteOffset, data[, srcOffset[, length]])
duk_ret_t duk_webgl_bufferSubData(duk_context *ctx) {
    const duk_idx_t count = duk_get_top(ctx);
    const GLenum target = readUnsigned(ctx, 0);
    const GLintptr destination = readUnsigned(ctx, 1);
    ScriptBytes bytes = readBytes(ctx, 2);
    if (count > 3 && !bytes.skip(readInteger(ctx, 3))) {
        webglRefuse(__func__, "source offset outside the data. offset:%d, bytes:%zu", readInteger(ctx, 3),
                    bytes.size);
        return 0;
    }
    const int64_t size = applyLength(ctx, count, 4, static_cast<int64_t>(bytes.size));
    glBufferSubData(target, destination, static_cast<GLsizeiptr>(size), bytes.data);
    return 0;
}

// Vertex arrays and attributes

duk_ret_t duk_webgl_createVertexArray(duk_context *ctx) {
    return webglCreateObject(ctx, glGenVertexArrays);
}

duk_ret_t duk_webgl_deleteVertexArray(duk_context *ctx) {
    return webglDeleteObject(ctx, glDeleteVertexArrays);
}

duk_ret_t duk_webgl_isVertexArray(duk_context *ctx) {
    return webglIsObject(ctx, glIsVertexArray);
}

duk_ret_t duk_webgl_bindVertexArray(duk_context *ctx) {
    glBindVertexArray(webglGetObjectId(ctx, 0));
    return 0;
}

// A negative offset would have the draw fetch before the buffer's start.
bool isNegativeOffset(duk_context *ctx, duk_idx_t index, const char *function) {
    if (readInteger(ctx, index) >= 0) {
        return false;
    }
    webglRefuse(function, "negative buffer offset. offset:%d", readInteger(ctx, index));
    return true;
}

duk_ret_t duk_webgl_vertexAttribPointer(duk_context *ctx) {
    if (isNegativeOffset(ctx, 5, __func__)) {
        return 0;
    }
    glVertexAttribPointer(readUnsigned(ctx, 0), readInteger(ctx, 1), readUnsigned(ctx, 2),
                          readBoolean(ctx, 3) ? GL_TRUE : GL_FALSE, readInteger(ctx, 4), readBufferOffset(ctx, 5));
    return 0;
}

duk_ret_t duk_webgl_vertexAttribIPointer(duk_context *ctx) {
    if (isNegativeOffset(ctx, 4, __func__)) {
        return 0;
    }
    glVertexAttribIPointer(readUnsigned(ctx, 0), readInteger(ctx, 1), readUnsigned(ctx, 2), readInteger(ctx, 3),
                           readBufferOffset(ctx, 4));
    return 0;
}

// The vector of a vertexAttrib*v call: buffer data holding at least `components`
// 32-bit values, else null (and a warning).
const void *readAttributeVector(duk_context *ctx, uint32_t components, const char *function) {
    const ScriptBytes bytes = readBytes(ctx, 1);
    if (!bytes.isBuffer || !bytes.holds(components * 4u)) {
        webglRefuse(function, "the vector needs a typed array of %u values. bytes:%zu", components, bytes.size);
        return nullptr;
    }
    return bytes.data;
}

duk_ret_t duk_webgl_vertexAttrib1fv(duk_context *ctx) {
    if (const void *vector = readAttributeVector(ctx, 1, __func__)) {
        glVertexAttrib1fv(readUnsigned(ctx, 0), static_cast<const GLfloat *>(vector));
    }
    return 0;
}

duk_ret_t duk_webgl_vertexAttrib2fv(duk_context *ctx) {
    if (const void *vector = readAttributeVector(ctx, 2, __func__)) {
        glVertexAttrib2fv(readUnsigned(ctx, 0), static_cast<const GLfloat *>(vector));
    }
    return 0;
}

duk_ret_t duk_webgl_vertexAttrib3fv(duk_context *ctx) {
    if (const void *vector = readAttributeVector(ctx, 3, __func__)) {
        glVertexAttrib3fv(readUnsigned(ctx, 0), static_cast<const GLfloat *>(vector));
    }
    return 0;
}

duk_ret_t duk_webgl_vertexAttrib4fv(duk_context *ctx) {
    if (const void *vector = readAttributeVector(ctx, 4, __func__)) {
        glVertexAttrib4fv(readUnsigned(ctx, 0), static_cast<const GLfloat *>(vector));
    }
    return 0;
}

duk_ret_t duk_webgl_vertexAttribI4iv(duk_context *ctx) {
    if (const void *vector = readAttributeVector(ctx, 4, __func__)) {
        glVertexAttribI4iv(readUnsigned(ctx, 0), static_cast<const GLint *>(vector));
    }
    return 0;
}

duk_ret_t duk_webgl_vertexAttribI4uiv(duk_context *ctx) {
    if (const void *vector = readAttributeVector(ctx, 4, __func__)) {
        glVertexAttribI4uiv(readUnsigned(ctx, 0), static_cast<const GLuint *>(vector));
    }
    return 0;
}

const ScriptFunctionRow BUFFER_ROWS[] = {
    {"createBuffer", duk_webgl_createBuffer, 0},
    {"deleteBuffer", duk_webgl_deleteBuffer, 1},
    {"isBuffer", duk_webgl_isBuffer, 1},
    WEBGL_METHOD_AS(bindBuffer, void(GLenum, WebGlObject), glBindBuffer),
    WEBGL_METHOD_AS(bindBufferBase, void(GLenum, GLuint, WebGlObject), glBindBufferBase),
    WEBGL_METHOD_AS(bindBufferRange, void(GLenum, GLuint, WebGlObject, GLintptr, GLsizeiptr), glBindBufferRange),
    {"bufferData", duk_webgl_bufferData, DUK_VARARGS},
    {"bufferSubData", duk_webgl_bufferSubData, DUK_VARARGS},
    WEBGL_METHOD(copyBufferSubData, glCopyBufferSubData),
};

const ScriptFunctionRow VERTEX_ROWS[] = {
    {"createVertexArray", duk_webgl_createVertexArray, 0},
    {"deleteVertexArray", duk_webgl_deleteVertexArray, 1},
    {"isVertexArray", duk_webgl_isVertexArray, 1},
    {"bindVertexArray", duk_webgl_bindVertexArray, 1},
    WEBGL_METHOD(enableVertexAttribArray, glEnableVertexAttribArray),
    WEBGL_METHOD(disableVertexAttribArray, glDisableVertexAttribArray),
    {"vertexAttribPointer", duk_webgl_vertexAttribPointer, 6},
    {"vertexAttribIPointer", duk_webgl_vertexAttribIPointer, 5},
    WEBGL_METHOD(vertexAttribDivisor, glVertexAttribDivisor),
    WEBGL_METHOD(vertexAttrib1f, glVertexAttrib1f),
    WEBGL_METHOD(vertexAttrib2f, glVertexAttrib2f),
    WEBGL_METHOD(vertexAttrib3f, glVertexAttrib3f),
    WEBGL_METHOD(vertexAttrib4f, glVertexAttrib4f),
    {"vertexAttrib1fv", duk_webgl_vertexAttrib1fv, 2},
    {"vertexAttrib2fv", duk_webgl_vertexAttrib2fv, 2},
    {"vertexAttrib3fv", duk_webgl_vertexAttrib3fv, 2},
    {"vertexAttrib4fv", duk_webgl_vertexAttrib4fv, 2},
    WEBGL_METHOD(vertexAttribI4i, glVertexAttribI4i),
    WEBGL_METHOD(vertexAttribI4ui, glVertexAttribI4ui),
    {"vertexAttribI4iv", duk_webgl_vertexAttribI4iv, 2},
    {"vertexAttribI4uiv", duk_webgl_vertexAttribI4uiv, 2},
};

}  // namespace

const WebGlMethodGroup WEBGL_BUFFER_METHODS = makeWebGlMethodGroup(BUFFER_ROWS);
const WebGlMethodGroup WEBGL_VERTEX_METHODS = makeWebGlMethodGroup(VERTEX_ROWS);
