// Sizes and index ranges of the buffers gl created; see WebGlBufferRecords.h.
#include "script/webgl/WebGlBufferRecords.h"

#include "script/webgl/WebGlArguments.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace {

// Ranges kept per buffer: a demo draws a few ranges of each element buffer.
constexpr size_t RANGE_LIMIT = 16;
// Indices are read back in pieces of this many bytes.
constexpr int64_t READ_PIECE = 64 * 1024;

// The records live in a function-local static map keyed by GL name, created on first use. Each
// value is a shared pointer, so erasing a name drops only the map's reference while vertex arrays
// holding the same record keep it.
std::unordered_map<GLuint, WebGlBuffer> &buffers() {
    static std::unordered_map<GLuint, WebGlBuffer> records;
    return records;
}

// Counts the writes GL may have made to any buffer without gl knowing which.
uint64_t epoch = 0;

// Maps a buffer target to the enum glGet reads its binding with. GL_NONE for any other target
// makes webglBufferBoundTo answer 0, so webglBufferResized and webglBufferWritten then find no
// record and change nothing.
GLenum bindingOf(GLenum target) {
    switch (target) {
    case GL_ARRAY_BUFFER:
        return GL_ARRAY_BUFFER_BINDING;
    case GL_ELEMENT_ARRAY_BUFFER:
        return GL_ELEMENT_ARRAY_BUFFER_BINDING;
    case GL_COPY_READ_BUFFER:
        return GL_COPY_READ_BUFFER_BINDING;
    case GL_COPY_WRITE_BUFFER:
        return GL_COPY_WRITE_BUFFER_BINDING;
    case GL_PIXEL_PACK_BUFFER:
        return GL_PIXEL_PACK_BUFFER_BINDING;
    case GL_PIXEL_UNPACK_BUFFER:
        return GL_PIXEL_UNPACK_BUFFER_BINDING;
    case GL_TRANSFORM_FEEDBACK_BUFFER:
        return GL_TRANSFORM_FEEDBACK_BUFFER_BINDING;
    case GL_UNIFORM_BUFFER:
        return GL_UNIFORM_BUFFER_BINDING;
    default:
        return GL_NONE;
    }
}

// The `count` indices from `offset` of the bound element buffer, read from GL.
WebGlIndices readIndices(GLenum type, int64_t offset, int64_t count) {
    // One static buffer is reused by every call. READ_PIECE is a multiple of 1, 2 and 4, and
    // `remaining` is a multiple of the index size, so an index never straddles two pieces.
    static uint8_t piece[READ_PIECE];
    const uint32_t size = webglIndexBytes(type);
    const uint32_t restart = webglRestartIndex(type);
    WebGlIndices indices;
    int64_t remaining = count * size;
    int64_t at = offset;
    while (remaining > 0) {
        // For example, 40000 UNSIGNED_SHORT indices are 80000 bytes, read as a piece of 65536
        // bytes and then one of 14464.
        const int64_t bytes = std::min(remaining, READ_PIECE);
        glGetBufferSubData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLintptr>(at), static_cast<GLsizeiptr>(bytes), piece);
        for (int64_t i = 0; i < bytes; i += size) {
            // One-byte indices are taken directly; 2- and 4-byte ones are copied out with memcpy,
            // in host byte order, since `piece + i` need not be aligned for a wider read.
            uint32_t index = piece[i];
            if (size == 2) {
                uint16_t value = 0;
                std::memcpy(&value, piece + i, 2);
                index = value;
            } else if (size == 4) {
                std::memcpy(&index, piece + i, 4);
            }
            // Restart values never raise `largest`; with UNSIGNED_BYTE, an index of 255 only sets
            // `restart`.
            if (index != restart) {
                indices.any = true;
                indices.largest = std::max(indices.largest, index);
            } else {
                indices.restart = true;
            }
        }
        remaining -= bytes;
        at += bytes;
    }
    return indices;
}

}  // namespace

uint32_t webglIndexBytes(GLenum type) {
    switch (type) {
    case GL_UNSIGNED_BYTE:
        return 1;
    case GL_UNSIGNED_SHORT:
        return 2;
    case GL_UNSIGNED_INT:
        return 4;
    default:
        return 0;
    }
}

