// The vertex-attribute state of the vertex arrays gl created (the context's own among
// them), kept as gl's methods set it, and the attribute locations each program gl
// linked reads: what a draw is checked against, without asking GL. A vertex array gl
// did not make (the engine's, or a script's from an earlier heap) is read from GL when
// a draw meets it; so is a program gl did not link, when a draw needs to know.
#pragma once

#include "script/webgl/WebGlBufferRecords.h"

#include <cstdint>
#include <vector>

struct WebGlAttribute {
    bool enabled = false;
    GLuint bufferName = 0;  // the ARRAY_BUFFER bound when the pointer was set; 0 for none
    WebGlBuffer buffer;     // its record, null for a buffer gl did not create
    GLint components = 4;   // 1 to 4, or GL_BGRA
    GLenum type = GL_FLOAT;
    GLsizei stride = 0;     // 0: the attribute's own size
    int64_t offset = 0;
    GLuint divisor = 0;
};

struct WebGlVertexArrayRecord {
    // One per attribute index GL has (MAX_VERTEX_ATTRIBS).
    std::vector<WebGlAttribute> attributes;
    // The element buffer the script bound into the vertex array, and its record (null
    // for a buffer gl did not create). The engine's GL state stack may rebind another by
    // name behind gl's back, so a draw takes these only while GL still names this buffer.
    GLuint elementName = 0;
    WebGlBuffer element;
};

// Records a vertex array gl has just made (every attribute off, no buffers), and
// forgets one it deleted.
void webglAdoptVertexArray(GLuint name);
void webglForgetVertexArray(GLuint name);
// The record of a vertex array gl made; null for any other name.
WebGlVertexArrayRecord *webglFindVertexArray(GLuint name);
// The bound vertex array's attributes read from GL, for the locations of the mask
// `locations` (bit i for location i).
WebGlVertexArrayRecord webglReadVertexArray(uint64_t locations);
// After gl deleted `buffer`: GL detaches it from the attributes and the element binding
// of the bound vertex array `vertexArray` (the others keep it), and so does its record.
void webglDetachBuffer(GLuint vertexArray, GLuint buffer);

// After a program gl made linked: records the attribute locations it reads.
void webglRecordProgram(GLuint program);
void webglForgetProgram(GLuint program);
// The attribute locations (bit i for location i) recorded for a program gl linked;
// false for any other program.
bool webglRecordedProgramAttributes(GLuint program, uint64_t &locations);
// The attribute locations `program` reads, asked of GL.
uint64_t webglReadProgramAttributes(GLuint program);

// Forgets every vertex array and program (a new script heap starts without any).
void webglForgetVertexRecords();
