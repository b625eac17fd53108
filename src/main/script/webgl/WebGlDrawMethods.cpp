// Drawing, queries, fence syncs and transform feedback. Draws WebGL 2 refuses (no
// program, indices past the element buffer, attributes read past their buffers, an
// unknown mode) never reach GL; indexed draws take their index offset into the bound
// element buffer, where GL would read it as a client address. Sync handles are
// pointers GL follows, so only those fenceSync made and deleteSync has not yet deleted
// are passed on. Transform feedback objects need GL 4.0 or ARB_transform_feedback2 and
// are refused without it.
#include "script/webgl/WebGlArguments.h"
#include "script/webgl/WebGlBufferRecords.h"
#include "script/webgl/WebGlDrawChecks.h"
#include "script/webgl/WebGlMethods.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// WebGL always takes a point's size from gl_PointSize; core OpenGL only while
// PROGRAM_POINT_SIZE is on. It is on for gl's draws alone: the engine's own points keep
// the fixed size of glPointSize.
class ProgramPointSize {
public:
    ProgramPointSize() { glEnable(GL_PROGRAM_POINT_SIZE); }
    ~ProgramPointSize() { glDisable(GL_PROGRAM_POINT_SIZE); }
    ProgramPointSize(const ProgramPointSize &) = delete;
    ProgramPointSize &operator=(const ProgramPointSize &) = delete;
};

// The longest clientWaitSync waits, in nanoseconds (about 4.3 seconds).
constexpr GLuint64 CLIENT_WAIT_LIMIT = 4294967295u;

// More varyings than any implementation captures: such a list is not read name by name
// (a sparse array may claim 4294967295 of them).
constexpr uint32_t VARYING_LIST_LIMIT = 1024;

// Every draw is checked as WebGL checks it before GL sees it (WebGlDrawChecks.h).
duk_ret_t duk_webgl_drawArrays(duk_context *ctx) {
    const WebGlDrawCall draw =
        WebGlDrawCall::arrays(readWebGlUnsigned(ctx, 0), readWebGlInteger(ctx, 1), readWebGlInteger(ctx, 2), 1);
    if (webglDrawAllowed(draw, __func__)) {
        ProgramPointSize points;
        glDrawArrays(draw.mode, draw.first, draw.count);
    }
    return 0;
}

duk_ret_t duk_webgl_drawArraysInstanced(duk_context *ctx) {
    const WebGlDrawCall draw = WebGlDrawCall::arrays(readWebGlUnsigned(ctx, 0), readWebGlInteger(ctx, 1),
                                                     readWebGlInteger(ctx, 2), readWebGlInteger(ctx, 3));
    if (webglDrawAllowed(draw, __func__)) {
        ProgramPointSize points;
        glDrawArraysInstanced(draw.mode, draw.first, draw.count, draw.instances);
    }
    return 0;
}

// Indexed draws take their index offset into the bound element buffer (a draw allowed
// has one of 32 bits).
const void *indexOffset(const WebGlDrawCall &draw) {
    return reinterpret_cast<const void *>(static_cast<intptr_t>(draw.indexOffset));
}

duk_ret_t duk_webgl_drawElements(duk_context *ctx) {
    const WebGlDrawCall draw = WebGlDrawCall::elements(readWebGlUnsigned(ctx, 0), readWebGlInteger(ctx, 1),
                                                       readWebGlUnsigned(ctx, 2), readWebGlLongLong(ctx, 3), 1);
    if (webglDrawAllowed(draw, __func__)) {
        ProgramPointSize points;
        glDrawElements(draw.mode, draw.count, draw.indexType, indexOffset(draw));
    }
    return 0;
}

