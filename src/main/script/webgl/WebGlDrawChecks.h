// The draws WebGL 2 refuses, found before GL sees them from what gl records of its
// buffers, vertex arrays and programs: no program in use, an unknown mode or index
// type, negative counts, indices past the element buffer, and an enabled attribute the
// program reads whose buffer ends before the vertices (or instances) the draw reaches.
// GL would draw such a call for minutes, read outside the buffer or end the program.
// Per draw it asks GL only which program, vertex array and element buffer are bound,
// which the engine's own drawing (and its GL state stack) changes between script calls.
#pragma once

#include <epoxy/gl.h>

#include <cstdint>

struct WebGlDrawCall {
    GLenum mode;
    int32_t first;  // array draws
    int32_t count;
    int32_t instances;  // 1 for draws that are not instanced
    bool indexed;
    GLenum indexType;
    int32_t indexOffset;  // bytes into the element buffer
    bool ranged;          // drawRangeElements, with its start and end
    GLuint start;
    GLuint end;
};

// True when GL may run the draw; otherwise the draw is refused with WebGL's error in
// the name of `function` (the method's native function) and must not reach GL. Binds
// the context's own vertex array when none is bound, as every gl draw does.
bool webglDrawAllowed(const WebGlDrawCall &draw, const char *function);
