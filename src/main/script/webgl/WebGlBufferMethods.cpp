// Buffers, vertex arrays and vertex attributes. With no vertex array of its own bound,
// a script works on the context's default one, as in WebGL 2. Uploads take the bytes of
// buffer data with byte offsets and lengths; an offset outside the data, an offset with
// no data to apply it to, a negative byte offset, size or length, or a vector shorter
// than the attribute it sets is refused with a warning, since GL would read past the
// script's bytes (or, for negative ranges, not always refuse). Byte offsets and sizes
// into buffers are read whole (64-bit) and refused past WebGL's 2^31 - 1. Vectors may be
// plain arrays. Attribute offsets must fall on a whole component of their type, as WebGL
// has it. What GL accepts is recorded (buffer sizes, attribute pointers, the element
// buffer of each vertex array) for the draws' checks.
#include "script/webgl/WebGlArguments.h"
#include "script/webgl/WebGlBufferRecords.h"
#include "script/webgl/WebGlDefaultTargets.h"
#include "script/webgl/WebGlValueLists.h"
#include "script/webgl/WebGlMethods.h"
#include "script/webgl/WebGlVertexRecords.h"

namespace {

// WebGL refuses a negative byte offset, size or length with INVALID_VALUE, which GL does
// not always do (a negative uniform buffer range passes Mesa), and nothing changes.
bool isNegative(int64_t value, const char *what, const char *function) {
    if (value >= 0) {
        return false;
    }
    webglRefuse(function, GL_INVALID_VALUE, "negative %s. %s:%lld", what, what, static_cast<long long>(value));
    return true;
}

// A byte offset or size into a buffer (GLintptr, GLsizeiptr), read whole: false, with
// WebGL's INVALID_VALUE, when it is negative or past what WebGL takes. The refusal names
// the value `label` (by default `what`).
bool readByteCount(duk_context *ctx, duk_idx_t index, const char *what, const char *function, int64_t &value,
                   const char *label = nullptr) {
    value = readWebGlLongLong(ctx, index);
    return webglByteCountFits(value, what, label ? label : what, function);
}

// The optional byte length of the uploads (argument 4): a non-zero length no larger
// than what remains after the source offset becomes the size. False for a negative one.
bool applyLength(duk_context *ctx, duk_idx_t count, int64_t &size, const char *function) {
    if (count <= 4) {
        return true;
    }
    const int64_t length = readWebGlInteger(ctx, 4);
    if (isNegative(length, "length", function)) {
        return false;
    }
    if (length != 0 && length <= size) {
        size = length;
    }
    return true;
}

// The optional source offset of the uploads (argument 3): it advances the data.
bool applySourceOffset(duk_context *ctx, duk_idx_t count, ScriptBytes &bytes, const char *function) {
    if (count > 3 && !bytes.skip(readWebGlInteger(ctx, 3))) {
        webglRefuse(function, GL_INVALID_VALUE, "source offset outside the data. offset:%d, bytes:%zu",
                    readWebGlInteger(ctx, 3), bytes.size);
        return false;
    }
    return true;
}

// Buffers

duk_ret_t duk_webgl_createBuffer(duk_context *ctx) {
    const duk_ret_t result = webglCreateObject(ctx, glGenBuffers, WebGlObjectKind::Buffer);
    webglAdoptBuffer(webglGetObjectId(ctx, -1));
    return result;
}

// GL detaches a deleted buffer from the bound vertex array; the others keep it, and
// their records keep its record. Its name is free for the next buffer GL makes.
duk_ret_t duk_webgl_deleteBuffer(duk_context *ctx) {
    const GLuint buffer = webglGetObjectId(ctx, 0);
    GLint vertexArray = 0;
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vertexArray);
    webglDeleteObject(ctx, glDeleteBuffers);
    webglDetachBuffer(static_cast<GLuint>(vertexArray), buffer);
    webglForgetBuffer(buffer);
    return 0;
}

duk_ret_t duk_webgl_isBuffer(duk_context *ctx) {
    return webglIsObject(ctx, glIsBuffer);
}

