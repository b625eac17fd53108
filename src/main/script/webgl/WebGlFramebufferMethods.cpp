// Framebuffers, renderbuffers, draw-buffer selection, clearing single buffers and
// reading pixels back. Null names the framebuffer the demo draws into, not the
// window. readPixels writes into the script's bytes only when they hold the whole
// rectangle under the pack storage, and a typed array only when its elements are of
// the pixel type; clearBuffer*v reads the values (typed or plain arrays) only when
// they are all there from the element offset on.
#include "script/webgl/WebGlArguments.h"
#include "script/webgl/WebGlBufferRecords.h"
#include "script/webgl/WebGlDefaultTargets.h"
#include "script/webgl/WebGlImageSource.h"
#include "script/webgl/WebGlMethods.h"
#include "script/webgl/WebGlPixelSource.h"
#include "script/webgl/WebGlValueLists.h"

#include <new>
#include <vector>

namespace {

// More draw buffers than any implementation has: such a list is not read element by
// element (a sparse array may claim 4294967295 of them).
constexpr uint32_t DRAW_BUFFER_LIST_LIMIT = 1024;

duk_ret_t duk_webgl_createFramebuffer(duk_context *ctx) {
    return webglCreateObject(ctx, glGenFramebuffers, WebGlObjectKind::Framebuffer);
}

// GL falls back to the window when a bound framebuffer is deleted; the script falls
// back to where null points.
duk_ret_t duk_webgl_deleteFramebuffer(duk_context *ctx) {
    const GLuint framebuffer = webglGetObjectId(ctx, 0);
    GLint draw = 0;
    GLint read = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
    webglDeleteObject(ctx, glDeleteFramebuffers);
    if (framebuffer != 0 && static_cast<GLuint>(draw) == framebuffer) {
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, webglDemoFramebuffer());
    }
    if (framebuffer != 0 && static_cast<GLuint>(read) == framebuffer) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, webglDemoFramebuffer());
    }
    return 0;
}

duk_ret_t duk_webgl_isFramebuffer(duk_context *ctx) {
    return webglIsObject(ctx, glIsFramebuffer);
}

duk_ret_t duk_webgl_bindFramebuffer(duk_context *ctx) {
    const GLenum target = readWebGlUnsigned(ctx, 0);
    const GLuint framebuffer = webglGetObjectId(ctx, 1);
    glBindFramebuffer(target, framebuffer != 0 ? framebuffer : webglDemoFramebuffer());
    webglRememberBoundFramebuffer(ctx, target, 1);
    return 0;
}

duk_ret_t duk_webgl_drawBuffers(duk_context *ctx) {
    if (!duk_is_array(ctx, 0)) {
        return duk_type_error(ctx, "drawBuffers needs an array");
    }
    duk_get_prop_literal(ctx, 0, "length");
    const uint32_t length = static_cast<uint32_t>(duk_to_uint(ctx, -1));
    duk_pop(ctx);
    if (length > DRAW_BUFFER_LIST_LIMIT) {
        webglRefuse(__func__, GL_INVALID_VALUE, "draw buffer list too long. length:%u", length);
        return 0;
    }
    std::vector<GLenum> list;
    try {
        list.resize(length);
    } catch (const std::bad_alloc &) {
        webglRefuse(__func__, GL_OUT_OF_MEMORY, "no memory for the draw buffer list. length:%u", length);
        return 0;
    }
    for (uint32_t i = 0; i < length; i++) {
        duk_get_prop_index(ctx, 0, i);
        list[i] = static_cast<GLenum>(duk_to_uint32(ctx, -1));
        duk_pop(ctx);
    }
    glDrawBuffers(static_cast<GLsizei>(length), list.data());
    return 0;
}

// clearBuffer*v(buffer, drawbuffer, values[, srcOffset]): the offset counts elements;
// GL reads four values for a colour buffer and one for depth or stencil.
bool readClearValues(duk_context *ctx, WebGlValueType type, const char *function, WebGlValues &values) {
    const int64_t offset = readWebGlInteger(ctx, 3);
    const uint32_t count = readWebGlUnsigned(ctx, 0) == GL_COLOR ? 4u : 1u;
    if (!webglReadValues(ctx, 2, type, offset, 0, function, values)) {
        return false;
    }
    if (values.count < count) {
        webglRefuse(function, GL_INVALID_VALUE, "the values need %u elements after the offset. offset:%lld, values:%zu",
                    count, static_cast<long long>(offset), values.count);
        return false;
    }
    return true;
}

duk_ret_t duk_webgl_clearBufferfv(duk_context *ctx) {
    WebGlValues values;
    if (readClearValues(ctx, WebGlValueType::Float, __func__, values)) {
        glClearBufferfv(readWebGlUnsigned(ctx, 0), readWebGlInteger(ctx, 1), static_cast<const GLfloat *>(values.data));
    }
    return 0;
}

