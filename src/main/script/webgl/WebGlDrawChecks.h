// The draws WebGL 2 refuses, found before GL sees them from what gl records of its
// buffers, vertex arrays and programs: no program in use, an unknown mode or index
// type, negative counts, indices past the element buffer, and an enabled attribute the
// program reads whose buffer ends before the vertices (or instances) the draw reaches.
// GL would draw such a call for minutes, read outside the buffer or end the program.
// Per draw it asks GL only which program, vertex array and element buffer are bound,
// which the engine's own drawing (and its GL state stack) changes between script calls;
// the element buffer's record is the one its vertex array keeps, so a buffer deleted
// while a vertex array holds it goes on drawing, as GL and WebGL let it.
#pragma once

#include <epoxy/gl.h>

#include <cstdint>

struct WebGlDrawCall {
    GLenum mode = 0;
    int32_t first = 0;  // array draws
    int32_t count = 0;
    int32_t instances = 1;  // 1 for draws that are not instanced
    bool indexed = false;
    GLenum indexType = 0;
    int64_t indexOffset = 0;  // bytes into the element buffer, read whole
    bool ranged = false;      // drawRangeElements, with its start and end
    GLuint start = 0;
    GLuint end = 0;

    static WebGlDrawCall arrays(GLenum mode, int32_t first, int32_t count, int32_t instances) {
        WebGlDrawCall draw;
        draw.mode = mode;
        draw.first = first;
        draw.count = count;
        draw.instances = instances;
        return draw;
    }
    static WebGlDrawCall elements(GLenum mode, int32_t count, GLenum type, int64_t offset, int32_t instances) {
        WebGlDrawCall draw = arrays(mode, 0, count, instances);
        draw.indexed = true;
        draw.indexType = type;
        draw.indexOffset = offset;
        return draw;
    }
};

// True when GL may run the draw; otherwise the draw is refused with WebGL's error in
// the name of `function` (the method's native function) and must not reach GL. Binds
// the context's own vertex array when none is bound, as every gl draw does.
bool webglDrawAllowed(const WebGlDrawCall &draw, const char *function);
