// Number lists of the WebGL methods; see WebGlValueLists.h.
#include "script/webgl/WebGlValueLists.h"

#include <cstring>

namespace {

// More values than any uniform array or clear call takes: a plain array that claims
// more (a sparse one may claim 4294967295) is not walked element by element.
constexpr size_t PLAIN_ARRAY_LIMIT = 1u << 20;

// Converts the element on top of the stack into a 32-bit pattern; float bits are stored as they
// are, so the list can later be read as GLfloat.
uint32_t convertElement(duk_context *ctx, WebGlValueType type) {
    switch (type) {
    case WebGlValueType::Float: {
        const float value = static_cast<float>(duk_to_number(ctx, -1));
        uint32_t bits = 0;
        std::memcpy(&bits, &value, sizeof(bits));
        return bits;
    }
    case WebGlValueType::Int:
        // ToInt32 truncates and wraps: 3.7 becomes 3 and 4294967295 becomes -1.
        return static_cast<uint32_t>(duk_to_int32(ctx, -1));
    default:
        return duk_to_uint32(ctx, -1);
    }
}

}  // namespace

bool webglReadValues(duk_context *ctx, duk_idx_t index, WebGlValueType type, int64_t offset, int64_t length,
                     const char *function, WebGlValues &values) {
    const ScriptBytes bytes = readBytes(ctx, index);
    const bool plain = !bytes.isBuffer && duk_is_array(ctx, index);
    // Buffer data counts 4-byte elements: a 40-byte Float32Array holds 10 values.
    const uint64_t total = plain ? static_cast<uint64_t>(duk_get_length(ctx, index)) : bytes.size / 4;
    // The offset is checked against total first, so total - offset cannot wrap; with 10 values,
    // offset 8 and length 3 are refused.
    if (offset < 0 || length < 0 || static_cast<uint64_t>(offset) > total ||
        static_cast<uint64_t>(length) > total - static_cast<uint64_t>(offset)) {
        webglRefuse(function, GL_INVALID_VALUE,
                    "source offset or length outside the values. offset:%lld, length:%lld, values:%llu",
                    static_cast<long long>(offset), static_cast<long long>(length),
                    static_cast<unsigned long long>(total));
        return false;
    }
    // Length 0 takes the rest: 10 values from offset 4 give 6.
    const uint64_t count = length != 0 ? static_cast<uint64_t>(length) : total - static_cast<uint64_t>(offset);
    if (!plain) {
        // The offset advances in 32-bit elements, not bytes.
        values.data = static_cast<const uint32_t *>(bytes.data) + offset;
        values.count = static_cast<size_t>(count);
        return true;
    }
    if (count > PLAIN_ARRAY_LIMIT) {
        webglRefuse(function, GL_INVALID_VALUE, "too many values in a plain array. values:%llu",
                    static_cast<unsigned long long>(count));
        return false;
    }
    values.storage.resize(static_cast<size_t>(count));
    // An absolute index stays right while each property read pushes onto the stack.
    const duk_idx_t array = duk_normalize_index(ctx, index);
    for (uint64_t i = 0; i < count; i++) {
        // A hole reads as undefined, which becomes NaN as a float and 0 as an integer.
        duk_get_prop_index(ctx, array, static_cast<duk_uarridx_t>(static_cast<uint64_t>(offset) + i));
        values.storage[i] = convertElement(ctx, type);
        duk_pop(ctx);
    }
    values.data = values.storage.data();
    values.count = values.storage.size();
    return true;
}
