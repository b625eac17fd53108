// Buffers, vertex arrays and vertex attributes. With no vertex array of its own bound,
// a script works on the context's default one, as in WebGL 2. Uploads take the bytes of buffer data
// with byte offsets and lengths; an offset outside the data, an offset with no data to
// apply it to, or a vector shorter than the attribute it sets is refused with a
// warning, since GL would read past the script's bytes. Vectors may be plain arrays.
// Attribute offsets must fall on a whole component of their type, as WebGL has it.
#include "script/webgl/WebGlArguments.h"
#include "script/webgl/WebGlDefaultTargets.h"
#include "script/webgl/WebGlValueLists.h"
#include "script/webgl/WebGlMethods.h"

namespace {

// The fifth argument of the uploads: a non-zero length no larger than what remains
// after the source offset becomes the size.
int64_t applyLength(duk_context *ctx, duk_idx_t count, duk_idx_t index, int64_t size) {
    if (count <= index) {
        return size;
    }
    const int64_t length = readWebGlInteger(ctx, index);
    return length != 0 && length <= size ? length : size;
}

// Buffers

duk_ret_t duk_webgl_createBuffer(duk_context *ctx) {
    return webglCreateObject(ctx, glGenBuffers, WebGlObjectKind::Buffer);
}

duk_ret_t duk_webgl_deleteBuffer(duk_context *ctx) {
    return webglDeleteObject(ctx, glDeleteBuffers);
}

duk_ret_t duk_webgl_isBuffer(duk_context *ctx) {
    return webglIsObject(ctx, glIsBuffer);
}

duk_ret_t duk_webgl_bindBuffer(duk_context *ctx) {
    const GLenum target = readUnsigned(ctx, 0);
    if (target == GL_ELEMENT_ARRAY_BUFFER) {
        // The index buffer binding belongs to the bound vertex array.
        webglUseDefaultVertexArrayIfNone();
    }
    glBindBuffer(target, webglGetObjectId(ctx, 1));
    return 0;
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
        if (count > 3 && readWebGlInteger(ctx, 3) != 0) {
            webglRefuse(__func__, "a source offset needs data to apply to. offset:%d",
                        readWebGlInteger(ctx, 3));
            return 0;
        }
        const int64_t size = applyLength(ctx, count, 4, readUnsigned(ctx, 1));
        glBufferData(target, static_cast<GLsizeiptr>(size), nullptr, usage);
        return 0;
    }
    if (count > 3 && !bytes.skip(readWebGlInteger(ctx, 3))) {
        webglRefuse(__func__, "source offset outside the data. offset:%d, bytes:%zu", readWebGlInteger(ctx, 3),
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
    if (count > 3 && !bytes.skip(readWebGlInteger(ctx, 3))) {
        webglRefuse(__func__, "source offset outside the data. offset:%d, bytes:%zu", readWebGlInteger(ctx, 3),
                    bytes.size);
        return 0;
    }
    const int64_t size = applyLength(ctx, count, 4, static_cast<int64_t>(bytes.size));
    glBufferSubData(target, destination, static_cast<GLsizeiptr>(size), bytes.data);
    return 0;
}

// Vertex arrays and attributes

duk_ret_t duk_webgl_createVertexArray(duk_context *ctx) {
    return webglCreateObject(ctx, glGenVertexArrays, WebGlObjectKind::VertexArray);
}

duk_ret_t duk_webgl_deleteVertexArray(duk_context *ctx) {
    return webglDeleteObject(ctx, glDeleteVertexArrays);
}

duk_ret_t duk_webgl_isVertexArray(duk_context *ctx) {
    return webglIsObject(ctx, glIsVertexArray);
}

duk_ret_t duk_webgl_bindVertexArray(duk_context *ctx) {
    const GLuint vertexArray = webglGetObjectId(ctx, 0);
    if (vertexArray == 0) {
        webglBindDefaultVertexArray();
    } else {
        glBindVertexArray(vertexArray);
    }
    return 0;
}

duk_ret_t duk_webgl_enableVertexAttribArray(duk_context *ctx) {
    webglUseDefaultVertexArrayIfNone();
    glEnableVertexAttribArray(readUnsigned(ctx, 0));
    return 0;
}

duk_ret_t duk_webgl_disableVertexAttribArray(duk_context *ctx) {
    webglUseDefaultVertexArrayIfNone();
    glDisableVertexAttribArray(readUnsigned(ctx, 0));
    return 0;
}

// A negative offset would have the draw fetch before the buffer's start.
bool isNegativeOffset(duk_context *ctx, duk_idx_t index, const char *function) {
    if (readWebGlInteger(ctx, index) >= 0) {
        return false;
    }
    webglRefuse(function, "negative buffer offset. offset:%d", readWebGlInteger(ctx, index));
    return true;
}

// Bytes of one component of a vertex attribute type; 0 for a type GL refuses itself.
GLint attributeTypeSize(GLenum type) {
    switch (type) {
    case GL_BYTE:
    case GL_UNSIGNED_BYTE:
        return 1;
    case GL_SHORT:
    case GL_UNSIGNED_SHORT:
    case GL_HALF_FLOAT:
        return 2;
    case GL_INT:
    case GL_UNSIGNED_INT:
    case GL_FLOAT:
    case GL_INT_2_10_10_10_REV:
    case GL_UNSIGNED_INT_2_10_10_10_REV:
        return 4;
    default:
        return 0;
    }
}

// WebGL refuses an offset that does not fall on a whole component of the type.
bool isMisalignedOffset(duk_context *ctx, duk_idx_t typeIndex, duk_idx_t offsetIndex, const char *function) {
    const GLint size = attributeTypeSize(readUnsigned(ctx, typeIndex));
    const int32_t offset = readWebGlInteger(ctx, offsetIndex);
    if (size == 0 || offset % size == 0) {
        return false;
    }
    webglRefuse(function, "buffer offset not a multiple of the type's size. offset:%d, size:%d", offset, size);
    return true;
}

duk_ret_t duk_webgl_vertexAttribPointer(duk_context *ctx) {
    if (isNegativeOffset(ctx, 5, __func__) || isMisalignedOffset(ctx, 2, 5, __func__)) {
        return 0;
    }
    webglUseDefaultVertexArrayIfNone();
    glVertexAttribPointer(readUnsigned(ctx, 0), readWebGlInteger(ctx, 1), readUnsigned(ctx, 2),
                          readBoolean(ctx, 3) ? GL_TRUE : GL_FALSE, readWebGlInteger(ctx, 4), readBufferOffset(ctx, 5));
    return 0;
}

duk_ret_t duk_webgl_vertexAttribIPointer(duk_context *ctx) {
    if (isNegativeOffset(ctx, 4, __func__) || isMisalignedOffset(ctx, 2, 4, __func__)) {
        return 0;
    }
    webglUseDefaultVertexArrayIfNone();
    glVertexAttribIPointer(readUnsigned(ctx, 0), readWebGlInteger(ctx, 1), readUnsigned(ctx, 2), readWebGlInteger(ctx, 3),
                           readBufferOffset(ctx, 4));
    return 0;
}

duk_ret_t duk_webgl_vertexAttribDivisor(duk_context *ctx) {
    webglUseDefaultVertexArrayIfNone();
    glVertexAttribDivisor(readUnsigned(ctx, 0), readUnsigned(ctx, 1));
    return 0;
}

// The vector of a vertexAttrib*v call: a typed or plain array holding at least
// `components` values; false (and a warning) otherwise.
bool readAttributeVector(duk_context *ctx, uint32_t components, WebGlValueType type, const char *function,
                         WebGlValues &vector) {
    if (!webglReadValues(ctx, 1, type, 0, 0, function, vector)) {
        return false;
    }
    if (vector.count < components) {
        webglRefuse(function, "the vector needs %u values. values:%zu", components, vector.count);
        return false;
    }
    return true;
}

duk_ret_t duk_webgl_vertexAttrib1fv(duk_context *ctx) {
    WebGlValues vector;
    if (readAttributeVector(ctx, 1, WebGlValueType::Float, __func__, vector)) {
        glVertexAttrib1fv(readUnsigned(ctx, 0), static_cast<const GLfloat *>(vector.data));
    }
    return 0;
}

duk_ret_t duk_webgl_vertexAttrib2fv(duk_context *ctx) {
    WebGlValues vector;
    if (readAttributeVector(ctx, 2, WebGlValueType::Float, __func__, vector)) {
        glVertexAttrib2fv(readUnsigned(ctx, 0), static_cast<const GLfloat *>(vector.data));
    }
    return 0;
}

duk_ret_t duk_webgl_vertexAttrib3fv(duk_context *ctx) {
    WebGlValues vector;
    if (readAttributeVector(ctx, 3, WebGlValueType::Float, __func__, vector)) {
        glVertexAttrib3fv(readUnsigned(ctx, 0), static_cast<const GLfloat *>(vector.data));
    }
    return 0;
}

duk_ret_t duk_webgl_vertexAttrib4fv(duk_context *ctx) {
    WebGlValues vector;
    if (readAttributeVector(ctx, 4, WebGlValueType::Float, __func__, vector)) {
        glVertexAttrib4fv(readUnsigned(ctx, 0), static_cast<const GLfloat *>(vector.data));
    }
    return 0;
}

duk_ret_t duk_webgl_vertexAttribI4iv(duk_context *ctx) {
    WebGlValues vector;
    if (readAttributeVector(ctx, 4, WebGlValueType::Int, __func__, vector)) {
        glVertexAttribI4iv(readUnsigned(ctx, 0), static_cast<const GLint *>(vector.data));
    }
    return 0;
}

duk_ret_t duk_webgl_vertexAttribI4uiv(duk_context *ctx) {
    WebGlValues vector;
    if (readAttributeVector(ctx, 4, WebGlValueType::Unsigned, __func__, vector)) {
        glVertexAttribI4uiv(readUnsigned(ctx, 0), static_cast<const GLuint *>(vector.data));
    }
    return 0;
}

const ScriptFunctionRow BUFFER_ROWS[] = {
    {"createBuffer", duk_webgl_createBuffer, 0},
    {"deleteBuffer", duk_webgl_deleteBuffer, 1},
    {"isBuffer", duk_webgl_isBuffer, 1},
    {"bindBuffer", duk_webgl_bindBuffer, 2},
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
    {"enableVertexAttribArray", duk_webgl_enableVertexAttribArray, 1},
    {"disableVertexAttribArray", duk_webgl_disableVertexAttribArray, 1},
    {"vertexAttribPointer", duk_webgl_vertexAttribPointer, 6},
    {"vertexAttribIPointer", duk_webgl_vertexAttribIPointer, 5},
    {"vertexAttribDivisor", duk_webgl_vertexAttribDivisor, 2},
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