uint32_t webglRestartIndex(GLenum type) {
    const uint32_t bytes = webglIndexBytes(type);
    // Worked values: 1 byte gives (1 << 8) - 1 = 255 and 2 bytes give 65535. Four bytes take the
    // literal, because shifting 1u by 32 is undefined.
    return bytes >= 4 ? 0xFFFFFFFFu : (1u << (8 * bytes)) - 1;
}

void webglAdoptBuffer(GLuint name) {
    if (name != 0) {
        // A fresh empty record replaces whatever the name held before; an older record stays alive
        // only through the vertex arrays sharing it.
        buffers()[name] = std::make_shared<WebGlBufferRecord>();
    }
}

void webglForgetBuffer(GLuint name) {
    buffers().erase(name);
}

void webglForgetBuffers() {
    buffers().clear();
}

WebGlBuffer webglFindBuffer(GLuint name) {
    auto found = buffers().find(name);
    return found != buffers().end() ? found->second : nullptr;
}

GLuint webglBufferBoundTo(GLenum target) {
    const GLenum binding = bindingOf(target);
    return binding != GL_NONE ? webglBoundBuffer(binding) : 0;
}

void webglBufferResized(GLenum target, int64_t size) {
    // Clearing `ranges` and bumping `version` both drop cached index ranges, so the next draw
    // reads indices again.
    if (const WebGlBuffer record = webglFindBuffer(webglBufferBoundTo(target))) {
        record->size = size;
        record->version++;
        record->ranges.clear();
    }
}

void webglBufferWritten(GLenum target) {
    if (const WebGlBuffer record = webglFindBuffer(webglBufferBoundTo(target))) {
        record->version++;
        record->ranges.clear();
    }
}

void webglBuffersMayHaveChanged() {
    // Invalidates every record's ranges at once without visiting them: a range is compared against
    // `epoch` when it is next looked up.
    epoch++;
}

int64_t webglBufferSize(GLuint name, const WebGlBuffer &record) {
    if (record) {
        return record->size;
    }
    // Name 0, or a name GL does not know as a buffer, has size 0.
    if (name == 0 || glIsBuffer(name) != GL_TRUE) {
        return 0;
    }
    // Asked through a binding of its own, so the script's bindings stay as they are.
    const GLuint previous = webglBoundBuffer(GL_COPY_READ_BUFFER_BINDING);
    // COPY_READ_BUFFER is bound only long enough to ask the size and is then restored to its
    // previous buffer.
    glBindBuffer(GL_COPY_READ_BUFFER, name);
    GLint64 size = 0;
    glGetBufferParameteri64v(GL_COPY_READ_BUFFER, GL_BUFFER_SIZE, &size);
    glBindBuffer(GL_COPY_READ_BUFFER, previous);
    return size;
}

int64_t webglBoundElementBufferSize() {
    GLint64 size = 0;
    glGetBufferParameteri64v(GL_ELEMENT_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
    return size;
}

WebGlIndices webglReadIndices(const WebGlBuffer &record, GLenum type, int64_t offset, int64_t count) {
    // Without a record nothing is cached, so every draw reads GL.
    if (!record) {
        return readIndices(type, offset, count);
    }
    std::vector<WebGlIndexRange> &ranges = record->ranges;
    auto range = std::find_if(ranges.begin(), ranges.end(), [&](const WebGlIndexRange &r) {
        return r.type == type && r.offset == offset && r.count == count;
    });
    // A hit needs the same type, offset and count, read at the record's current version and the
    // current epoch.
    if (range != ranges.end() && range->version == record->version && range->epoch == epoch) {
        return range->indices;
    }
    const WebGlIndices indices = readIndices(type, offset, count);
    const WebGlIndexRange read{type, offset, count, record->version, epoch, indices};
    if (range != ranges.end()) {
        *range = read;
    } else {
        // When 16 ranges are kept, the oldest pushed is evicted. A stale hit is overwritten in
        // place and keeps its position.
        if (ranges.size() >= RANGE_LIMIT) {
            ranges.erase(ranges.begin());
        }
        ranges.push_back(read);
    }
    return indices;
}
