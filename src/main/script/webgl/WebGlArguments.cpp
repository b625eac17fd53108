// Wrapper objects, image data, pixel-transfer sizes and live syncs of the WebGL
// binding; see WebGlArguments.h.
#include "script/webgl/WebGlArguments.h"

#include "Logger.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <unordered_map>
#include <unordered_set>

namespace {

// What a wrapper stands for: a location (no kind) or one creation of a GL object.
struct WrapperRecord {
    double id;
    int kind;             // a WebGlObjectKind, or NO_KIND for a uniform location
    uint64_t generation;  // 0: an object `gl` did not create
};
constexpr int NO_KIND = -1;
constexpr size_t KIND_COUNT = static_cast<size_t>(WebGlObjectKind::Program) + 1;

// Wrappers this binding makes keep their "_id" for life (read-only and not
// configurable), so their id is remembered by object and found without the property
// lookup, which costs as much as the rest of a uniform call. A finalizer forgets an
// object before its memory can hold another. Objects a script builds are read through
// their property.
std::unordered_map<const void *, WrapperRecord> &knownIds() {
    static std::unordered_map<const void *, WrapperRecord> ids;
    return ids;
}

// The objects `gl` created and has not deleted, per kind: name to creation number.
std::unordered_map<GLuint, uint64_t> &liveObjects(WebGlObjectKind kind) {
    static std::unordered_map<GLuint, uint64_t> objects[KIND_COUNT];
    return objects[static_cast<size_t>(kind)];
}

// Shaders the script deleted while a program still had them attached: GL keeps such a
// shader, flagged for deletion, until it is detached, and answers queries on it.
std::unordered_map<GLuint, uint64_t> &shadersFlaggedForDeletion() {
    static std::unordered_map<GLuint, uint64_t> shaders;
    return shaders;
}

// The shader of a deleted wrapper while GL keeps it: still flagged, so it is the same
// shader and not a later one (of the engine, say) that GL gave the freed name to.
bool isKeptShader(GLuint name, uint64_t generation) {
    auto flagged = shadersFlaggedForDeletion().find(name);
    if (flagged == shadersFlaggedForDeletion().end() || flagged->second != generation) {
        return false;
    }
    GLint deleteStatus = GL_FALSE;
    if (glIsShader(name) == GL_TRUE) {
        glGetShaderiv(name, GL_DELETE_STATUS, &deleteStatus);
    }
    if (deleteStatus != GL_TRUE) {
        shadersFlaggedForDeletion().erase(flagged);
        return false;
    }
    return true;
}

uint64_t lastGeneration = 0;

duk_ret_t forgetWrapper(duk_context *ctx) {
    knownIds().erase(duk_get_heapptr(ctx, 0));
    return 0;
}

void pushIdWrapper(duk_context *ctx, double id, int kind = NO_KIND, uint64_t generation = 0) {
    duk_push_object(ctx);
    duk_push_literal(ctx, "_id");
    duk_push_number(ctx, id);
    duk_def_prop(ctx, -3,
                 DUK_DEFPROP_HAVE_VALUE | DUK_DEFPROP_SET_ENUMERABLE | DUK_DEFPROP_CLEAR_WRITABLE |
                     DUK_DEFPROP_CLEAR_CONFIGURABLE);
    duk_push_c_lightfunc(ctx, forgetWrapper, 2, 2, 0);
    duk_set_finalizer(ctx, -2);
    knownIds()[duk_get_heapptr(ctx, -1)] = WrapperRecord{id, kind, generation};
}

std::unordered_set<GLsync> &liveSyncs() {
    static std::unordered_set<GLsync> syncs;
    return syncs;
}

// Components per pixel of a transfer format; 0 for one GL does not transfer.
uint32_t formatComponents(GLenum format) {
    switch (format) {
    case GL_STENCIL_INDEX:
    case GL_DEPTH_COMPONENT:
    case GL_RED:
    case GL_GREEN:
    case GL_BLUE:
    case GL_ALPHA:
    case GL_RED_INTEGER:
    case GL_GREEN_INTEGER:
    case GL_BLUE_INTEGER:
        return 1;
    case GL_RG:
    case GL_RG_INTEGER:
    case GL_DEPTH_STENCIL:
        return 2;
    case GL_RGB:
    case GL_BGR:
    case GL_RGB_INTEGER:
    case GL_BGR_INTEGER:
        return 3;
    case GL_RGBA:
    case GL_BGRA:
    case GL_RGBA_INTEGER:
    case GL_BGRA_INTEGER:
        return 4;
    default:
        return 0;
    }
}

struct TypeSize {
    uint32_t bytes;  // of one component, or of the whole pixel for packed types
    bool packed;
};

// 0 bytes for a type GL does not transfer.
TypeSize typeSize(GLenum type) {
    switch (type) {
    case GL_UNSIGNED_BYTE:
    case GL_BYTE:
        return {1, false};
    case GL_UNSIGNED_SHORT:
    case GL_SHORT:
    case GL_HALF_FLOAT:
        return {2, false};
    case GL_UNSIGNED_INT:
    case GL_INT:
    case GL_FLOAT:
        return {4, false};
    case GL_UNSIGNED_BYTE_3_3_2:
    case GL_UNSIGNED_BYTE_2_3_3_REV:
        return {1, true};
    case GL_UNSIGNED_SHORT_5_6_5:
    case GL_UNSIGNED_SHORT_5_6_5_REV:
    case GL_UNSIGNED_SHORT_4_4_4_4:
    case GL_UNSIGNED_SHORT_4_4_4_4_REV:
    case GL_UNSIGNED_SHORT_5_5_5_1:
    case GL_UNSIGNED_SHORT_1_5_5_5_REV:
        return {2, true};
    case GL_UNSIGNED_INT_8_8_8_8:
    case GL_UNSIGNED_INT_8_8_8_8_REV:
    case GL_UNSIGNED_INT_10_10_10_2:
    case GL_UNSIGNED_INT_2_10_10_10_REV:
    case GL_UNSIGNED_INT_24_8:
    case GL_UNSIGNED_INT_10F_11F_11F_REV:
    case GL_UNSIGNED_INT_5_9_9_9_REV:
        return {4, true};
    case GL_FLOAT_32_UNSIGNED_INT_24_8_REV:
        return {8, true};
    default:
        return {0, false};
    }
}

struct PixelStorage {
    GLint alignment;
    GLint rowLength;
    GLint imageHeight;
    GLint skipPixels;
    GLint skipRows;
    GLint skipImages;
};

PixelStorage readPixelStorage(PixelTransfer transfer) {
    if (transfer == PixelTransfer::Pack) {
        return {webglGetInteger(GL_PACK_ALIGNMENT), webglGetInteger(GL_PACK_ROW_LENGTH), 0,
                webglGetInteger(GL_PACK_SKIP_PIXELS), webglGetInteger(GL_PACK_SKIP_ROWS), 0};
    }
    PixelStorage storage = {webglGetInteger(GL_UNPACK_ALIGNMENT), webglGetInteger(GL_UNPACK_ROW_LENGTH), 0,
                            webglGetInteger(GL_UNPACK_SKIP_PIXELS), webglGetInteger(GL_UNPACK_SKIP_ROWS), 0};
    if (transfer == PixelTransfer::Unpack3d) {
        storage.imageHeight = webglGetInteger(GL_UNPACK_IMAGE_HEIGHT);
        storage.skipImages = webglGetInteger(GL_UNPACK_SKIP_IMAGES);
    }
    return storage;
}

GLint nonNegative(GLint value) {
    return value < 0 ? 0 : value;
}

}  // namespace