duk_ret_t duk_webgl_bindBuffer(duk_context *ctx) {
    const GLenum target = readWebGlUnsigned(ctx, 0);
    const GLuint buffer = webglGetObjectId(ctx, 1);
    if (target != GL_ELEMENT_ARRAY_BUFFER) {
        glBindBuffer(target, buffer);
        return 0;
    }
    // The index buffer binding belongs to the bound vertex array, which keeps the
    // buffer's record for as long as GL keeps the buffer there.
    WebGlVertexArrayRecord *vertexArray = webglFindVertexArray(webglUseDefaultVertexArrayIfNone());
    if (webglGlAccepts([&] { glBindBuffer(target, buffer); }) && vertexArray) {
        vertexArray->elementName = buffer;
        vertexArray->element = webglFindBuffer(buffer);
    }
    return 0;
}

// bindBufferRange(target, index, buffer, offset, size)
duk_ret_t duk_webgl_bindBufferRange(duk_context *ctx) {
    int64_t offset = 0;
    int64_t size = 0;
    if (readByteCount(ctx, 3, "offset", __func__, offset) && readByteCount(ctx, 4, "size", __func__, size)) {
        glBindBufferRange(readWebGlUnsigned(ctx, 0), readWebGlUnsigned(ctx, 1), webglGetObjectId(ctx, 2),
                          static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(size));
    }
    return 0;
}

// bufferData(target, sizeOrData, usage[, srcOffset[, length]])
duk_ret_t duk_webgl_bufferData(duk_context *ctx) {
    const duk_idx_t count = duk_get_top(ctx);
    const GLenum target = readWebGlUnsigned(ctx, 0);
    const GLenum usage = readWebGlUnsigned(ctx, 2);
    ScriptBytes bytes = readBytes(ctx, 1);
    int64_t size = 0;
    if (!bytes.isBuffer) {
        // A size: the buffer is allocated without contents, so there is nothing an
        // offset could advance. One WebGL cannot allocate leaves the buffer as it was.
        if (!readByteCount(ctx, 1, "size", __func__, size)) {
            return 0;
        }
        if (count > 3 && readWebGlInteger(ctx, 3) != 0) {
            webglRefuse(__func__, GL_INVALID_VALUE, "a source offset needs data to apply to. offset:%d",
                        readWebGlInteger(ctx, 3));
            return 0;
        }
    } else if (!applySourceOffset(ctx, count, bytes, __func__)) {
        return 0;
    } else {
        size = static_cast<int64_t>(bytes.size);
    }
    if (!applyLength(ctx, count, size, __func__)) {
        return 0;
    }
    if (webglGlAccepts([&] { glBufferData(target, static_cast<GLsizeiptr>(size), bytes.data, usage); })) {
        webglBufferResized(target, size);
    }
    return 0;
}

// bufferSubData(target, dstByteOffset, data[, srcOffset[, length]])
duk_ret_t duk_webgl_bufferSubData(duk_context *ctx) {
    const duk_idx_t count = duk_get_top(ctx);
    const GLenum target = readWebGlUnsigned(ctx, 0);
    int64_t destination = 0;
    ScriptBytes bytes = readBytes(ctx, 2);
    if (!readByteCount(ctx, 1, "destination offset", __func__, destination) ||
        !applySourceOffset(ctx, count, bytes, __func__)) {
        return 0;
    }
    int64_t size = static_cast<int64_t>(bytes.size);
    if (!applyLength(ctx, count, size, __func__)) {
        return 0;
    }
    // GL refuses a range past the buffer's end itself (INVALID_VALUE) and writes nothing.
    glBufferSubData(target, static_cast<GLintptr>(destination), static_cast<GLsizeiptr>(size), bytes.data);
    webglBufferWritten(target);
    return 0;
}

// copyBufferSubData(readTarget, writeTarget, readOffset, writeOffset, size)
duk_ret_t duk_webgl_copyBufferSubData(duk_context *ctx) {
    int64_t readOffset = 0;
    int64_t writeOffset = 0;
    int64_t size = 0;
    if (!readByteCount(ctx, 2, "read offset", __func__, readOffset) ||
        !readByteCount(ctx, 3, "write offset", __func__, writeOffset) || !readByteCount(ctx, 4, "size", __func__, size)) {
        return 0;
    }
    glCopyBufferSubData(readWebGlUnsigned(ctx, 0), readWebGlUnsigned(ctx, 1), static_cast<GLintptr>(readOffset),
                        static_cast<GLintptr>(writeOffset), static_cast<GLsizeiptr>(size));
    webglBuffersMayHaveChanged();
    return 0;
}

