// What gl knows of the buffers it created, so that a draw is checked against the data
// it would read without asking GL: each buffer's size, kept by bufferData, and the
// largest index of each range of an element buffer that a draw used, read back once
// and kept until the buffer's contents change. Buffers gl did not create (the engine's,
// or a script's from an earlier heap) are asked of GL when a draw needs them.
#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <memory>
#include <vector>

// The indices of a range: the largest other than the primitive restart index (all
// ones), which WebGL 2 always has on, and whether the restart index occurs.
struct WebGlIndices {
    bool any = false;  // false when every index is the restart index
    uint32_t largest = 0;
    bool restart = false;
};

// A range of an element buffer read back at the buffer's `version` and the `epoch` of
// writes gl cannot follow.
struct WebGlIndexRange {
    GLenum type;
    int64_t offset;
    int64_t count;
    uint64_t version;
    uint64_t epoch;
    WebGlIndices indices;
};

// Bytes of one index of `type`; 0 for a type WebGL does not index with.
uint32_t webglIndexBytes(GLenum type);
// The primitive restart index of an index type: all ones.
uint32_t webglRestartIndex(GLenum type);

struct WebGlBufferRecord {
    int64_t size = 0;
    // Counts the writes to the contents: a range read at an older version is stale.
    uint64_t version = 0;
    std::vector<WebGlIndexRange> ranges;
};

// Shared with the vertex arrays that hold the buffer as an attribute or element buffer:
// GL keeps a deleted buffer alive for the vertex arrays it is still attached to, and so
// does its record, which goes with the last of them. Only the buffers a script can name
// are found by name, so a later buffer that GL gives the freed name gets a record of its
// own. Uniform buffer bindings and those of the bound transform feedback let a deleted
// buffer go at once; another transform feedback object's binding keeps it only for GL to
// write into, which every record already allows for (webglBuffersMayHaveChanged), so no
// record needs to live for them.
using WebGlBuffer = std::shared_ptr<WebGlBufferRecord>;

// Records a buffer gl has just created (empty), and forgets the name of one it deleted.
void webglAdoptBuffer(GLuint name);
void webglForgetBuffer(GLuint name);
// Forgets every buffer (a new script heap starts without any).
void webglForgetBuffers();
// The record of the live buffer gl created under `name`; null for any other name.
WebGlBuffer webglFindBuffer(GLuint name);

// The buffer bound to a buffer target (ARRAY_BUFFER ...); 0 for none or an unknown target.
GLuint webglBufferBoundTo(GLenum target);
// After GL accepted bufferData of `size` bytes for the buffer bound to `target`.
void webglBufferResized(GLenum target, int64_t size);
// After a write to the contents of the buffer bound to `target` (bufferSubData).
void webglBufferWritten(GLenum target);
// After GL may have written into any buffer behind gl's back: a copy between buffers,
// pixels packed into a buffer, transform feedback.
void webglBuffersMayHaveChanged();

// The size of buffer `name`: its record's, or GL's for a buffer gl did not create.
int64_t webglBufferSize(GLuint name, const WebGlBuffer &record);
// The size of the element buffer the bound vertex array holds, asked of GL: the buffer
// itself, even one deleted whose name GL has since given to another.
int64_t webglBoundElementBufferSize();

// The `count` indices of `type` from byte `offset` of the element buffer bound (whose
// record is `record`, null for one gl did not create). The range must lie inside the
// buffer.
WebGlIndices webglReadIndices(const WebGlBuffer &record, GLenum type, int64_t offset, int64_t count);
