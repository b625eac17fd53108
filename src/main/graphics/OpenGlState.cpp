#include "graphics/OpenGlState.h"

#include "Logger.h"

namespace {

// A recorded name whose object has been deleted since the capture is put back as 0: GL
// itself drops a binding to 0 when its object is deleted, and binding a deleted name
// is an error. Drawing inside a bracket may well delete what was bound when it began:
// a picture switched to 3D rebuilds its quad, whose old buffer may be the one recorded.
GLuint ifStillAnObject(GLint name, GLboolean isObject) { return isObject ? static_cast<GLuint>(name) : 0; }

DeletedFramebufferFallback deletedFramebufferFallback = nullptr;

// A framebuffer goes back where a deletion outside the bracket would have left it. The
// window (0) is no deleted framebuffer: it comes back as itself.
GLuint framebufferIfStillThere(GLint name) {
    if (name == 0 || glIsFramebuffer(static_cast<GLuint>(name))) {
        return static_cast<GLuint>(name);
    }
    return deletedFramebufferFallback ? deletedFramebufferFallback() : 0;
}

void setEnabled(GLenum capability, GLboolean enabled) {
    if (enabled) {
        glEnable(capability);
    } else {
        glDisable(capability);
    }
}

}  // namespace

void setDeletedFramebufferFallback(DeletedFramebufferFallback fallback) { deletedFramebufferFallback = fallback; }

void OpenGlState::capture() {
    glGetIntegerv(GL_CURRENT_PROGRAM, &currentProgram);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &textureBinding2d);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &activeTexture);
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFramebufferBinding);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebufferBinding);
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &renderbufferBinding);
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBufferBinding);
    glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &elementArrayBufferBinding);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vertexArrayBinding);
    glGetIntegerv(GL_BLEND_SRC, &blendSrc);
    glGetIntegerv(GL_BLEND_DST, &blendDst);
    glGetIntegerv(GL_BLEND_EQUATION_RGB, &blendEquationRgb);
    glGetIntegerv(GL_BLEND_EQUATION_ALPHA, &blendEquationAlpha);
    glGetIntegerv(GL_VIEWPORT, viewport);
    blend = glIsEnabled(GL_BLEND);
    cullFace = glIsEnabled(GL_CULL_FACE);
    depthTest = glIsEnabled(GL_DEPTH_TEST);
    scissorTest = glIsEnabled(GL_SCISSOR_TEST);
    saved = 1;
}

void OpenGlState::restore() const {
    if (saved != 1) {
        LOG_WARNING("State has not been saved yet, can't load");
        return;
    }
    glUseProgram(ifStillAnObject(currentProgram, glIsProgram(currentProgram)));
    glActiveTexture(static_cast<GLenum>(activeTexture));
    glBindTexture(GL_TEXTURE_2D, ifStillAnObject(textureBinding2d, glIsTexture(textureBinding2d)));
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebufferIfStillThere(drawFramebufferBinding));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebufferIfStillThere(readFramebufferBinding));
    glBindRenderbuffer(GL_RENDERBUFFER, ifStillAnObject(renderbufferBinding, glIsRenderbuffer(renderbufferBinding)));
    // The element buffer binding belongs to the vertex array, so the array goes first.
    glBindVertexArray(ifStillAnObject(vertexArrayBinding, glIsVertexArray(vertexArrayBinding)));
    glBindBuffer(GL_ARRAY_BUFFER, ifStillAnObject(arrayBufferBinding, glIsBuffer(arrayBufferBinding)));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER,
                 ifStillAnObject(elementArrayBufferBinding, glIsBuffer(elementArrayBufferBinding)));
    glBlendEquationSeparate(static_cast<GLenum>(blendEquationRgb), static_cast<GLenum>(blendEquationAlpha));
    glBlendFunc(static_cast<GLenum>(blendSrc), static_cast<GLenum>(blendDst));
    setEnabled(GL_BLEND, blend);
    setEnabled(GL_CULL_FACE, cullFace);
    setEnabled(GL_DEPTH_TEST, depthTest);
    setEnabled(GL_SCISSOR_TEST, scissorTest);
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
}

void OpenGlState::print() const {
    if (saved != 1) {
        LOG_WARNING("State has not been saved yet, can't print");
        return;
    }
    LOG_DEBUG("currentProgram: %d", currentProgram);
    LOG_DEBUG("textureBinding2d: %d", textureBinding2d);
    LOG_DEBUG("activeTexture: %d", activeTexture);
    LOG_DEBUG("drawFramebufferBinding: %d", drawFramebufferBinding);
    LOG_DEBUG("readFramebufferBinding: %d", readFramebufferBinding);
    LOG_DEBUG("renderbufferBinding: %d", renderbufferBinding);
    LOG_DEBUG("arrayBufferBinding: %d", arrayBufferBinding);
    LOG_DEBUG("elementArrayBufferBinding: %d", elementArrayBufferBinding);
    LOG_DEBUG("vertexArrayBinding: %d", vertexArrayBinding);
    LOG_DEBUG("blendSrc: %d", blendSrc);
    LOG_DEBUG("blendDst: %d", blendDst);
    LOG_DEBUG("blendEquationRgb: %d", blendEquationRgb);
    LOG_DEBUG("blendEquationAlpha: %d", blendEquationAlpha);
    LOG_DEBUG("viewport: x:%d, y:%d, w:%d, h:%d", viewport[0], viewport[1], viewport[2], viewport[3]);
    LOG_DEBUG("blend: %d", blend);
    LOG_DEBUG("cullFace: %d", cullFace);
    LOG_DEBUG("depthTest: %d", depthTest);
    LOG_DEBUG("scissorTest: %d", scissorTest);
}