// Vertex arrays and attributes

duk_ret_t duk_webgl_createVertexArray(duk_context *ctx) {
    const duk_ret_t result = webglCreateObject(ctx, glGenVertexArrays, WebGlObjectKind::VertexArray);
    webglAdoptVertexArray(webglGetObjectId(ctx, -1));
    return result;
}

duk_ret_t duk_webgl_deleteVertexArray(duk_context *ctx) {
    const GLuint vertexArray = webglGetObjectId(ctx, 0);
    webglDeleteObject(ctx, glDeleteVertexArrays);
    webglForgetVertexArray(vertexArray);
    return 0;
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

// The record of attribute `index` of the bound vertex array (the context's own when
// none is bound), or null when gl did not make that vertex array or GL has no such
// attribute, which GL refuses.
WebGlAttribute *boundAttribute(GLuint index) {
    WebGlVertexArrayRecord *vertexArray = webglFindVertexArray(webglUseDefaultVertexArrayIfNone());
    if (!vertexArray || index >= vertexArray->attributes.size()) {
        return nullptr;
    }
    return &vertexArray->attributes[index];
}

duk_ret_t duk_webgl_enableVertexAttribArray(duk_context *ctx) {
    const GLuint index = readWebGlUnsigned(ctx, 0);
    WebGlAttribute *attribute = boundAttribute(index);
    glEnableVertexAttribArray(index);
    if (attribute) {
        attribute->enabled = true;
    }
    return 0;
}

duk_ret_t duk_webgl_disableVertexAttribArray(duk_context *ctx) {
    const GLuint index = readWebGlUnsigned(ctx, 0);
    WebGlAttribute *attribute = boundAttribute(index);
    glDisableVertexAttribArray(index);
    if (attribute) {
        attribute->enabled = false;
    }
    return 0;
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
bool isMisalignedOffset(duk_context *ctx, duk_idx_t typeIndex, int64_t offset, const char *function) {
    const GLint size = attributeTypeSize(readWebGlUnsigned(ctx, typeIndex));
    if (size == 0 || offset % size == 0) {
        return false;
    }
    webglRefuse(function, GL_INVALID_OPERATION, "buffer offset not a multiple of the type's size. offset:%lld, size:%d",
                static_cast<long long>(offset), size);
    return true;
}

// Sets attribute `index` to read `components` of `type` every `stride` bytes from
// `offset` of the bound ARRAY_BUFFER, through `set` (glVertexAttribPointer or its
// integer form), and records it when GL accepts it.
template <class Set>
void setAttributePointer(GLuint index, GLint components, GLenum type, GLsizei stride, int64_t offset, Set set) {
    WebGlAttribute *attribute = boundAttribute(index);
    const void *pointer = reinterpret_cast<const void *>(static_cast<intptr_t>(offset));
    if (!webglGlAccepts([&] { set(pointer); }) || !attribute) {
        return;
    }
    attribute->bufferName = webglBufferBoundTo(GL_ARRAY_BUFFER);
    attribute->buffer = webglFindBuffer(attribute->bufferName);
    attribute->components = components;
    attribute->type = type;
    attribute->stride = stride;
    attribute->offset = offset;
}

// vertexAttribPointer(index, size, type, normalized, stride, offset)
duk_ret_t duk_webgl_vertexAttribPointer(duk_context *ctx) {
    int64_t offset = 0;
    // A negative offset would have the draw fetch before the buffer's start.
    if (!readByteCount(ctx, 5, "buffer offset", __func__, offset, "offset") ||
        isMisalignedOffset(ctx, 2, offset, __func__)) {
        return 0;
    }
    const GLuint index = readWebGlUnsigned(ctx, 0);
    const GLint size = readWebGlInteger(ctx, 1);
    const GLenum type = readWebGlUnsigned(ctx, 2);
    const GLboolean normalized = readBoolean(ctx, 3) ? GL_TRUE : GL_FALSE;
    const GLsizei stride = readWebGlInteger(ctx, 4);
    setAttributePointer(index, size, type, stride, offset, [&](const void *pointer) {
        glVertexAttribPointer(index, size, type, normalized, stride, pointer);
    });
    return 0;
}

// vertexAttribIPointer(index, size, type, stride, offset)
duk_ret_t duk_webgl_vertexAttribIPointer(duk_context *ctx) {
    int64_t offset = 0;
    if (!readByteCount(ctx, 4, "buffer offset", __func__, offset, "offset") ||
        isMisalignedOffset(ctx, 2, offset, __func__)) {
        return 0;
    }
    const GLuint index = readWebGlUnsigned(ctx, 0);
    const GLint size = readWebGlInteger(ctx, 1);
    const GLenum type = readWebGlUnsigned(ctx, 2);
    const GLsizei stride = readWebGlInteger(ctx, 3);
    setAttributePointer(index, size, type, stride, offset,
                        [&](const void *pointer) { glVertexAttribIPointer(index, size, type, stride, pointer); });
    return 0;
}

duk_ret_t duk_webgl_vertexAttribDivisor(duk_context *ctx) {
    const GLuint index = readWebGlUnsigned(ctx, 0);
    const GLuint divisor = readWebGlUnsigned(ctx, 1);
    WebGlAttribute *attribute = boundAttribute(index);
    glVertexAttribDivisor(index, divisor);
    if (attribute) {
        attribute->divisor = divisor;
    }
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
        webglRefuse(function, GL_INVALID_VALUE, "the vector needs %u values. values:%zu", components, vector.count);
        return false;
    }
    return true;
}

duk_ret_t duk_webgl_vertexAttrib1fv(duk_context *ctx) {
    WebGlValues vector;
    if (readAttributeVector(ctx, 1, WebGlValueType::Float, __func__, vector)) {
        glVertexAttrib1fv(readWebGlUnsigned(ctx, 0), static_cast<const GLfloat *>(vector.data));
    }
    return 0;
}

duk_ret_t duk_webgl_vertexAttrib2fv(duk_context *ctx) {
    WebGlValues vector;
    if (readAttributeVector(ctx, 2, WebGlValueType::Float, __func__, vector)) {
        glVertexAttrib2fv(readWebGlUnsigned(ctx, 0), static_cast<const GLfloat *>(vector.data));
    }
    return 0;
}

duk_ret_t duk_webgl_vertexAttrib3fv(duk_context *ctx) {
    WebGlValues vector;
    if (readAttributeVector(ctx, 3, WebGlValueType::Float, __func__, vector)) {
        glVertexAttrib3fv(readWebGlUnsigned(ctx, 0), static_cast<const GLfloat *>(vector.data));
    }
    return 0;
}

duk_ret_t duk_webgl_vertexAttrib4fv(duk_context *ctx) {
    WebGlValues vector;
    if (readAttributeVector(ctx, 4, WebGlValueType::Float, __func__, vector)) {
        glVertexAttrib4fv(readWebGlUnsigned(ctx, 0), static_cast<const GLfloat *>(vector.data));
    }
    return 0;
}

duk_ret_t duk_webgl_vertexAttribI4iv(duk_context *ctx) {
    WebGlValues vector;
    if (readAttributeVector(ctx, 4, WebGlValueType::Int, __func__, vector)) {
        glVertexAttribI4iv(readWebGlUnsigned(ctx, 0), static_cast<const GLint *>(vector.data));
    }
    return 0;
}

duk_ret_t duk_webgl_vertexAttribI4uiv(duk_context *ctx) {
    WebGlValues vector;
    if (readAttributeVector(ctx, 4, WebGlValueType::Unsigned, __func__, vector)) {
        glVertexAttribI4uiv(readWebGlUnsigned(ctx, 0), static_cast<const GLuint *>(vector.data));
    }
    return 0;
}

const ScriptFunctionRow BUFFER_ROWS[] = {
    {"createBuffer", duk_webgl_createBuffer, 0},
    {"deleteBuffer", duk_webgl_deleteBuffer, 1},
    {"isBuffer", duk_webgl_isBuffer, 1},
    {"bindBuffer", duk_webgl_bindBuffer, 2},
    WEBGL_METHOD_AS(bindBufferBase, void(GLenum, GLuint, WebGlObject), glBindBufferBase),
    {"bindBufferRange", duk_webgl_bindBufferRange, 5},
    {"bufferData", duk_webgl_bufferData, DUK_VARARGS},
    {"bufferSubData", duk_webgl_bufferSubData, DUK_VARARGS},
    {"copyBufferSubData", duk_webgl_copyBufferSubData, 5},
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
