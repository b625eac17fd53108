// A window listing a shader program's active uniforms with their current values.
#pragma once

#include <epoxy/gl.h>

#include <string>

// The name shown for a uniform's OpenGL type and how many values it shows (0 for the
// matrices, shown by label only); null for types the viewer skips.
struct UniformTypeView {
    GLenum type;
    const char *name;
    int values;
    const char *format;
};
const UniformTypeView *findUniformTypeView(GLenum type);

void drawUniformViewer(const std::string &programName, bool *open);
