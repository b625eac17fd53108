// How WebGL2RenderingContext methods read and return values: the small wrapper
// objects for GL object names, uniform locations and sync objects, image data, the
// number of bytes a pixel transfer touches, and the live fence syncs. Builds on the
// shared argument readers (script/bindings/ScriptArguments.h).
#pragma once

#include "script/bindings/ScriptArguments.h"
#include "script/bindings/ScriptCall.h"

#include <duktape.h>
#include <epoxy/gl.h>

#include <cstdint>

// The kinds of GL object a script creates through `gl`. GL has one namespace for
// shaders and programs and reuses deleted names, so an object is known by its kind and
// name together, and each creation is told apart from an earlier one of the same name.
enum class WebGlObjectKind : uint8_t {
    Buffer,
    Texture,
    Query,
    VertexArray,
    Framebuffer,
    Renderbuffer,
    Sampler,
    TransformFeedback,
    Shader,
    Program,
};

// Wrappers made here have a read-only "_id" and are remembered until collected, so
// reading them back needs no property lookup; see WebGlArguments.cpp.
// Pushes {_id: name}, or null for the name 0. The wrapper stands for the object only
// while the object is one `gl` created and has not deleted (webglAdoptObject).
void webglPushObject(duk_context *ctx, GLuint name, WebGlObjectKind kind);
// Records `name` as an object of `kind` that `gl` has just created.
void webglAdoptObject(WebGlObjectKind kind, GLuint name);
// True for an argument that names no object (null, undefined, any non-object, read as
// 0), a wrapper `gl` made for a live object of `kind`, or, unless the call `destroys`,
// a wrapper the script built or one of an object `gl` did not create (named by its id
// alone). A deleted wrapper, or one of another kind, names nothing: the engine's own
// programs, textures and framebuffers share the namespace and must outlive scripts.
// The exception is a shader deleted while attached to a program: GL keeps it until it
// is detached, and so does its wrapper.
bool webglIsLiveObjectArgument(duk_context *ctx, duk_idx_t index, WebGlObjectKind kind, bool destroys);
// A readable name of `kind` for log entries ("program", "texture" ...).
const char *webglObjectKindName(WebGlObjectKind kind);
// Pushes {_id: location}, or null for a negative location.
void webglPushLocation(duk_context *ctx, GLint location);
// Forgets every remembered wrapper: a new heap has none of them.
void webglForgetWrappers();
// Pushes {_ptr: handle}, or null for no handle.
void webglPushSync(duk_context *ctx, GLsync sync);
// Pushes {name, type, size}, or undefined for an empty name.
void webglPushActiveInfo(duk_context *ctx, const char *name, GLenum type, GLint size);

// "_id" of an object through ToNumber, clamped to 0..4294967295 (NaN 0); 0 for non-objects.
GLuint webglGetObjectId(duk_context *ctx, duk_idx_t index);
// "_id" of an object through ToNumber, clamped to the signed range; -1 for non-objects.
GLint webglGetLocationId(duk_context *ctx, duk_idx_t index);
// "_ptr" of an object as a pointer value; null otherwise.
GLsync webglGetSync(duk_context *ctx, duk_idx_t index);

// A number in single precision (non-numbers NaN).
inline GLfloat readFloat(duk_context *ctx, duk_idx_t index) {
    return static_cast<GLfloat>(readNumber(ctx, index));
}

// The text of a string, or "" for any other value: GL must never be handed a null name.
const char *readName(duk_context *ctx, duk_idx_t index);

// Image data: the bytes of buffer data, else of the "data" property of an object that
// holds buffer data; otherwise no bytes.
ScriptBytes webglGetBufferData(duk_context *ctx, duk_idx_t index);

enum class PixelTransfer {
    Pack,      // readPixels into client memory
    Unpack2d,  // 2D uploads: image height and skipped images do not apply
    Unpack3d,
};

// The bytes a pixel transfer of width x height x depth pixels of `format` and `type`
// reaches from its start under the current pixel storage (alignment, row length, image
// height, skipped pixels, rows and images). False for a format or type that GL does
// not transfer, or a size beyond 64 bits.
bool webglPixelTransferBytes(PixelTransfer transfer, GLenum format, GLenum type, GLsizei width, GLsizei height,
                             GLsizei depth, uint64_t &bytes);
// One integer of GL state (glGetIntegerv).
GLint webglGetInteger(GLenum name);
// The name of the buffer bound to `binding` (GL_PIXEL_PACK_BUFFER_BINDING and the like).
GLuint webglBoundBuffer(GLenum binding);

// Fence syncs made by fenceSync and not yet deleted. A sync handle is a raw pointer
// that GL follows, so only these are handed to GL.
void webglAddSync(GLsync sync);
void webglRemoveSync(GLsync sync);
bool webglIsLiveSync(GLsync sync);