void webglPushObject(duk_context *ctx, GLuint name, WebGlObjectKind kind) {
    if (name == 0) {
        duk_push_null(ctx);
        return;
    }
    const std::unordered_map<GLuint, uint64_t> &live = liveObjects(kind);
    auto found = live.find(name);
    pushIdWrapper(ctx, name, static_cast<int>(kind), found != live.end() ? found->second : 0);
}

void webglAdoptObject(WebGlObjectKind kind, GLuint name) {
    if (name != 0) {
        liveObjects(kind)[name] = ++lastGeneration;
        if (kind == WebGlObjectKind::Shader) {
            shadersFlaggedForDeletion().erase(name);
        }
    }
}

bool webglIsLiveObjectArgument(duk_context *ctx, duk_idx_t index, WebGlObjectKind kind, bool destroys) {
    if (!duk_is_object(ctx, index)) {
        return true;
    }
    const std::unordered_map<const void *, WrapperRecord> &known = knownIds();
    auto wrapper = known.find(duk_get_heapptr(ctx, index));
    // A wrapper the script built ({_id: image.id}), or one gl handed out for an object it
    // did not create, names an object by its id alone: scripts sample the engine's
    // textures that way. Only destroying through it is refused.
    if (wrapper == known.end() || wrapper->second.generation == 0) {
        return !destroys;
    }
    if (wrapper->second.kind != static_cast<int>(kind)) {
        return false;
    }
    const std::unordered_map<GLuint, uint64_t> &live = liveObjects(kind);
    const GLuint name = static_cast<GLuint>(wrapper->second.id);
    auto object = live.find(name);
    if (object != live.end() && object->second == wrapper->second.generation) {
        return true;
    }
    return kind == WebGlObjectKind::Shader && isKeptShader(name, wrapper->second.generation);
}