duk_ret_t duk_webgl_clearBufferiv(duk_context *ctx) {
    WebGlValues values;
    if (readClearValues(ctx, WebGlValueType::Int, __func__, values)) {
        glClearBufferiv(readWebGlUnsigned(ctx, 0), readWebGlInteger(ctx, 1), static_cast<const GLint *>(values.data));
    }
    return 0;
}

duk_ret_t duk_webgl_clearBufferuiv(duk_context *ctx) {
    WebGlValues values;
    if (readClearValues(ctx, WebGlValueType::Unsigned, __func__, values)) {
        glClearBufferuiv(readWebGlUnsigned(ctx, 0), readWebGlInteger(ctx, 1), static_cast<const GLuint *>(values.data));
    }
    return 0;
}

// readPixels(x, y, width, height, format, type, dstData[, dstOffset]) or
// readPixels(x, y, width, height, format, type, offset), the offset into the bound
// pixel-pack buffer
duk_ret_t duk_webgl_readPixels(duk_context *ctx) {
    const duk_idx_t offsetIndex = duk_get_top(ctx) > 7 ? 7 : NO_PIXEL_OFFSET;
    const PixelRegion region{readWebGlUnsigned(ctx, 4), readWebGlUnsigned(ctx, 5), readWebGlInteger(ctx, 2),
                             readWebGlInteger(ctx, 3), 1};
    void *pixels = nullptr;
    if (duk_is_number(ctx, 6)) {
        if (!resolvePackBufferOffset(ctx, 6, __func__, pixels)) {
            return 0;
        }
    } else if (!webglPixelArrayFitsType(ctx, 6, region.type, __func__) ||
               !resolvePixelPointer(PixelTransfer::Pack, region, readBytes(ctx, 6), ctx, offsetIndex, false, __func__,
                                    pixels)) {
        return 0;
    }
    glReadPixels(readWebGlInteger(ctx, 0), readWebGlInteger(ctx, 1), region.width, region.height, region.format, region.type,
                 pixels);
    if (webglBoundBuffer(GL_PIXEL_PACK_BUFFER_BINDING) != 0) {
        webglBuffersMayHaveChanged();
    }
    return 0;
}

duk_ret_t duk_webgl_createRenderbuffer(duk_context *ctx) {
    return webglCreateObject(ctx, glGenRenderbuffers, WebGlObjectKind::Renderbuffer);
}

duk_ret_t duk_webgl_deleteRenderbuffer(duk_context *ctx) {
    return webglDeleteObject(ctx, glDeleteRenderbuffers);
}

duk_ret_t duk_webgl_isRenderbuffer(duk_context *ctx) {
    return webglIsObject(ctx, glIsRenderbuffer);
}

const ScriptFunctionRow ROWS[] = {
    {"createFramebuffer", duk_webgl_createFramebuffer, 0},
    {"deleteFramebuffer", duk_webgl_deleteFramebuffer, 1},
    {"isFramebuffer", duk_webgl_isFramebuffer, 1},
    {"bindFramebuffer", duk_webgl_bindFramebuffer, 2},
    WEBGL_METHOD(checkFramebufferStatus, glCheckFramebufferStatus),
    WEBGL_METHOD_AS(framebufferTexture2D, void(GLenum, GLenum, GLenum, WebGlObject, GLint), glFramebufferTexture2D),
    WEBGL_METHOD_AS(framebufferTextureLayer, void(GLenum, GLenum, WebGlObject, GLint, GLint),
                    glFramebufferTextureLayer),
    WEBGL_METHOD_AS(framebufferRenderbuffer, void(GLenum, GLenum, GLenum, WebGlObject), glFramebufferRenderbuffer),
    WEBGL_METHOD(blitFramebuffer, glBlitFramebuffer),
    {"drawBuffers", duk_webgl_drawBuffers, 1},
    {"clearBufferfv", duk_webgl_clearBufferfv, DUK_VARARGS},
    {"clearBufferiv", duk_webgl_clearBufferiv, DUK_VARARGS},
    {"clearBufferuiv", duk_webgl_clearBufferuiv, DUK_VARARGS},
    WEBGL_METHOD(clearBufferfi, glClearBufferfi),
    {"readPixels", duk_webgl_readPixels, DUK_VARARGS},
    {"createRenderbuffer", duk_webgl_createRenderbuffer, 0},
    {"deleteRenderbuffer", duk_webgl_deleteRenderbuffer, 1},
    {"isRenderbuffer", duk_webgl_isRenderbuffer, 1},
    WEBGL_METHOD_AS(bindRenderbuffer, void(GLenum, WebGlObject), glBindRenderbuffer),
    WEBGL_METHOD(renderbufferStorage, glRenderbufferStorage),
    WEBGL_METHOD(renderbufferStorageMultisample, glRenderbufferStorageMultisample),
};

}  // namespace

const WebGlMethodGroup WEBGL_FRAMEBUFFER_METHODS = makeWebGlMethodGroup(ROWS);
