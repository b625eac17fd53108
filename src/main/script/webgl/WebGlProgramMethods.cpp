// Shaders and programs: creation, sources, compiling and linking, parameter queries,
// info logs, attribute and uniform lookups and uniform blocks. Names and sources that
// are not strings reach GL as empty texts, never as null pointers. A program's
// attribute locations are recorded when it links, for the draws' checks.
#include "script/webgl/WebGlArguments.h"
#include "script/webgl/WebGlMethods.h"
#include "script/webgl/WebGlVertexRecords.h"

namespace {

// Longest texts read back, NUL included.
constexpr GLsizei INFO_LOG_BUFFER = 4096;
// Used with a static buffer in getShaderSource; 64 KiB would be a large stack frame.
constexpr GLsizei SOURCE_BUFFER = 65536;
// Sized for names of attributes, uniforms and uniform blocks, held on the stack.
constexpr GLsizei NAME_BUFFER = 1024;

// Pushes the text a GL query wrote into `buffer`, however long GL says it is.
void pushQueriedText(duk_context *ctx, const char *buffer, GLsizei length, GLsizei capacity) {
    // The reported length is clamped to the buffer, leaving out the NUL slot. With capacity 4096
    // and a reported 5000, 4095 bytes are pushed; a negative length pushes "".
    if (length < 0) {
        length = 0;
    }
    if (length >= capacity) {
        length = capacity - 1;
    }
    duk_push_lstring(ctx, buffer, static_cast<duk_size_t>(length));
}

// Shaders and programs are deleted one at a time, as the other kinds' deleters take them.
void deleteShaders(GLsizei, const GLuint *names) {
    // The count is ignored: only the first name is deleted.
    glDeleteShader(names[0]);
}

void deletePrograms(GLsizei, const GLuint *names) {
    glDeleteProgram(names[0]);
}

duk_ret_t duk_webgl_createShader(duk_context *ctx) {
    // The GL name is adopted before its wrapper is pushed, so the object-argument checks of later
    // calls accept it.
    const GLuint shader = glCreateShader(readWebGlUnsigned(ctx, 0));
    webglAdoptObject(WebGlObjectKind::Shader, shader);
    webglPushObject(ctx, shader, WebGlObjectKind::Shader);
    return 1;
}

duk_ret_t duk_webgl_deleteShader(duk_context *ctx) {
    return webglDeleteObject(ctx, deleteShaders);
}

duk_ret_t duk_webgl_isShader(duk_context *ctx) {
    return webglIsObject(ctx, glIsShader);
}

duk_ret_t duk_webgl_shaderSource(duk_context *ctx) {
    // readName turns non-strings into empty text. The null length array makes GL read the source
    // up to its NUL.
    const GLchar *source = readName(ctx, 1);
    glShaderSource(webglGetObjectId(ctx, 0), 1, &source, nullptr);
    return 0;
}

duk_ret_t duk_webgl_getShaderSource(duk_context *ctx) {
    // Main thread only, so one buffer serves every call without a large stack frame.
    static GLchar source[SOURCE_BUFFER];
    GLsizei length = 0;
    // The whole buffer size is passed, so GL truncates longer sources and pushQueriedText clamps
    // the length it reports.
    glGetShaderSource(webglGetObjectId(ctx, 0), SOURCE_BUFFER, &length, source);
    pushQueriedText(ctx, source, length, SOURCE_BUFFER);
    return 1;
}

duk_ret_t duk_webgl_getShaderParameter(duk_context *ctx) {
    const GLuint shader = webglGetObjectId(ctx, 0);
    const GLenum pname = readWebGlUnsigned(ctx, 1);
    GLint value = 0;
    // The type comes back as an unsigned enum and the statuses as booleans that are true only for
    // 1. Any other pname answers undefined without a GL query.
    switch (pname) {
    case GL_SHADER_TYPE:
        glGetShaderiv(shader, pname, &value);
        duk_push_uint(ctx, static_cast<GLuint>(value));
        return 1;
    case GL_DELETE_STATUS:
    case GL_COMPILE_STATUS:
        glGetShaderiv(shader, pname, &value);
        duk_push_boolean(ctx, value == 1);
        return 1;
    default:
        return 0;
    }
}

// Shader and program info logs: the object at argument 0, read through the given query.
duk_ret_t pushInfoLog(duk_context *ctx, void (*query)(GLuint, GLsizei, GLsizei *, GLchar *)) {
    GLchar log[INFO_LOG_BUFFER];
    GLsizei length = 0;
    // The log is read into a stack buffer of INFO_LOG_BUFFER bytes, so longer logs are truncated.
    query(webglGetObjectId(ctx, 0), INFO_LOG_BUFFER, &length, log);
    pushQueriedText(ctx, log, length, INFO_LOG_BUFFER);
    return 1;
}

duk_ret_t duk_webgl_getShaderInfoLog(duk_context *ctx) {
    return pushInfoLog(ctx, glGetShaderInfoLog);
}

duk_ret_t duk_webgl_createProgram(duk_context *ctx) {
    const GLuint program = glCreateProgram();
    webglAdoptObject(WebGlObjectKind::Program, program);
    webglPushObject(ctx, program, WebGlObjectKind::Program);
    return 1;
}

duk_ret_t duk_webgl_deleteProgram(duk_context *ctx) {
    // The name is read before deletion so webglForgetProgram can drop that program's records
    // afterwards. The native returns undefined whatever webglDeleteObject returned.
    const GLuint program = webglGetObjectId(ctx, 0);
    webglDeleteObject(ctx, deletePrograms);
    webglForgetProgram(program);
    return 0;
}

// A linked program's attribute locations are recorded for the draws' checks.
duk_ret_t duk_webgl_linkProgram(duk_context *ctx) {
    const GLuint program = webglGetObjectId(ctx, 0);
    // The locations are recorded only when webglGlAccepts returns true for the link call.
    if (webglGlAccepts([&] { glLinkProgram(program); })) {
        webglRecordProgram(program);
    }
    return 0;
}

duk_ret_t duk_webgl_isProgram(duk_context *ctx) {
    return webglIsObject(ctx, glIsProgram);
}

duk_ret_t duk_webgl_getProgramParameter(duk_context *ctx) {
    const GLuint program = webglGetObjectId(ctx, 0);
    const GLenum pname = readWebGlUnsigned(ctx, 1);
    GLint value = 0;
    // Counts are pushed as signed numbers, the statuses as booleans true only for 1, and the
    // buffer mode as an unsigned enum. Other pnames give undefined and query nothing.
    switch (pname) {
    case GL_ACTIVE_UNIFORM_BLOCKS:
    case GL_ATTACHED_SHADERS:
    case GL_ACTIVE_UNIFORMS:
    case GL_ACTIVE_ATTRIBUTES:
    case GL_TRANSFORM_FEEDBACK_VARYINGS:
        glGetProgramiv(program, pname, &value);
        duk_push_int(ctx, value);
        return 1;
    case GL_DELETE_STATUS:
    case GL_LINK_STATUS:
    case GL_VALIDATE_STATUS:
        glGetProgramiv(program, pname, &value);
        duk_push_boolean(ctx, value == 1);
        return 1;
    case GL_TRANSFORM_FEEDBACK_BUFFER_MODE:
        glGetProgramiv(program, pname, &value);
        duk_push_uint(ctx, static_cast<GLuint>(value));
        return 1;
    default:
        return 0;
    }
}

duk_ret_t duk_webgl_getProgramInfoLog(duk_context *ctx) {
    return pushInfoLog(ctx, glGetProgramInfoLog);
}

using GlGetActiveFunction = void(GLAPIENTRYP)(GLuint, GLuint, GLsizei, GLsizei *, GLint *, GLenum *, GLchar *);

duk_ret_t pushActiveInfo(duk_context *ctx, GlGetActiveFunction query) {
    GLchar name[NAME_BUFFER];
    // Pre-terminated so that, if GL writes nothing, the pushed name is empty.
    name[0] = '\0';
    GLsizei length = 0;
    GLint size = 0;
    GLenum type = 0;
    query(webglGetObjectId(ctx, 0), readWebGlUnsigned(ctx, 1), NAME_BUFFER, &length, &size, &type, name);
    // An out-of-range length, such as 0, negative or 1024 with NAME_BUFFER 1024, empties the name
    // instead of truncating it. Unlike pushQueriedText, it does not clamp.
    name[length > 0 && length < NAME_BUFFER ? length : 0] = '\0';
    webglPushActiveInfo(ctx, name, type, size);
    return 1;
}

duk_ret_t duk_webgl_getActiveAttrib(duk_context *ctx) {
    return pushActiveInfo(ctx, glGetActiveAttrib);
}

duk_ret_t duk_webgl_getActiveUniform(duk_context *ctx) {
    return pushActiveInfo(ctx, glGetActiveUniform);
}

duk_ret_t duk_webgl_getActiveUniformBlockName(duk_context *ctx) {
    GLchar name[NAME_BUFFER];
    GLsizei length = 0;
    // Unlike pushActiveInfo, this clamps a reported length to NAME_BUFFER - 1 instead of emptying
    // the name.
    glGetActiveUniformBlockName(webglGetObjectId(ctx, 0), readWebGlUnsigned(ctx, 1), NAME_BUFFER, &length, name);
    pushQueriedText(ctx, name, length, NAME_BUFFER);
    return 1;
}

// WEBGL_METHOD_AS rows state the script-side types: WebGlObject arguments are turned into GL
// names, and WebGlName arguments become texts. The object arguments listed in
// WebGlObjectArguments.cpp are checked before any of these runs.
const ScriptFunctionRow ROWS[] = {
    {"createShader", duk_webgl_createShader, 1},
    {"deleteShader", duk_webgl_deleteShader, 1},
    {"isShader", duk_webgl_isShader, 1},
    {"shaderSource", duk_webgl_shaderSource, 2},
    {"getShaderSource", duk_webgl_getShaderSource, 1},
    WEBGL_METHOD_AS(compileShader, void(WebGlObject), glCompileShader),
    {"getShaderParameter", duk_webgl_getShaderParameter, 2},
    {"getShaderInfoLog", duk_webgl_getShaderInfoLog, 1},
    {"createProgram", duk_webgl_createProgram, 0},
    {"deleteProgram", duk_webgl_deleteProgram, 1},
    {"isProgram", duk_webgl_isProgram, 1},
    WEBGL_METHOD_AS(attachShader, void(WebGlObject, WebGlObject), glAttachShader),
    WEBGL_METHOD_AS(detachShader, void(WebGlObject, WebGlObject), glDetachShader),
    {"linkProgram", duk_webgl_linkProgram, 1},
    WEBGL_METHOD_AS(validateProgram, void(WebGlObject), glValidateProgram),
    WEBGL_METHOD_AS(useProgram, void(WebGlObject), glUseProgram),
    {"getProgramParameter", duk_webgl_getProgramParameter, 2},
    {"getProgramInfoLog", duk_webgl_getProgramInfoLog, 1},
    WEBGL_METHOD_AS(bindAttribLocation, void(WebGlObject, GLuint, WebGlName), glBindAttribLocation),
    WEBGL_METHOD_AS(getAttribLocation, GLint(WebGlObject, WebGlName), glGetAttribLocation),
    WEBGL_METHOD_AS(getFragDataLocation, GLint(WebGlObject, WebGlName), glGetFragDataLocation),
    WEBGL_METHOD_AS(getUniformLocation, WebGlLocation(WebGlObject, WebGlName), glGetUniformLocation),
    {"getActiveAttrib", duk_webgl_getActiveAttrib, 2},
    {"getActiveUniform", duk_webgl_getActiveUniform, 2},
    WEBGL_METHOD_AS(getUniformBlockIndex, GLuint(WebGlObject, WebGlName), glGetUniformBlockIndex),
    {"getActiveUniformBlockName", duk_webgl_getActiveUniformBlockName, 2},
    WEBGL_METHOD_AS(uniformBlockBinding, void(WebGlObject, GLuint, GLuint), glUniformBlockBinding),
};

}  // namespace

// needsContext keeps its default of true.
const WebGlMethodGroup WEBGL_PROGRAM_METHODS = makeWebGlMethodGroup(ROWS);
