// Vertex arrays and program attributes as gl set them; see WebGlVertexRecords.h.
#include "script/webgl/WebGlVertexRecords.h"

#include <algorithm>
#include <unordered_map>

namespace {

// Attribute locations a mask can name; GL implementations have 16 to 32.
constexpr GLint LOCATION_LIMIT = 64;

// Vertex-array records by GL name, created on first use and kept until forgotten or cleared.
std::unordered_map<GLuint, WebGlVertexArrayRecord> &vertexArrays() {
    static std::unordered_map<GLuint, WebGlVertexArrayRecord> records;
    return records;
}

// Attribute-location masks by program name, one bit per location.
std::unordered_map<GLuint, uint64_t> &programs() {
    static std::unordered_map<GLuint, uint64_t> records;
    return records;
}

GLint attributeCount() {
    GLint count = 0;
    glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &count);
    // Clamped so a record never has more attributes than a 64-bit mask can name, and never a
    // negative count.
    return std::clamp(count, 0, LOCATION_LIMIT);
}

// Locations one attribute of `type` takes: a matrix one per column.
GLint locationsOf(GLenum type) {
    switch (type) {
    case GL_FLOAT_MAT2:
    case GL_FLOAT_MAT2x3:
    case GL_FLOAT_MAT2x4:
        return 2;
    case GL_FLOAT_MAT3:
    case GL_FLOAT_MAT3x2:
    case GL_FLOAT_MAT3x4:
        return 3;
    case GL_FLOAT_MAT4:
    case GL_FLOAT_MAT4x2:
    case GL_FLOAT_MAT4x3:
        return 4;
    default:
        return 1;
    }
}

uint64_t readAttributeLocations(GLuint program) {
    GLint count = 0;
    GLint longest = 0;
    glGetProgramiv(program, GL_ACTIVE_ATTRIBUTES, &count);
    glGetProgramiv(program, GL_ACTIVE_ATTRIBUTE_MAX_LENGTH, &longest);
    // At least one byte, so the name can be cleared and passed to GL even when GL reports no
    // length.
    std::vector<GLchar> name(static_cast<size_t>(std::max(longest, 1)));
    uint64_t mask = 0;
    for (GLint i = 0; i < count; i++) {
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = GL_NONE;
        // Cleared before each query so a call that writes nothing leaves an empty name rather than
        // the previous attribute's.
        name[0] = '\0';
        glGetActiveAttrib(program, static_cast<GLuint>(i), static_cast<GLsizei>(name.size()), &length, &size, &type,
                          name.data());
        // Built-in inputs (gl_VertexID, gl_InstanceID) have no location.
        const GLint location = glGetAttribLocation(program, name.data());
        if (location < 0) {
            continue;
        }
        // An array of 2 mat3 at location 4 ends at 4 + 2 * 3 = 10, marking locations 4 to 9; the
        // end never passes 64, so each shift stays inside the mask.
        const GLint last = std::min(location + std::max(size, 1) * locationsOf(type), LOCATION_LIMIT);
        for (GLint slot = location; slot < last; slot++) {
            mask |= uint64_t{1} << slot;
        }
    }
    return mask;
}

GLint attributeInteger(GLuint index, GLenum name) {
    // Starts at 0, which is what is returned if GL writes no value.
    GLint value = 0;
    glGetVertexAttribiv(index, name, &value);
    return value;
}

}  // namespace

void webglAdoptVertexArray(GLuint name) {
    // Name 0 gets no record.
    if (name == 0) {
        return;
    }
    WebGlVertexArrayRecord &record = vertexArrays()[name];
    // A reused name starts over with the defaults, dropping any record it had; the attribute count
    // is fixed here.
    record = WebGlVertexArrayRecord{};
    record.attributes.resize(static_cast<size_t>(attributeCount()));
}

void webglForgetVertexArray(GLuint name) {
    vertexArrays().erase(name);
}

WebGlVertexArrayRecord *webglFindVertexArray(GLuint name) {
    auto found = vertexArrays().find(name);
    return found != vertexArrays().end() ? &found->second : nullptr;
}

WebGlVertexArrayRecord webglReadVertexArray(uint64_t locations) {
    WebGlVertexArrayRecord record;
    const GLint count = attributeCount();
    record.attributes.resize(static_cast<size_t>(count));
    for (GLint i = 0; i < count; i++) {
        const GLuint index = static_cast<GLuint>(i);
        // The mask bit is tested first, so locations the program does not read cost no GL query;
        // those and disabled ones keep the defaults, off.
        if ((locations >> i & 1) == 0 || attributeInteger(index, GL_VERTEX_ATTRIB_ARRAY_ENABLED) == GL_FALSE) {
            continue;
        }
        WebGlAttribute &attribute = record.attributes[static_cast<size_t>(i)];
        attribute.enabled = true;
        attribute.bufferName = static_cast<GLuint>(attributeInteger(index, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING));
        // Null when gl did not create the buffer.
        attribute.buffer = webglFindBuffer(attribute.bufferName);
        attribute.components = attributeInteger(index, GL_VERTEX_ATTRIB_ARRAY_SIZE);
        attribute.type = static_cast<GLenum>(attributeInteger(index, GL_VERTEX_ATTRIB_ARRAY_TYPE));
        attribute.stride = attributeInteger(index, GL_VERTEX_ATTRIB_ARRAY_STRIDE);
        attribute.divisor = static_cast<GLuint>(attributeInteger(index, GL_VERTEX_ATTRIB_ARRAY_DIVISOR));
        void *pointer = nullptr;
        glGetVertexAttribPointerv(index, GL_VERTEX_ATTRIB_ARRAY_POINTER, &pointer);
        // The pointer GL returns is the byte offset into the bound buffer.
        attribute.offset = static_cast<int64_t>(reinterpret_cast<intptr_t>(pointer));
    }
    return record;
}

void webglDetachBuffer(GLuint vertexArray, GLuint buffer) {
    WebGlVertexArrayRecord *record = webglFindVertexArray(vertexArray);
    // Nothing to do for a vertex array without a record, or for buffer 0, which would match every
    // attribute that has no buffer.
    if (!record || buffer == 0) {
        return;
    }
    for (WebGlAttribute &attribute : record->attributes) {
        if (attribute.bufferName == buffer) {
            attribute.bufferName = 0;
            attribute.buffer.reset();
        }
    }
    // The element binding is cleared the same way as the attributes.
    if (record->elementName == buffer) {
        record->elementName = 0;
        record->element.reset();
    }
}

void webglRecordProgram(GLuint program) {
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    // A failed link leaves a program in use with the executable it had.
    if (linked == GL_TRUE) {
        // A relink replaces the earlier mask.
        programs()[program] = readAttributeLocations(program);
    }
}

void webglForgetProgram(GLuint program) {
    programs().erase(program);
}

bool webglRecordedProgramAttributes(GLuint program, uint64_t &locations) {
    auto found = programs().find(program);
    if (found == programs().end()) {
        // `locations` is left unchanged when the program has no record.
        return false;
    }
    locations = found->second;
    return true;
}

uint64_t webglReadProgramAttributes(GLuint program) {
    // Asks GL each time; nothing is recorded.
    return readAttributeLocations(program);
}

void webglForgetVertexRecords() {
    // Both maps are emptied, so every name counts as unrecorded until gl records it again.
    vertexArrays().clear();
    programs().clear();
}