const char *webglObjectKindName(WebGlObjectKind kind) {
    static const char *const names[KIND_COUNT] = {"buffer",      "texture",      "query",
                                                  "vertex array", "framebuffer", "renderbuffer",
                                                  "sampler",     "transform feedback", "shader",
                                                  "program"};
    return names[static_cast<size_t>(kind)];
}

void webglPushLocation(duk_context *ctx, GLint location) {
    if (location < 0) {
        duk_push_null(ctx);
        return;
    }
    pushIdWrapper(ctx, location);
}

void webglForgetWrappers() {
    knownIds().clear();
    shadersFlaggedForDeletion().clear();
    for (size_t kind = 0; kind < KIND_COUNT; kind++) {
        liveObjects(static_cast<WebGlObjectKind>(kind)).clear();
    }
}

void webglPushSync(duk_context *ctx, GLsync sync) {
    if (!sync) {
        duk_push_null(ctx);
        return;
    }
    duk_push_object(ctx);
    duk_push_pointer(ctx, sync);
    duk_put_prop_literal(ctx, -2, "_ptr");
}

void webglPushActiveInfo(duk_context *ctx, const char *name, GLenum type, GLint size) {
    if (!name || name[0] == '\0') {
        duk_push_undefined(ctx);
        return;
    }
    duk_push_object(ctx);
    duk_push_string(ctx, name);
    duk_put_prop_literal(ctx, -2, "name");
    duk_push_uint(ctx, type);
    duk_put_prop_literal(ctx, -2, "type");
    duk_push_int(ctx, size);
    duk_put_prop_literal(ctx, -2, "size");
}

// The "_id" of the object at `index` through ToNumber, truncated and clamped to
// [low, high] (NaN 0) as duk_to_int and duk_to_uint do; `none` for a value that is not
// an object.
double readId(duk_context *ctx, duk_idx_t index, double low, double high, double none) {
    double id = 0.0;
    const std::unordered_map<const void *, WrapperRecord> &known = knownIds();
    auto found = known.find(duk_get_heapptr(ctx, index));
    if (found != known.end()) {
        id = found->second.id;
    } else if (duk_is_object(ctx, index)) {
        duk_get_prop_literal(ctx, index, "_id");
        id = duk_to_number(ctx, -1);
        duk_pop(ctx);
    } else {
        return none;
    }
    if (std::isnan(id)) {
        return 0.0;
    }
    return std::trunc(std::clamp(id, low, high));
}

GLuint webglGetObjectId(duk_context *ctx, duk_idx_t index) {
    return static_cast<GLuint>(readId(ctx, index, 0.0, 4294967295.0, 0.0));
}

GLint webglGetLocationId(duk_context *ctx, duk_idx_t index) {
    return static_cast<GLint>(readId(ctx, index, -2147483648.0, 2147483647.0, -1.0));
}

GLsync webglGetSync(duk_context *ctx, duk_idx_t index) {
    if (!duk_is_object(ctx, index)) {
        return nullptr;
    }
    duk_get_prop_literal(ctx, index, "_ptr");
    GLsync sync = static_cast<GLsync>(duk_get_pointer(ctx, -1));
    duk_pop(ctx);
    return sync;
}