// drawRangeElements(mode, start, end, count, type, offset)
duk_ret_t duk_webgl_drawRangeElements(duk_context *ctx) {
    WebGlDrawCall draw = WebGlDrawCall::elements(readWebGlUnsigned(ctx, 0), readWebGlInteger(ctx, 3),
                                                 readWebGlUnsigned(ctx, 4), readWebGlLongLong(ctx, 5), 1);
    draw.ranged = true;
    draw.start = readWebGlUnsigned(ctx, 1);
    draw.end = readWebGlUnsigned(ctx, 2);
    if (webglDrawAllowed(draw, __func__)) {
        ProgramPointSize points;
        glDrawRangeElements(draw.mode, draw.start, draw.end, draw.count, draw.indexType, indexOffset(draw));
    }
    return 0;
}

// drawElementsInstanced(mode, count, type, offset, instanceCount)
duk_ret_t duk_webgl_drawElementsInstanced(duk_context *ctx) {
    const WebGlDrawCall draw =
        WebGlDrawCall::elements(readWebGlUnsigned(ctx, 0), readWebGlInteger(ctx, 1), readWebGlUnsigned(ctx, 2),
                                readWebGlLongLong(ctx, 3), readWebGlInteger(ctx, 4));
    if (webglDrawAllowed(draw, __func__)) {
        ProgramPointSize points;
        glDrawElementsInstanced(draw.mode, draw.count, draw.indexType, indexOffset(draw), draw.instances);
    }
    return 0;
}

// Queries

duk_ret_t duk_webgl_createQuery(duk_context *ctx) {
    return webglCreateObject(ctx, glGenQueries, WebGlObjectKind::Query);
}

duk_ret_t duk_webgl_deleteQuery(duk_context *ctx) {
    return webglDeleteObject(ctx, glDeleteQueries);
}

// getQueryParameter(query, pname): QUERY_RESULT as a number (GL waits for it, as it
// does), QUERY_RESULT_AVAILABLE as a boolean; any other pname undefined.
duk_ret_t duk_webgl_getQueryParameter(duk_context *ctx) {
    const GLuint query = webglGetObjectId(ctx, 0);
    const GLenum pname = readWebGlUnsigned(ctx, 1);
    if (pname != GL_QUERY_RESULT && pname != GL_QUERY_RESULT_AVAILABLE) {
        return 0;
    }
    GLuint value = 0;
    glGetQueryObjectuiv(query, pname, &value);
    if (pname == GL_QUERY_RESULT) {
        duk_push_uint(ctx, value);
    } else {
        duk_push_boolean(ctx, value == GL_TRUE);
    }
    return 1;
}

// Sync objects

// A handle fenceSync did not make (or one already deleted) is refused; no handle at
// all is GL's to judge.
bool readSync(duk_context *ctx, const char *function, GLsync &sync) {
    sync = webglGetSync(ctx, 0);
    if (sync && !webglIsLiveSync(sync)) {
        webglRefuse(function, GL_INVALID_OPERATION, "not a live sync object. pointer:%p", static_cast<void *>(sync));
        return false;
    }
    return true;
}

duk_ret_t duk_webgl_isQuery(duk_context *ctx) {
    return webglIsObject(ctx, glIsQuery);
}

duk_ret_t duk_webgl_fenceSync(duk_context *ctx) {
    GLsync sync = glFenceSync(readWebGlUnsigned(ctx, 0), readWebGlUnsigned(ctx, 1));
    webglAddSync(sync);
    webglPushSync(ctx, sync);
    return 1;
}

duk_ret_t duk_webgl_isSync(duk_context *ctx) {
    // Asking about any value is legitimate: a handle fenceSync did not make is no sync.
    GLsync sync = webglGetSync(ctx, 0);
    duk_push_boolean(ctx, (!sync || webglIsLiveSync(sync)) && glIsSync(sync) == GL_TRUE);
    return 1;
}

duk_ret_t duk_webgl_deleteSync(duk_context *ctx) {
    GLsync sync = nullptr;
    if (readSync(ctx, __func__, sync)) {
        glDeleteSync(sync);
        webglRemoveSync(sync);
    }
    return 0;
}

