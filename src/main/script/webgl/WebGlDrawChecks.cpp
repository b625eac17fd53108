// Draw validation as WebGL 2 does it; see WebGlDrawChecks.h.
#include "script/webgl/WebGlDrawChecks.h"

#include "script/webgl/WebGlArguments.h"
#include "script/webgl/WebGlDefaultTargets.h"
#include "script/webgl/WebGlVertexRecords.h"

namespace {

bool isDrawMode(GLenum mode) {
    switch (mode) {
    case GL_POINTS:
    case GL_LINE_STRIP:
    case GL_LINE_LOOP:
    case GL_LINES:
    case GL_TRIANGLE_STRIP:
    case GL_TRIANGLE_FAN:
    case GL_TRIANGLES:
        return true;
    default:
        return false;
    }
}

// Bytes one vertex of the attribute takes in its buffer; 0 for a type GL refused.
uint64_t attributeBytes(const WebGlAttribute &attribute) {
    const uint64_t components = attribute.components == GL_BGRA ? 4 : static_cast<uint64_t>(attribute.components);
    switch (attribute.type) {
    case GL_BYTE:
    case GL_UNSIGNED_BYTE:
        return components;
    case GL_SHORT:
    case GL_UNSIGNED_SHORT:
    case GL_HALF_FLOAT:
        return 2 * components;
    case GL_INT:
    case GL_UNSIGNED_INT:
    case GL_FLOAT:
    case GL_FIXED:
        return 4 * components;
    case GL_DOUBLE:
        return 8 * components;
    case GL_INT_2_10_10_10_REV:
    case GL_UNSIGNED_INT_2_10_10_10_REV:
    case GL_UNSIGNED_INT_10F_11F_11F_REV:
        return 4;
    default:
        return 0;
    }
}

// The element buffer bound to the vertex array a draw uses.
struct ElementBuffer {
    GLuint name;
    WebGlBuffer record;  // null for a buffer gl does not know: GL is asked about it

    int64_t size() const { return record ? record->size : webglBoundElementBufferSize(); }
};

// The element buffer GL holds for the bound vertex array (whose record is `vertexArray`,
// null for one gl did not make). GL is asked for its name, which the engine's GL state
// stack may have rebound. A live buffer of that name is the one. Otherwise the vertex
// array kept the buffer the script bound under that name, which GL keeps alive after
// its deletion while its name may go to a new buffer, and the state stack may have bound
// the new one by name: GL's size tells which, and when it tells nothing GL is asked for
// the indices themselves.
ElementBuffer boundElementBuffer(const WebGlVertexArrayRecord *vertexArray) {
    const GLuint name = webglBoundBuffer(GL_ELEMENT_ARRAY_BUFFER_BINDING);
    const WebGlBuffer live = webglFindBuffer(name);
    if (!vertexArray || vertexArray->elementName != name || vertexArray->element == live) {
        return {name, live};
    }
    const WebGlBuffer &kept = vertexArray->element;
    if (!kept) {
        return {name, nullptr};
    }
    const int64_t size = webglBoundElementBufferSize();
    const bool isKept = size == kept->size;
    const bool isLive = live && size == live->size;
    if (isKept != isLive) {
        return {name, isKept ? kept : live};
    }
    return {name, nullptr};
}

// The vertices (by first + count or the largest index) and instances a draw reaches.
class Reach {
public:
    Reach(const WebGlDrawCall &draw, const ElementBuffer &elements) : draw(draw), elements(elements) {}

    // The last vertex read; false when the draw reads none (every index a restart).
    bool lastVertex(uint64_t &vertex) {
        if (!draw.indexed) {
            vertex = static_cast<uint64_t>(draw.first) + static_cast<uint64_t>(draw.count) - 1;
            return true;
        }
        if (!indicesRead) {
            indices = webglReadIndices(elements.record, draw.indexType, draw.indexOffset, draw.count);
            // The engine keeps restarts on for gl's WebGL content; a script that turned
            // them off makes the restart index (all ones, the largest) a vertex.
            if (indices.restart && glIsEnabled(GL_PRIMITIVE_RESTART_FIXED_INDEX) != GL_TRUE) {
                indices.any = true;
                indices.largest = webglRestartIndex(draw.indexType);
            }
            indicesRead = true;
        }
        vertex = indices.largest;
        return indices.any;
    }