const char *readName(duk_context *ctx, duk_idx_t index) {
    const char *text = duk_get_string(ctx, index);
    return text ? text : "";
}

ScriptBytes webglGetBufferData(duk_context *ctx, duk_idx_t index) {
    ScriptBytes bytes = readBytes(ctx, index);
    if (bytes.isBuffer || !duk_is_object(ctx, index)) {
        return bytes;
    }
    duk_idx_t object = duk_normalize_index(ctx, index);
    duk_get_prop_literal(ctx, object, "data");
    // The property stays on the stack while the call runs, keeping its buffer alive.
    return readBytes(ctx, -1);
}

bool webglPixelTransferBytes(PixelTransfer transfer, GLenum format, GLenum type, GLsizei width, GLsizei height,
                             GLsizei depth, uint64_t &bytes) {
    uint32_t components = formatComponents(format);
    TypeSize element = typeSize(type);
    if (components == 0 || element.bytes == 0) {
        return false;
    }
    if (width <= 0 || height <= 0 || depth <= 0) {
        bytes = 0;
        return true;
    }
    const PixelStorage storage = readPixelStorage(transfer);
    using Wide = unsigned __int128;
    // Row stride as GL computes it: whole elements, each row starting on the alignment.
    const Wide perGroup = element.packed ? 1 : components;
    const Wide size = element.bytes;
    const Wide alignment = storage.alignment > 0 ? static_cast<Wide>(storage.alignment) : 1;
    const Wide rowPixels = storage.rowLength > 0 ? static_cast<Wide>(storage.rowLength) : static_cast<Wide>(width);
    Wide rowElements = perGroup * rowPixels;
    if (size < alignment) {
        rowElements = alignment / size * ((size * rowElements + alignment - 1) / alignment);
    }
    const Wide rowBytes = rowElements * size;
    const Wide imageRows =
        storage.imageHeight > 0 ? static_cast<Wide>(storage.imageHeight) : static_cast<Wide>(height);
    const Wide imageBytes = rowBytes * imageRows;
    const Wide reached = (static_cast<Wide>(nonNegative(storage.skipImages)) + static_cast<Wide>(depth) - 1) *
                             imageBytes +
                         (static_cast<Wide>(nonNegative(storage.skipRows)) + static_cast<Wide>(height) - 1) * rowBytes +
                         (static_cast<Wide>(nonNegative(storage.skipPixels)) + static_cast<Wide>(width)) *
                             perGroup * size;
    if (reached > static_cast<Wide>(UINT64_MAX)) {
        return false;
    }
    bytes = static_cast<uint64_t>(reached);
    return true;
}