duk_ret_t duk_webgl_clientWaitSync(duk_context *ctx) {
    GLsync sync = nullptr;
    if (!readSync(ctx, __func__, sync)) {
        duk_push_uint(ctx, GL_WAIT_FAILED);
        return 1;
    }
    // The time-out is read whole. WebGL reads it unsigned, so a negative one is past any
    // wait it allows and refused; a longer one than 4294967295 ns waits that long.
    const int64_t timeout = readWebGlLongLong(ctx, 2);
    if (timeout < 0) {
        webglRefuse(__func__, GL_INVALID_OPERATION, "negative time-out. timeout:%lld", static_cast<long long>(timeout));
        duk_push_uint(ctx, GL_WAIT_FAILED);
        return 1;
    }
    const GLuint64 limited = std::min<GLuint64>(static_cast<GLuint64>(timeout), CLIENT_WAIT_LIMIT);
    duk_push_uint(ctx, glClientWaitSync(sync, readWebGlUnsigned(ctx, 1), limited));
    return 1;
}

duk_ret_t duk_webgl_waitSync(duk_context *ctx) {
    GLsync sync = nullptr;
    if (readSync(ctx, __func__, sync)) {
        // Read whole: -1 is the all-ones value that waits without a time-out, the only one
        // GL takes; any other it refuses (INVALID_VALUE), as WebGL does.
        const GLuint64 timeout = static_cast<GLuint64>(readWebGlLongLong(ctx, 2));
        glWaitSync(sync, readWebGlUnsigned(ctx, 1), timeout);
    }
    return 0;
}

// Transform feedback

bool hasTransformFeedbackObjects(const char *function) {
    static const bool available =
        epoxy_gl_version() >= 40 || epoxy_has_gl_extension("GL_ARB_transform_feedback2");
    if (!available) {
        webglRefuse(function, GL_INVALID_OPERATION, "transform feedback objects are not supported by this OpenGL");
    }
    return available;
}

duk_ret_t duk_webgl_createTransformFeedback(duk_context *ctx) {
    if (!hasTransformFeedbackObjects(__func__)) {
        duk_push_null(ctx);
        return 1;
    }
    return webglCreateObject(ctx, glGenTransformFeedbacks, WebGlObjectKind::TransformFeedback);
}

duk_ret_t duk_webgl_deleteTransformFeedback(duk_context *ctx) {
    return hasTransformFeedbackObjects(__func__) ? webglDeleteObject(ctx, glDeleteTransformFeedbacks) : 0;
}

duk_ret_t duk_webgl_isTransformFeedback(duk_context *ctx) {
    if (!hasTransformFeedbackObjects(__func__)) {
        duk_push_false(ctx);
        return 1;
    }
    return webglIsObject(ctx, glIsTransformFeedback);
}

duk_ret_t duk_webgl_bindTransformFeedback(duk_context *ctx) {
    if (hasTransformFeedbackObjects(__func__)) {
        glBindTransformFeedback(readWebGlUnsigned(ctx, 0), webglGetObjectId(ctx, 1));
    }
    return 0;
}

// transformFeedbackVaryings(program, varyings, bufferMode): the names of an array;
// anything else raises a TypeError, as drawBuffers does. Names that are not strings
// are empty, as everywhere in `gl`.
duk_ret_t duk_webgl_transformFeedbackVaryings(duk_context *ctx) {
    if (!duk_is_array(ctx, 1)) {
        return duk_type_error(ctx, "transformFeedbackVaryings needs an array");
    }
    const uint32_t length = static_cast<uint32_t>(duk_get_length(ctx, 1));
    if (length > VARYING_LIST_LIMIT) {
        webglRefuse(__func__, GL_INVALID_VALUE, "varying list too long. length:%u", length);
        return 0;
    }
    std::vector<std::string> names(length);
    for (uint32_t i = 0; i < length; i++) {
        duk_get_prop_index(ctx, 1, i);
        names[i] = readName(ctx, -1);
        duk_pop(ctx);
    }
    std::vector<const GLchar *> list(length);
    for (uint32_t i = 0; i < length; i++) {
        list[i] = names[i].c_str();
    }
    glTransformFeedbackVaryings(webglGetObjectId(ctx, 0), static_cast<GLsizei>(length), list.data(),
                                readWebGlUnsigned(ctx, 2));
    return 0;
}

