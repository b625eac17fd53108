// Pixel pointers of the WebGL uploads and read-back; see WebGlPixelSource.h.
#include "script/webgl/WebGlPixelSource.h"

namespace {

// Only Pack maps to the pack binding; every other transfer, uploads of any dimension, checks the
// unpack binding.
GLenum bufferBindingOf(PixelTransfer transfer) {
    return transfer == PixelTransfer::Pack ? GL_PIXEL_PACK_BUFFER_BINDING : GL_PIXEL_UNPACK_BUFFER_BINDING;
}

}  // namespace

// Checks run in a fixed order: read the offset, range-check it, then branch on pixel buffer,
// missing bytes, skip, size and length. The first failure decides the refusal and its GL error.
bool resolvePixelPointer(PixelTransfer transfer, const PixelRegion &region, ScriptBytes pixels, duk_context *ctx,
                         duk_idx_t offsetIndex, bool allowNull, const char *function, void *&pointer) {
    // The binding is looked up first because it decides how wide the offset is read: 64 bits into
    // a buffer, 32 bits into script bytes.
    const bool pixelBuffer = webglBoundBuffer(bufferBindingOf(transfer)) != 0;
    int64_t offset = 0;
    if (offsetIndex != NO_PIXEL_OFFSET) {
        offset = pixelBuffer ? readWebGlLongLong(ctx, offsetIndex) : readWebGlInteger(ctx, offsetIndex);
    }
    if (!webglByteCountFits(offset, "pixel offset", "offset", function)) {
        return false;
    }
    if (pixelBuffer) {
        // GL takes the pointer as an offset into the bound buffer and checks its bounds.
        pointer = reinterpret_cast<void *>(reinterpret_cast<uintptr_t>(pixels.data) + static_cast<uintptr_t>(offset));
        return true;
    }
    if (!pixels.isBuffer) {
        // A null pointer is given only for offset 0 with allowNull; an offset without bytes, or
        // any Pack transfer, is refused.
        if (offset != 0 || !allowNull) {
            webglRefuse(function, GL_INVALID_VALUE, "no pixel data and no pixel buffer bound");
            return false;
        }
        pointer = nullptr;
        return true;
    }
    // Saved before skip, which shrinks the view, so the message reports the original length.
    const size_t available = pixels.size;
    if (!pixels.skip(offset)) {
        webglRefuse(function, GL_INVALID_VALUE, "pixel offset past the end of the data. offset:%lld, bytes:%zu",
                    static_cast<long long>(offset), available);
        return false;
    }
    uint64_t needed = 0;
    // The byte count follows the format, type, region and current pixel storage; failure covers
    // both unknown enums and sizes that do not fit 64 bits.
    if (!webglPixelTransferBytes(transfer, region.format, region.type, region.width, region.height, region.depth,
                                 needed)) {
        webglRefuse(function, GL_INVALID_ENUM,
                    "unknown pixel format or type, or a size beyond reach. format:0x%X, type:0x%X", region.format,
                    region.type);
        return false;
    }
    // Compared with the bytes left after the offset was skipped, not with the whole array.
    if (!pixels.holds(needed)) {
        webglRefuse(function, GL_INVALID_OPERATION, "pixel data too short. needed:%llu, bytes:%zu",
                    static_cast<unsigned long long>(needed), pixels.size);
        return false;
    }
    pointer = pixels.data;
    return true;
}

namespace {

bool resolvePixelBufferOffset(PixelTransfer transfer, duk_context *ctx, duk_idx_t index, const char *function,
                              intptr_t &offset) {
    const int64_t value = readWebGlLongLong(ctx, index);
    // readPixels refuses a negative offset (INVALID_VALUE) before it looks for the buffer;
    // the uploads look for the buffer first. That is WebGL 2's order in Chromium.
    const bool negativeFirst = transfer == PixelTransfer::Pack && value < 0;
    // readPixels with offset -4 and no pack buffer skips this test and is refused by
    // webglByteCountFits as INVALID_VALUE. An upload with the same -4 and no unpack buffer gets
    // INVALID_OPERATION here.
    if (!negativeFirst && webglBoundBuffer(bufferBindingOf(transfer)) == 0) {
        webglRefuse(function, GL_INVALID_OPERATION, "the pixel offset needs a buffer bound to %s. offset:%lld",
                    transfer == PixelTransfer::Pack ? "PIXEL_PACK_BUFFER" : "PIXEL_UNPACK_BUFFER",
                    static_cast<long long>(value));
        return false;
    }
    if (!webglByteCountFits(value, "pixel offset", "offset", function)) {
        return false;
    }
    // The range check has already passed, so the value fits in intptr_t on the way to becoming a
    // pointer.
    offset = static_cast<intptr_t>(value);
    return true;
}

}  // namespace

// Unpack2d only selects the unpack binding; the offset itself becomes the pointer, which GL reads
// as an offset into the bound buffer.
bool resolveUnpackBufferOffset(duk_context *ctx, duk_idx_t index, const char *function, const void *&pointer) {
    intptr_t offset = 0;
    if (!resolvePixelBufferOffset(PixelTransfer::Unpack2d, ctx, index, function, offset)) {
        return false;
    }
    pointer = reinterpret_cast<const void *>(offset);
    return true;
}

// Same as above for readPixels, through the pack binding, so a negative offset is refused before
// the binding is looked up.
bool resolvePackBufferOffset(duk_context *ctx, duk_idx_t index, const char *function, void *&pointer) {
    intptr_t offset = 0;
    if (!resolvePixelBufferOffset(PixelTransfer::Pack, ctx, index, function, offset)) {
        return false;
    }
    pointer = reinterpret_cast<void *>(offset);
    return true;
}
