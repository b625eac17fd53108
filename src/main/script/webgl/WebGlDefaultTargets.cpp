// The objects that stand for null in vertex-array and framebuffer binding; see
// WebGlDefaultTargets.h.
#include "script/webgl/WebGlDefaultTargets.h"

#include "graphics/FboOpenGl.h"
#include "script/webgl/WebGlArguments.h"
#include "script/webgl/WebGlVertexRecords.h"

namespace {

// 0 means no vertex array has been made for this heap yet.
GLuint defaultVertexArray = 0;

}  // namespace

GLuint webglBindDefaultVertexArray() {
    // A name from a context that is gone is no vertex array in the current one.
    if (defaultVertexArray == 0 || glIsVertexArray(defaultVertexArray) != GL_TRUE) {
        // The new name is recorded with webglAdoptVertexArray, so later draws find a record for
        // it.
        glGenVertexArrays(1, &defaultVertexArray);
        webglAdoptVertexArray(defaultVertexArray);
    }
    glBindVertexArray(defaultVertexArray);
    return defaultVertexArray;
}

GLuint webglUseDefaultVertexArrayIfNone() {
    GLint bound = 0;
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &bound);
    // A nonzero binding is returned as it is, leaving the script's vertex array bound.
    return bound != 0 ? static_cast<GLuint>(bound) : webglBindDefaultVertexArray();
}

void webglForgetDefaultVertexArray() {
    // Only the name is reset; the GL object is not deleted here.
    defaultVertexArray = 0;
}

GLuint webglDemoFramebuffer() {
    return FboOpenGl::getCurrentFramebufferId();
}

namespace {

// Keys in the heap's stash, which scripts cannot reach.
const char *boundFramebufferKey(GLenum binding) {
    // The draw and read bindings use separate keys, so binding one target leaves the other's
    // wrapper in place.
    return binding == GL_READ_FRAMEBUFFER_BINDING ? DUK_HIDDEN_SYMBOL("webglReadFramebuffer")
                                                  : DUK_HIDDEN_SYMBOL("webglDrawFramebuffer");
}

void rememberFramebuffer(duk_context *ctx, GLenum binding, duk_idx_t index) {
    duk_push_global_stash(ctx);
    duk_dup(ctx, index);
    duk_put_prop_string(ctx, -2, boundFramebufferKey(binding));
    duk_pop(ctx);
}

}  // namespace

void webglRememberBoundFramebuffer(duk_context *ctx, GLenum target, duk_idx_t index) {
    // Normalized first, because pushing the stash would shift a negative index.
    index = duk_normalize_index(ctx, index);
    // GL_FRAMEBUFFER sets both the draw and read entries.
    if (target == GL_FRAMEBUFFER || target == GL_DRAW_FRAMEBUFFER) {
        rememberFramebuffer(ctx, GL_DRAW_FRAMEBUFFER_BINDING, index);
    }
    if (target == GL_FRAMEBUFFER || target == GL_READ_FRAMEBUFFER) {
        rememberFramebuffer(ctx, GL_READ_FRAMEBUFFER_BINDING, index);
    }
}

void webglPushBoundFramebuffer(duk_context *ctx, GLenum binding) {
    GLint bound = 0;
    glGetIntegerv(binding, &bound);
    const GLuint framebuffer = static_cast<GLuint>(bound);
    if (framebuffer == 0 || framebuffer == webglDemoFramebuffer()) {
        duk_push_null(ctx);
        return;
    }
    duk_push_global_stash(ctx);
    duk_get_prop_string(ctx, -1, boundFramebufferKey(binding));
    // Removes the stash, leaving only the stored value on top.
    duk_remove(ctx, -2);
    // The stored wrapper is reused only while its id still matches GL's binding; otherwise it is
    // popped and a new wrapper of the bound name is pushed.
    if (duk_is_object(ctx, -1) && webglGetObjectId(ctx, -1) == framebuffer) {
        return;
    }
    duk_pop(ctx);
    webglPushObject(ctx, framebuffer, WebGlObjectKind::Framebuffer);
}