GLint webglGetInteger(GLenum name) {
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

GLuint webglBoundBuffer(GLenum binding) {
    return static_cast<GLuint>(webglGetInteger(binding));
}

void webglAddSync(GLsync sync) {
    if (sync) {
        liveSyncs().insert(sync);
    }
}

void webglRemoveSync(GLsync sync) {
    liveSyncs().erase(sync);
}

bool webglIsLiveSync(GLsync sync) {
    return liveSyncs().count(sync) != 0;
}

namespace {

// The errors refused calls recorded and getError has not answered yet, oldest first,
// each once (WebGL keeps one flag per error): at most one per error code.
constexpr size_t RECORDED_ERROR_LIMIT = 8;
GLenum recordedErrors[RECORDED_ERROR_LIMIT] = {};
size_t recordedErrorCount = 0;

// The integer part of the number at `index`, where WebIDL's integer conversions start:
// not a number, Infinity and NaN are 0.
double webIdlIntegerPart(duk_context *ctx, duk_idx_t index) {
    if (!duk_is_number(ctx, index)) {
        return 0.0;
    }
    const double number = duk_get_number(ctx, index);
    return std::isfinite(number) ? std::trunc(number) : 0.0;
}

}  // namespace

// A number modulo 2^32, as WebIDL converts one to a 32-bit integer.
uint32_t readWebGlUnsigned(duk_context *ctx, duk_idx_t index) {
    constexpr double TWO_TO_32 = 4294967296.0;
    double wrapped = std::fmod(webIdlIntegerPart(ctx, index), TWO_TO_32);
    if (wrapped < 0.0) {
        wrapped += TWO_TO_32;
    }
    return static_cast<uint32_t>(wrapped);
}

void webglRecordError(GLenum error) {
    if (error == GL_NO_ERROR) {
        return;
    }
    for (size_t i = 0; i < recordedErrorCount; i++) {
        if (recordedErrors[i] == error) {
            return;
        }
    }
    if (recordedErrorCount < RECORDED_ERROR_LIMIT) {
        recordedErrors[recordedErrorCount++] = error;
    }
}

GLenum webglGetError() {
    if (recordedErrorCount == 0) {
        return glGetError();
    }
    const GLenum error = recordedErrors[0];
    std::copy(recordedErrors + 1, recordedErrors + recordedErrorCount, recordedErrors);
    recordedErrorCount--;
    return error;
}

void webglForgetErrors() {
    recordedErrorCount = 0;
}

GLenum webglKeepGlError() {
    const GLenum error = glGetError();
    webglRecordError(error);
    return error;
}

int32_t readWebGlInteger(duk_context *ctx, duk_idx_t index) {
    return static_cast<int32_t>(readWebGlUnsigned(ctx, index));
}

// The integer part modulo 2^64 in the signed range, as WebIDL converts a number to a
// 64-bit integer. fmod is exact, and so is the step by 2^64 of a value that large.
int64_t readWebGlLongLong(duk_context *ctx, duk_idx_t index) {
    constexpr double TWO_TO_63 = 9223372036854775808.0;
    constexpr double TWO_TO_64 = 18446744073709551616.0;
    double wrapped = std::fmod(webIdlIntegerPart(ctx, index), TWO_TO_64);
    if (wrapped >= TWO_TO_63) {
        wrapped -= TWO_TO_64;
    } else if (wrapped < -TWO_TO_63) {
        wrapped += TWO_TO_64;
    }
    return static_cast<int64_t>(wrapped);
}

bool webglByteCountFits(int64_t value, const char *what, const char *label, const char *function) {
    if (value < 0) {
        webglRefuse(function, GL_INVALID_VALUE, "negative %s. %s:%lld", what, label, static_cast<long long>(value));
        return false;
    }
    if (value > WEBGL_LARGEST_BYTE_COUNT) {
        webglRefuse(function, GL_INVALID_VALUE, "%s past the largest WebGL takes (2147483647). %s:%lld", what, label,
                    static_cast<long long>(value));
        return false;
    }
    return true;
}

void webglRefuse(const char *function, GLenum error, const char *format, ...) {
    char reason[512];
    va_list args;
    va_start(args, format);
    vsnprintf(reason, sizeof(reason), format, args);
    va_end(args);
    logger(__FILE__, function, __LINE__, LOG_LEVEL_WARNING, "WebGL call refused: %s", reason);
    webglRecordError(error);
}

duk_ret_t webglCreateObject(duk_context *ctx, GlGenerateFunction generate, WebGlObjectKind kind) {
    GLuint name = 0;
    generate(1, &name);
    webglAdoptObject(kind, name);
    webglPushObject(ctx, name, kind);
    return 1;
}

duk_ret_t webglDeleteObject(duk_context *ctx, GlDeleteFunction remove) {
    const GLuint name = webglGetObjectId(ctx, 0);
    if (name == 0) {
        return 0;
    }
    remove(1, &name);
    auto wrapper = knownIds().find(duk_get_heapptr(ctx, 0));
    if (wrapper != knownIds().end() && wrapper->second.kind != NO_KIND) {
        const auto kind = static_cast<WebGlObjectKind>(wrapper->second.kind);
        liveObjects(kind).erase(name);
        if (kind == WebGlObjectKind::Shader && wrapper->second.generation != 0 && glIsShader(name) == GL_TRUE) {
            shadersFlaggedForDeletion()[name] = wrapper->second.generation;
        }
    }
    return 0;
}

duk_ret_t webglIsObject(duk_context *ctx, GlIsFunction test) {
    duk_push_boolean(ctx, test(webglGetObjectId(ctx, 0)) == GL_TRUE);
    return 1;
}
