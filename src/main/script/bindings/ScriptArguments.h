// One reader per argument kind, shared by every binding, and the pointer objects in
// which engine objects cross into scripts. Readers never coerce unless their name says
// so: a value of another type reads as the kind's "none" (NaN, 0, false, no text, no
// object), which is what a missing argument of a fixed-count function is too.
#pragma once

#include "script/ScriptObjectRegistry.h"

#include <duktape.h>

#include <cstddef>
#include <cstdint>

// A number; anything else reads NaN.
double readNumber(duk_context *ctx, duk_idx_t index);
// Non-numbers and NaN read 0; clamped to 0..4294967295; fractions truncated.
uint32_t readUnsigned(duk_context *ctx, duk_idx_t index);
// Non-numbers and NaN read 0; clamped to the signed 32-bit range; fractions truncated.
int32_t readInteger(duk_context *ctx, duk_idx_t index);
// The language's ToNumber / ToInteger first; only where a binding's contract says so.
double coerceNumber(duk_context *ctx, duk_idx_t index);
int32_t coerceInteger(duk_context *ctx, duk_idx_t index);
uint32_t coerceUnsigned(duk_context *ctx, duk_idx_t index);
// A flag given as a number: on exactly when it reads as the unsigned integer 1. The
// boolean true is not a number and reads off.
bool readFlag(duk_context *ctx, duk_idx_t index);
// A boolean; anything else reads false.
bool readBoolean(duk_context *ctx, duk_idx_t index);
// A boolean; anything else raises a script TypeError (unwinding the binding).
bool requireBoolean(duk_context *ctx, duk_idx_t index);
// The text of a string value, valid while the value stays on the stack; null otherwise.
const char *readText(duk_context *ctx, duk_idx_t index);
// A pointer value; anything else reads null.
void *readPointer(duk_context *ctx, duk_idx_t index);

// The bytes of a plain buffer or a buffer object (ArrayBuffer, typed array, DataView,
// from the view's offset for its length); anything else has no bytes and size 0.
// Bindings that hand the bytes to code reading or writing a fixed amount check that
// amount against `size` first (holds), and move past script-given offsets with skip,
// which refuses offsets outside the bytes.
struct ScriptBytes {
    void *data = nullptr;
    size_t size = 0;
    // The value was buffer data (possibly empty).
    bool isBuffer = false;

    bool holds(uint64_t byteCount) const { return byteCount <= size; }
    // Drops the first `offset` bytes; false, and nothing changed, when the offset is
    // negative or past the end.
    bool skip(int64_t offset);
};
ScriptBytes readBytes(duk_context *ctx, duk_idx_t index);

// A pointer to a live engine object of `kind`. A value that is not a pointer reads
// null silently (scripts pass an empty object's missing "ptr" as "none"); a pointer to
// no live object of that kind logs an ERROR in the name of `function` (the binding's
// __func__) and reads null, so the binding does nothing instead of following it.
void *readEngineObject(duk_context *ctx, duk_idx_t index, ScriptObjectKind kind, const char *function);
template <class T> T *readEngineObject(duk_context *ctx, duk_idx_t index, ScriptObjectKind kind, const char *function) {
    return static_cast<T *>(readEngineObject(ctx, index, kind, function));
}

// Pushes a new object whose "ptr" is `object`, or an empty object for none. Callers
// add the further properties of the object's kind.
void pushPointerObject(duk_context *ctx, void *object);