// Refuses a call as WebGL 2 does: logs it at WARNING in the name of `function` (the
// method's native function) and records `error`, the code WebGL gives such a call
// (INVALID_VALUE for a negative value, data too short or an offset or region outside
// it, INVALID_ENUM for an unknown name, INVALID_OPERATION for a call the state does not
// allow).
void webglRefuse(const char *function, GLenum error, const char *format, ...) __attribute__((format(printf, 3, 4)));

// The create, delete and is methods of every object kind, with the kind's GL generator,
// deleter or test (glGenBuffers, glDeleteBuffers, glIsBuffer ...).
using GlGenerateFunction = void(GLAPIENTRYP)(GLsizei, GLuint *);
using GlDeleteFunction = void(GLAPIENTRYP)(GLsizei, const GLuint *);
using GlIsFunction = GLboolean(GLAPIENTRYP)(GLuint);
duk_ret_t webglCreateObject(duk_context *ctx, GlGenerateFunction generate, WebGlObjectKind kind);
// Deletes the object of argument 0, which the method dispatch has checked, and forgets it.
duk_ret_t webglDeleteObject(duk_context *ctx, GlDeleteFunction remove);
duk_ret_t webglIsObject(duk_context *ctx, GlIsFunction test);

// A signed integer argument (GLint, GLsizei, a count, an offset) read as WebGL reads it:
// a number modulo 2^32 (WebIDL's `long`), so Infinity and NaN are 0 and 2^31 is -2^31,
// which GL then refuses as a negative size, where clamping would draw 2^31 - 1
// vertices. Anything but a number is 0.
int32_t readWebGlInteger(duk_context *ctx, duk_idx_t index);
// An enumeration, bit field or unsigned integer argument (GLenum, GLbitfield, GLuint)
// read as WebGL reads it: a number modulo 2^32 (WebIDL's `unsigned long`), so -1 is
// 4294967295, an index WebGL refuses or a mask of every bit, where clamping would read
// 0 (attribute 0, an empty mask). Infinity, NaN and anything but a number are 0.
uint32_t readWebGlUnsigned(duk_context *ctx, duk_idx_t index);

// A 64-bit integer argument (GLintptr, GLsizeiptr and GLint64: the byte offsets and sizes
// of buffers, attribute pointers, indexed draws and pixel buffers, and the sync time-outs)
// read as WebIDL reads `long long`: the number's integer part, whole up to 2^53 (and
// modulo 2^64 beyond), so 2^32 stays 2^32 where the 32-bit reading made it 0 and wrote at
// the buffer's start. Infinity, NaN and anything but a number are 0.
int64_t readWebGlLongLong(duk_context *ctx, duk_idx_t index);

// The largest byte offset or size WebGL takes: its buffers and the offsets into them are
// 32-bit (Chromium refuses anything larger before GL sees it).
constexpr int64_t WEBGL_LARGEST_BYTE_COUNT = 2147483647;
// True for a byte offset or size from 0 to WEBGL_LARGEST_BYTE_COUNT; otherwise refuses
// the call with INVALID_VALUE in the name of `function`, as WebGL does, the warning
// naming the value `what` ("size", "destination offset") and `label` before its number.
bool webglByteCountFits(int64_t value, const char *what, const char *label, const char *function);

// Records the error a refused call gives in WebGL 2: getError answers the recorded
// errors, oldest first, before GL's own flag, as WebGL keeps one flag per error.
void webglRecordError(GLenum error);
// The oldest recorded error, then GL's: what getError answers.
GLenum webglGetError();
// Forgets the recorded errors (a new script heap starts without any).
void webglForgetErrors();
// Moves GL's error flag to the recorded errors and returns what it held.
GLenum webglKeepGlError();
// Runs `call` (GL calls whose success decides what gl records about them) and tells
// whether GL accepted it. GL's flag is moved to the recorded errors before the call and
// after it, so the error read is the call's own and getError still answers every one.
template <class Call> bool webglGlAccepts(Call call) {
    webglKeepGlError();
    call();
    return webglKeepGlError() == GL_NO_ERROR;
}

// Argument and result kinds of the one-line method rows (see ScriptCall.h). GLint and
// GLsizei read as WebGL's signed integers, GLenum, GLuint and GLbitfield as its unsigned
// ones (both modulo 2^32), GLfloat and GLdouble as numbers; GLboolean and the kinds
// below are WebGL's own.

