// The objects that stand for null in vertex-array and framebuffer binding; see
// WebGlDefaultTargets.h.
#include "script/webgl/WebGlDefaultTargets.h"

#include "graphics/FboOpenGl.h"

namespace {

GLuint defaultVertexArray = 0;

}  // namespace

void webglBindDefaultVertexArray() {
    // A name from a context that is gone is no vertex array in the current one.
    if (defaultVertexArray == 0 || glIsVertexArray(defaultVertexArray) != GL_TRUE) {
        glGenVertexArrays(1, &defaultVertexArray);
    }
    glBindVertexArray(defaultVertexArray);
}

void webglUseDefaultVertexArrayIfNone() {
    GLint bound = 0;
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &bound);
    if (bound == 0) {
        webglBindDefaultVertexArray();
    }
}

void webglForgetDefaultVertexArray() {
    defaultVertexArray = 0;
}

GLuint webglDemoFramebuffer() {
    return FboOpenGl::getCurrentFramebufferId();
}
