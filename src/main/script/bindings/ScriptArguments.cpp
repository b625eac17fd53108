// Argument readers and pointer objects of the script bindings.
#include "script/bindings/ScriptArguments.h"

#include "Logger.h"

double readNumber(duk_context *ctx, duk_idx_t index) {
    return duk_get_number(ctx, index);
}

uint32_t readUnsigned(duk_context *ctx, duk_idx_t index) {
    return static_cast<uint32_t>(duk_get_uint(ctx, index));
}

int32_t readInteger(duk_context *ctx, duk_idx_t index) {
    return static_cast<int32_t>(duk_get_int(ctx, index));
}

// Unlike the readers, duk_to_number replaces the value at index with its coerced result, and it
// may run a script valueOf.
double coerceNumber(duk_context *ctx, duk_idx_t index) {
    return duk_to_number(ctx, index);
}

int32_t coerceInteger(duk_context *ctx, duk_idx_t index) {
    return static_cast<int32_t>(duk_to_int(ctx, index));
}

uint32_t coerceUnsigned(duk_context *ctx, duk_idx_t index) {
    return static_cast<uint32_t>(duk_to_uint(ctx, index));
}

// Goes through readUnsigned, so 1.7 truncates to 1 and turns the flag on, while true, the string
// "1" and 2 read off.
bool readFlag(duk_context *ctx, duk_idx_t index) {
    return readUnsigned(ctx, index) == 1;
}

bool readBoolean(duk_context *ctx, duk_idx_t index) {
    return duk_get_boolean(ctx, index) != 0;
}

bool requireBoolean(duk_context *ctx, duk_idx_t index) {
    return duk_require_boolean(ctx, index) != 0;
}

const char *readText(duk_context *ctx, duk_idx_t index) {
    return duk_get_string(ctx, index);
}

void *readPointer(duk_context *ctx, duk_idx_t index) {
    return duk_get_pointer(ctx, index);
}

ScriptBytes readBytes(duk_context *ctx, duk_idx_t index) {
    ScriptBytes bytes;
    // A non-buffer returns with isBuffer false, so callers can tell it from an empty buffer, which
    // has isBuffer true and size 0.
    if (!duk_is_buffer_data(ctx, index)) {
        return bytes;
    }
    bytes.isBuffer = true;
    duk_size_t size = 0;
    // An empty buffer, or a view whose slice no longer lies inside its buffer, has no
    // data pointer: both read as zero bytes.
    bytes.data = duk_get_buffer_data(ctx, index, &size);
    bytes.size = bytes.data ? static_cast<size_t>(size) : 0;
    return bytes;
}

// Negative offsets are ruled out before the cast to uint64_t, which keeps the comparison
// sign-safe. With size 8, skip(8) leaves size 0 at the end and skip(9) fails. Null data stays
// null.
bool ScriptBytes::skip(int64_t offset) {
    if (offset < 0 || static_cast<uint64_t>(offset) > size) {
        return false;
    }
    if (data) {
        data = static_cast<uint8_t *>(data) + offset;
    }
    size -= static_cast<size_t>(offset);
    return true;
}

void *readEngineObject(duk_context *ctx, duk_idx_t index, ScriptObjectKind kind, const char *function) {
    void *object = duk_get_pointer(ctx, index);
    if (!object) {
        return nullptr;
    }
    // The registry is checked before any cast, so a freed or wrong-kind address is logged and
    // turned into null here. A null pointer returns earlier without a log.
    if (!ScriptObjectRegistry::getInstance().isAlive(object, kind)) {
        logger(__FILE__, function, __LINE__, LOG_LEVEL_ERROR,
               "Script passed a pointer that is not a live %s. pointer:%p, argument:%d",
               getScriptObjectKindName(kind), object, static_cast<int>(index));
        return nullptr;
    }
    return object;
}

void pushPointerObject(duk_context *ctx, void *object) {
    duk_push_object(ctx);
    // Leaving "ptr" absent for null leaves it reading as none later. The new object stays on top
    // for the caller's further properties.
    if (object) {
        duk_push_pointer(ctx, object);
        duk_put_prop_string(ctx, -2, "ptr");
    }
}