// A GL object named by a wrapper's "_id"; a created object is handed back as a wrapper.
struct WebGlObject {
    GLuint name;
    operator GLuint() const { return name; }
};
// A uniform location named by a wrapper's "_id"; -1 for none.
struct WebGlLocation {
    GLint id;
    operator GLint() const { return id; }
};
// A name or source text, "" for anything but a string.
struct WebGlName {
    const GLchar *text;
    operator const GLchar *() const { return text; }
};

// Booleans count only when they are the boolean true.
template <> struct ScriptArgument<GLboolean> {
    static GLboolean read(duk_context *ctx, duk_idx_t index, const char *) {
        return readBoolean(ctx, index) ? GL_TRUE : GL_FALSE;
    }
};
template <> struct ScriptResult<GLboolean> {
    static void push(duk_context *ctx, GLboolean value) { duk_push_boolean(ctx, value == GL_TRUE); }
};
// Byte offsets and sizes (GLintptr, GLsizeiptr) read whole, as WebIDL reads `long long`.
static_assert(std::is_same_v<GLintptr, GLsizeiptr>, "one reader serves both byte offsets and sizes");
template <> struct ScriptArgument<GLintptr> {
    static GLintptr read(duk_context *ctx, duk_idx_t index, const char *) { return readWebGlLongLong(ctx, index); }
};
// GLint and GLsizei of a method row, read as WebGL reads them (readWebGlInteger).
struct WebGlInteger {
    GLint value;
    operator GLint() const { return value; }
};
template <> struct ScriptArgument<WebGlInteger> {
    static WebGlInteger read(duk_context *ctx, duk_idx_t index, const char *) {
        return {readWebGlInteger(ctx, index)};
    }
};
// GLenum, GLuint and GLbitfield of a method row, read as WebGL reads them (readWebGlUnsigned).
struct WebGlUnsigned {
    GLuint value;
    operator GLuint() const { return value; }
};
template <> struct ScriptArgument<WebGlUnsigned> {
    static WebGlUnsigned read(duk_context *ctx, duk_idx_t index, const char *) {
        return {readWebGlUnsigned(ctx, index)};
    }
};
// A method row's script signature: its own, with every 32-bit integer read as WebGL
// reads it.
static_assert(std::is_same_v<GLenum, GLuint> && std::is_same_v<GLbitfield, GLuint>,
              "one reader serves enumerations, bit fields and unsigned integers");
template <class T>
using WebGlKind = std::conditional_t<std::is_same_v<T, GLint>, WebGlInteger,
                                     std::conditional_t<std::is_same_v<T, GLuint>, WebGlUnsigned, T>>;
template <class Signature> struct WebGlSignature;
template <class R, class... A> struct WebGlSignature<R(A...)> {
    using type = R(WebGlKind<A>...);
};
template <class Native>
using WebGlInvokerOf =
    ScriptInvoker<typename WebGlSignature<typename ScriptNativeSignature<std::decay_t<Native>>::type>::type>;
template <class Native> duk_ret_t callWebGlNative(duk_context *ctx, const char *function, const Native &native) {
    return WebGlInvokerOf<Native>::call(ctx, function, native);
}
template <class Native> constexpr duk_idx_t webglNativeArity(const Native &) {
    return WebGlInvokerOf<Native>::ARITY;
}
template <> struct ScriptArgument<WebGlObject> {
    static WebGlObject read(duk_context *ctx, duk_idx_t index, const char *) {
        return {webglGetObjectId(ctx, index)};
    }
};
// No result pusher for objects: a method that creates one must record its kind
// (webglAdoptObject), so creating methods keep bodies of their own.
template <> struct ScriptArgument<WebGlLocation> {
    static WebGlLocation read(duk_context *ctx, duk_idx_t index, const char *) {
        return {webglGetLocationId(ctx, index)};
    }
};
template <> struct ScriptResult<WebGlLocation> {
    static void push(duk_context *ctx, WebGlLocation location) { webglPushLocation(ctx, location.id); }
};
template <> struct ScriptArgument<WebGlName> {
    static WebGlName read(duk_context *ctx, duk_idx_t index, const char *) { return {readName(ctx, index)}; }
};

// A method row: the native name in log entries is duk_webgl_ followed by the method name.
#define WEBGL_METHOD(name, ...)                                                                \
    ScriptFunctionRow {                                                                        \
        #name,                                                                                 \
            [](duk_context *ctx) -> duk_ret_t {                                                \
                return callWebGlNative(ctx, "duk_webgl_" #name, __VA_ARGS__);                  \
            },                                                                                 \
            webglNativeArity(__VA_ARGS__)                                                      \
    }
#define WEBGL_METHOD_AS(name, Signature, ...)                                                  \
    SCRIPT_NATIVE_ROW_AS(#name, "duk_webgl_" #name, typename WebGlSignature<Signature>::type, __VA_ARGS__)