duk_ret_t duk_webgl_pauseTransformFeedback(duk_context *) {
    if (hasTransformFeedbackObjects(__func__)) {
        glPauseTransformFeedback();
    }
    return 0;
}

duk_ret_t duk_webgl_resumeTransformFeedback(duk_context *) {
    if (hasTransformFeedbackObjects(__func__)) {
        glResumeTransformFeedback();
    }
    return 0;
}

const ScriptFunctionRow DRAW_ROWS[] = {
    {"drawArrays", duk_webgl_drawArrays, 3},
    {"drawElements", duk_webgl_drawElements, 4},
    {"drawRangeElements", duk_webgl_drawRangeElements, 6},
    {"drawArraysInstanced", duk_webgl_drawArraysInstanced, 4},
    {"drawElementsInstanced", duk_webgl_drawElementsInstanced, 5},
};

const ScriptFunctionRow QUERY_ROWS[] = {
    {"createQuery", duk_webgl_createQuery, 0},
    {"deleteQuery", duk_webgl_deleteQuery, 1},
    {"isQuery", duk_webgl_isQuery, 1},
    WEBGL_METHOD_AS(beginQuery, void(GLenum, WebGlObject), glBeginQuery),
    WEBGL_METHOD(endQuery, glEndQuery),
    {"getQueryParameter", duk_webgl_getQueryParameter, 2},
};

const ScriptFunctionRow SYNC_ROWS[] = {
    {"fenceSync", duk_webgl_fenceSync, 2},
    {"isSync", duk_webgl_isSync, 1},
    {"deleteSync", duk_webgl_deleteSync, 1},
    {"clientWaitSync", duk_webgl_clientWaitSync, 3},
    {"waitSync", duk_webgl_waitSync, 3},
};

const ScriptFunctionRow TRANSFORM_FEEDBACK_ROWS[] = {
    {"createTransformFeedback", duk_webgl_createTransformFeedback, 0},
    {"deleteTransformFeedback", duk_webgl_deleteTransformFeedback, 1},
    {"isTransformFeedback", duk_webgl_isTransformFeedback, 1},
    {"bindTransformFeedback", duk_webgl_bindTransformFeedback, 2},
    // Transform feedback writes buffers behind gl's back.
    WEBGL_METHOD(beginTransformFeedback,
                 [](GLenum mode) {
                     glBeginTransformFeedback(mode);
                     webglBuffersMayHaveChanged();
                 }),
    WEBGL_METHOD(endTransformFeedback,
                 [] {
                     glEndTransformFeedback();
                     webglBuffersMayHaveChanged();
                 }),
    {"pauseTransformFeedback", duk_webgl_pauseTransformFeedback, 0},
    {"resumeTransformFeedback", duk_webgl_resumeTransformFeedback, 0},
    {"transformFeedbackVaryings", duk_webgl_transformFeedbackVaryings, 3},
};

}  // namespace

const WebGlMethodGroup WEBGL_DRAW_METHODS = makeWebGlMethodGroup(DRAW_ROWS);
const WebGlMethodGroup WEBGL_QUERY_METHODS = makeWebGlMethodGroup(QUERY_ROWS);
const WebGlMethodGroup WEBGL_SYNC_METHODS = makeWebGlMethodGroup(SYNC_ROWS);
const WebGlMethodGroup WEBGL_TRANSFORM_FEEDBACK_METHODS = makeWebGlMethodGroup(TRANSFORM_FEEDBACK_ROWS);