    uint64_t lastInstance(GLuint divisor) const { return (static_cast<uint64_t>(draw.instances) - 1) / divisor; }

private:
    const WebGlDrawCall &draw;
    const ElementBuffer &elements;
    bool indicesRead = false;
    WebGlIndices indices;
};

bool indicesFit(const WebGlDrawCall &draw, const ElementBuffer &elements, const char *function) {
    const int64_t size = webglIndexBytes(draw.indexType);
    if (draw.indexOffset % size != 0) {
        webglRefuse(function, GL_INVALID_OPERATION,
                    "index offset not a multiple of the index size. offset:%lld, size:%lld",
                    static_cast<long long>(draw.indexOffset), static_cast<long long>(size));
        return false;
    }
    if (elements.name == 0) {
        webglRefuse(function, GL_INVALID_OPERATION, "indexed drawing needs a buffer bound to ELEMENT_ARRAY_BUFFER");
        return false;
    }
    const int64_t bytes = elements.size();
    const int64_t end = draw.indexOffset + static_cast<int64_t>(draw.count) * size;
    if (end > bytes) {
        webglRefuse(function, GL_INVALID_OPERATION,
                    "indices past the end of the element buffer. offset:%lld, count:%d, index bytes:%lld, buffer:%lld",
                    static_cast<long long>(draw.indexOffset), draw.count, static_cast<long long>(size),
                    static_cast<long long>(bytes));
        return false;
    }
    return true;
}

// An enabled attribute whose buffer does not hold what a draw reaches.
struct ShortAttribute {
    size_t index;
    bool withoutBuffer;
    bool byInstance;
    uint64_t last;    // the last vertex or instance read
    uint64_t needed;  // bytes
    int64_t size;     // of the buffer
};

// Finds the first enabled attribute among `locations` whose buffer does not hold the
// last vertex (or instance) the draw reaches; false when every one does.
bool findShortAttribute(const WebGlVertexArrayRecord &vertexArray, uint64_t locations, Reach &reach,
                        ShortAttribute &found) {
    for (size_t i = 0; i < vertexArray.attributes.size() && (locations >> i) != 0; i++) {
        const WebGlAttribute &attribute = vertexArray.attributes[i];
        if ((locations >> i & 1) == 0 || !attribute.enabled) {
            continue;
        }
        if (attribute.bufferName == 0) {
            found = {i, true, false, 0, 0, 0};
            return true;
        }
        uint64_t last = 0;
        if (attribute.divisor != 0) {
            last = reach.lastInstance(attribute.divisor);
        } else if (!reach.lastVertex(last)) {
            continue;
        }
        const uint64_t bytes = attributeBytes(attribute);
        const uint64_t stride = attribute.stride != 0 ? static_cast<uint64_t>(attribute.stride) : bytes;
        // At most 2^31 + 2^31 x 2^32 + 32: no overflow in 64 bits.
        const uint64_t needed = static_cast<uint64_t>(attribute.offset) + stride * last + bytes;
        const int64_t size = webglBufferSize(attribute.bufferName, attribute.buffer);
        if (needed > static_cast<uint64_t>(size)) {
            found = {i, false, attribute.divisor != 0, last, needed, size};
            return true;
        }
    }
    return false;
}

// Every enabled attribute the program reads must have a buffer that holds the last
// vertex (or instance) the draw reaches. For a program gl did not link, every enabled
// attribute is taken as read, and only when one falls short is GL asked which the
// program reads: the draws that pass ask GL nothing.
bool attributesFit(const WebGlDrawCall &draw, const ElementBuffer &elements, const WebGlVertexArrayRecord &vertexArray,
                   GLuint program, uint64_t locations, bool recorded, const char *function) {
    Reach reach(draw, elements);
    ShortAttribute found{};
    if (!findShortAttribute(vertexArray, locations, reach, found)) {
        return true;
    }
    if (!recorded && !findShortAttribute(vertexArray, webglReadProgramAttributes(program), reach, found)) {
        return true;
    }
    if (found.withoutBuffer) {
        webglRefuse(function, GL_INVALID_OPERATION, "attribute %zu is enabled without a buffer", found.index);
    } else {
        webglRefuse(function, GL_INVALID_OPERATION,
                    "attribute %zu reads past the end of its buffer. %s:%llu, bytes needed:%llu, buffer:%lld",
                    found.index, found.byInstance ? "last instance" : "last vertex",
                    static_cast<unsigned long long>(found.last), static_cast<unsigned long long>(found.needed),
                    static_cast<long long>(found.size));
    }
    return false;
}

}  // namespace

bool webglDrawAllowed(const WebGlDrawCall &draw, const char *function) {
    const GLuint program = static_cast<GLuint>(webglGetInteger(GL_CURRENT_PROGRAM));
    if (program == 0) {
        webglRefuse(function, GL_INVALID_OPERATION, "no program in use");
        return false;
    }
    if (!isDrawMode(draw.mode)) {
        webglRefuse(function, GL_INVALID_ENUM, "unknown draw mode. mode:0x%X", draw.mode);
        return false;
    }
    if (draw.indexed && webglIndexBytes(draw.indexType) == 0) {
        webglRefuse(function, GL_INVALID_ENUM, "unknown index type. type:0x%X", draw.indexType);
        return false;
    }
    if (draw.first < 0 || draw.count < 0 || draw.instances < 0 || draw.indexOffset < 0) {
        webglRefuse(function, GL_INVALID_VALUE,
                    "negative first, count, instance count or offset. first:%d, count:%d, "
                    "instances:%d, offset:%lld",
                    draw.first, draw.count, draw.instances, static_cast<long long>(draw.indexOffset));
        return false;
    }
    if (!webglByteCountFits(draw.indexOffset, "offset", "offset", function)) {
        return false;
    }
    if (draw.ranged && draw.end < draw.start) {
        webglRefuse(function, GL_INVALID_VALUE, "range ends before it starts. start:%u, end:%u", draw.start, draw.end);
        return false;
    }
    const GLuint boundVertexArray = webglUseDefaultVertexArrayIfNone();
    uint64_t locations = ~uint64_t{0};
    const bool programRecorded = webglRecordedProgramAttributes(program, locations);
    const WebGlVertexArrayRecord *recorded = webglFindVertexArray(boundVertexArray);
    const WebGlVertexArrayRecord *vertexArray = recorded;
    WebGlVertexArrayRecord read;
    if (!vertexArray) {
        read = webglReadVertexArray(locations);
        vertexArray = &read;
    }
    ElementBuffer elements{0, nullptr};
    if (draw.indexed) {
        elements = boundElementBuffer(recorded);
        if (!indicesFit(draw, elements, function)) {
            return false;
        }
    }
    // Nothing is read: GL draws nothing.
    if (draw.count == 0 || draw.instances == 0) {
        return true;
    }
    return attributesFit(draw, elements, *vertexArray, program, locations, programRecorded,
                         function);
}
