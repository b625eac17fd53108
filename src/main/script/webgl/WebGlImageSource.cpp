// Image conversion and pixel-array types of the texture uploads; see WebGlImageSource.h.
#include "script/webgl/WebGlImageSource.h"

#include <cstring>
#include <iterator>

namespace {

// A channel of 8 bits as WebGL widens it to floating point.
float channelValue(uint8_t channel) {
    // Maps 0 to 0.0 and 255 to 1.0; 128 gives about 0.502. Every result lies in [0, 1], which is
    // the range toSmallFloat and writeFloats rely on.
    return static_cast<float>(channel) / 255.0f;
}

// Reads the float's IEEE 754 bit pattern; memcpy does this without breaking aliasing rules.
uint32_t floatBits(float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// A value in [0, 1], as every channel gives, as an unsigned float with a 5-bit
// exponent and `mantissaBits` of mantissa (the half float's layout without its sign
// when 10), rounded to the nearest, ties to even.
uint32_t toSmallFloat(float value, uint32_t mantissaBits) {
    // A zero channel becomes 0. No input here is negative.
    if (value <= 0.0f) {
        return 0;
    }
    const uint32_t bits = floatBits(value);
    // Rebiases the exponent from float's 127 to the 5-bit field's 15. For 1.0 the field is 127,
    // giving 15. With 10 mantissa bits that is 15 << 10 = 0x3C00, half float 1.0. The smallest
    // non-zero channel, 1/255, is just under 2^-7, giving 7. So channel values never fall below
    // the normal range.
    const uint32_t exponent = ((bits >> 23) & 0xFFu) - 127u + 15u;
    const uint32_t dropped = 23u - mantissaBits;
    const uint32_t mantissa = bits & 0x7FFFFFu;
    uint32_t result = (exponent << mantissaBits) | (mantissa >> dropped);
    const uint32_t rest = mantissa & ((1u << dropped) - 1u);
    const uint32_t half = 1u << (dropped - 1u);
    // Rounds to nearest: above the halfway point rounds up, exactly halfway rounds up only when
    // the kept low bit is odd.
    if (rest > half || (rest == half && (result & 1u) != 0)) {
        result++;  // a carry into the exponent is the next value up, as it should be
    }
    return result;
}

// Writes the value's bytes in host byte order at any alignment and returns the next free byte.
// Every writer chains its output through this.
template <typename T> uint8_t *put(uint8_t *out, T value) {
    std::memcpy(out, &value, sizeof(value));
    return out + sizeof(value);
}

// Writes one pixel from its RGBA channels; returns the position after it.
using PixelWriter = uint8_t *(*)(const uint8_t *rgba, uint32_t channels, uint8_t *out);

// Copies the first `channels` bytes of RGBA, so RGB drops alpha and RED keeps only red.
uint8_t *writeBytes(const uint8_t *rgba, uint32_t channels, uint8_t *out) {
    std::memcpy(out, rgba, channels);
    return out + channels;
}

uint8_t *writeFloats(const uint8_t *rgba, uint32_t channels, uint8_t *out) {
    for (uint32_t i = 0; i < channels; i++) {
        out = put(out, channelValue(rgba[i]));
    }
    return out;
}

// Each channel becomes a 16-bit half float with the sign bit clear.
uint8_t *writeHalfFloats(const uint8_t *rgba, uint32_t channels, uint8_t *out) {
    for (uint32_t i = 0; i < channels; i++) {
        out = put(out, static_cast<uint16_t>(toSmallFloat(channelValue(rgba[i]), 10)));
    }
    return out;
}

// Keeps the top 5, 6 and 5 bits of red, green and blue. The channel count is ignored because the
// packed type fixes the layout. Example: (255, 128, 0) gives 31 << 11 | 32 << 5 | 0 = 0xFC00.
uint8_t *write565(const uint8_t *rgba, uint32_t, uint8_t *out) {
    return put(out, static_cast<uint16_t>((rgba[0] >> 3) << 11 | (rgba[1] >> 2) << 5 | rgba[2] >> 3));
}

// Keeps the top 4 bits of each channel, red in the highest nibble and alpha in the lowest.
uint8_t *write4444(const uint8_t *rgba, uint32_t, uint8_t *out) {
    return put(out, static_cast<uint16_t>((rgba[0] >> 4) << 12 | (rgba[1] >> 4) << 8 | (rgba[2] >> 4) << 4 |
                                          rgba[3] >> 4));
}

// Alpha keeps only its top bit, so alpha 128 and up is 1 and below is 0.
uint8_t *write5551(const uint8_t *rgba, uint32_t, uint8_t *out) {
    return put(out, static_cast<uint16_t>((rgba[0] >> 3) << 11 | (rgba[1] >> 3) << 6 | (rgba[2] >> 3) << 1 |
                                          rgba[3] >> 7));
}

// Scales 0..255 to 0..1023, rounding to nearest. 128 gives 131071 / 255 = 514, and 255 gives 1023.
uint32_t tenBits(uint8_t channel) {
    return (static_cast<uint32_t>(channel) * 1023u + 127u) / 255u;
}

// In the REV layout red takes the low 10 bits and blue bits 20 to 29. Alpha keeps its top 2 bits
// in bits 30 and 31.
uint8_t *write2101010(const uint8_t *rgba, uint32_t, uint8_t *out) {
    return put(out, static_cast<uint32_t>(rgba[3] >> 6) << 30 | tenBits(rgba[2]) << 20 | tenBits(rgba[1]) << 10 |
                        tenBits(rgba[0]));
}

// Red and green become 11-bit floats (6 mantissa bits) in bits 0 and 11, blue a 10-bit float (5
// mantissa bits) in bit 22. A full channel packs as 15 << 6 = 960 in an 11-bit field.
uint8_t *write111110(const uint8_t *rgba, uint32_t, uint8_t *out) {
    return put(out, toSmallFloat(channelValue(rgba[2]), 5) << 22 | toSmallFloat(channelValue(rgba[1]), 6) << 11 |
                        toSmallFloat(channelValue(rgba[0]), 6));
}

// The pairs WebGL 2 converts an image to.
struct Conversion {
    GLenum format;
    GLenum type;
    uint32_t channels;  // taken from R, G, B, A in order
    // Bytes written per pixel. It must equal what `write` advances, since webglConvertImage sizes
    // its output from it.
    uint32_t pixelBytes;
    PixelWriter write;
};

// A format and type pair missing here is refused by webglConvertImage with INVALID_OPERATION.
const Conversion CONVERSIONS[] = {
    {GL_RGBA, GL_UNSIGNED_BYTE, 4, 4, writeBytes},
    {GL_RGB, GL_UNSIGNED_BYTE, 3, 3, writeBytes},
    {GL_RG, GL_UNSIGNED_BYTE, 2, 2, writeBytes},
    {GL_RED, GL_UNSIGNED_BYTE, 1, 1, writeBytes},
    {GL_RGBA_INTEGER, GL_UNSIGNED_BYTE, 4, 4, writeBytes},
    {GL_RGB_INTEGER, GL_UNSIGNED_BYTE, 3, 3, writeBytes},
    {GL_RG_INTEGER, GL_UNSIGNED_BYTE, 2, 2, writeBytes},
    {GL_RED_INTEGER, GL_UNSIGNED_BYTE, 1, 1, writeBytes},
    {GL_RGBA, GL_FLOAT, 4, 16, writeFloats},
    {GL_RGB, GL_FLOAT, 3, 12, writeFloats},
    {GL_RG, GL_FLOAT, 2, 8, writeFloats},
    {GL_RED, GL_FLOAT, 1, 4, writeFloats},
    {GL_RGBA, GL_HALF_FLOAT, 4, 8, writeHalfFloats},
    {GL_RGB, GL_HALF_FLOAT, 3, 6, writeHalfFloats},
    {GL_RG, GL_HALF_FLOAT, 2, 4, writeHalfFloats},
    {GL_RED, GL_HALF_FLOAT, 1, 2, writeHalfFloats},
    {GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 3, 2, write565},
    {GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 4, 2, write4444},
    {GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1, 4, 2, write5551},
    {GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV, 4, 4, write2101010},
    {GL_RGB, GL_UNSIGNED_INT_10F_11F_11F_REV, 3, 4, write111110},
};

// Linear search; null when the pair is not listed.
const Conversion *findConversion(GLenum format, GLenum type) {
    for (const Conversion &conversion : CONVERSIONS) {
        if (conversion.format == format && conversion.type == type) {
            return &conversion;
        }
    }
    return nullptr;
}

// The typed arrays WebGL takes for pixels of each type; a type not listed is GL's to
// judge.
struct PixelArrayType {
    GLenum type;
    // Null slots are unused. An entry whose slots are all null refuses every typed array for that
    // type.
    const char *arrays[2];
};

const PixelArrayType PIXEL_ARRAY_TYPES[] = {
    {GL_UNSIGNED_BYTE, {"Uint8Array", "Uint8ClampedArray"}},
    {GL_BYTE, {"Int8Array", nullptr}},
    {GL_UNSIGNED_SHORT, {"Uint16Array", nullptr}},
    {GL_UNSIGNED_SHORT_5_6_5, {"Uint16Array", nullptr}},
    {GL_UNSIGNED_SHORT_4_4_4_4, {"Uint16Array", nullptr}},
    {GL_UNSIGNED_SHORT_5_5_5_1, {"Uint16Array", nullptr}},
    {GL_HALF_FLOAT, {"Uint16Array", nullptr}},
    {GL_SHORT, {"Int16Array", nullptr}},
    {GL_UNSIGNED_INT, {"Uint32Array", nullptr}},
    {GL_UNSIGNED_INT_2_10_10_10_REV, {"Uint32Array", nullptr}},
    {GL_UNSIGNED_INT_10F_11F_11F_REV, {"Uint32Array", nullptr}},
    {GL_UNSIGNED_INT_5_9_9_9_REV, {"Uint32Array", nullptr}},
    {GL_UNSIGNED_INT_24_8, {"Uint32Array", nullptr}},
    {GL_INT, {"Int32Array", nullptr}},
    {GL_FLOAT, {"Float32Array", nullptr}},
    // Only a pixel-unpack buffer holds these.
    {GL_FLOAT_32_UNSIGNED_INT_24_8_REV, {nullptr, nullptr}},
};

// Float64Array is recognised but no pixel type accepts it, so it is refused for every listed type.
const char *const TYPED_ARRAYS[] = {"Int8Array",  "Uint8Array",  "Uint8ClampedArray", "Int16Array",  "Uint16Array",
                                    "Int32Array", "Uint32Array", "Float32Array",      "Float64Array"};

// The constructor name of a typed array argument; null for anything else. A plain
// buffer counts as the Uint8Array it behaves as.
const char *typedArrayName(duk_context *ctx, duk_idx_t index) {
    // Anything that is not buffer data gives null, which webglPixelArrayFitsType lets through.
    if (!duk_is_buffer_data(ctx, index)) {
        return nullptr;
    }
    // Made absolute because pushing each constructor would shift a negative index.
    index = duk_normalize_index(ctx, index);
    for (const char *name : TYPED_ARRAYS) {
        duk_get_global_string(ctx, name);
        // A global that is missing or not a function is skipped rather than handed to instanceof.
        const bool matches = duk_is_function(ctx, -1) && duk_instanceof(ctx, index, -1);
        duk_pop(ctx);
        if (matches) {
            return name;
        }
    }
    return nullptr;
}

// The six unpack parameters that webglConvertImage's packed output needs: alignment 1 and the rest
// 0.
const GLenum TIGHT_UNPACK_PARAMETERS[] = {GL_UNPACK_ALIGNMENT,   GL_UNPACK_ROW_LENGTH, GL_UNPACK_IMAGE_HEIGHT,
                                          GL_UNPACK_SKIP_PIXELS, GL_UNPACK_SKIP_ROWS,  GL_UNPACK_SKIP_IMAGES};

}  // namespace

bool webglReadImage(duk_context *ctx, duk_idx_t index, WebGlImage &image) {
    // Buffer data is a pixel array, not an image, so it is left to the pixel-array path.
    if (!duk_is_object(ctx, index) || duk_is_buffer_data(ctx, index)) {
        return false;
    }
    index = duk_normalize_index(ctx, index);
    duk_get_prop_string(ctx, index, "width");
    duk_get_prop_string(ctx, index, "height");
    // Both sizes are read and popped before the check. On a false result the stack is as it was.
    const bool sized = duk_is_number(ctx, -2) && duk_is_number(ctx, -1);
    image.width = readWebGlInteger(ctx, -2);
    image.height = readWebGlInteger(ctx, -1);
    duk_pop_2(ctx);
    if (!sized) {
        return false;
    }
    duk_get_prop_string(ctx, index, "data");
    if (!duk_is_buffer_data(ctx, -1)) {
        duk_pop(ctx);
        return false;
    }
    // On success the data value stays pushed, one entry above the caller's stack.
    image.pixels = readBytes(ctx, -1);
    return true;
}

bool webglConvertImage(const WebGlImage &image, GLenum format, GLenum type, GLsizei width, GLsizei height,
                       GLsizei depth, const char *function, std::vector<uint8_t> &pixels) {
    // The upload is refused while a pixel-unpack buffer is bound.
    if (webglBoundBuffer(GL_PIXEL_UNPACK_BUFFER_BINDING) != 0) {
        webglRefuse(function, GL_INVALID_OPERATION, "an image upload while a buffer is bound to PIXEL_UNPACK_BUFFER");
        return false;
    }
    const Conversion *conversion = findConversion(format, type);
    if (!conversion) {
        webglRefuse(function, GL_INVALID_OPERATION,
                    "no conversion of an image to this format and type. format:0x%X, type:0x%X", format, type);
        return false;
    }
    if (image.width < 0 || image.height < 0 || width < 0 || height < 0 || depth < 0) {
        webglRefuse(function, GL_INVALID_VALUE, "negative image or region size. image:%dx%d, region:%dx%dx%d",
                    image.width, image.height, width, height, depth);
        return false;
    }
    // The region's layers are taken as consecutive image rows. Example: a 4x8 image covers a 4x2x4
    // region, since 2 * 4 = 8 rows.
    const uint64_t rows = static_cast<uint64_t>(height) * static_cast<uint64_t>(depth);
    if (width > image.width || rows > static_cast<uint64_t>(image.height)) {
        webglRefuse(function, GL_INVALID_VALUE, "region larger than the image. image:%dx%d, region:%dx%dx%d",
                    image.width, image.height, width, height, depth);
        return false;
    }
    // The source is read as 4 bytes per pixel over the image's full width, whatever the region
    // width.
    const uint64_t rowBytes = static_cast<uint64_t>(image.width) * 4u;
    if (!image.pixels.holds(rowBytes * static_cast<uint64_t>(image.height))) {
        webglRefuse(function, GL_INVALID_VALUE, "image data too short. needed:%llu, bytes:%zu",
                    static_cast<unsigned long long>(rowBytes * static_cast<uint64_t>(image.height)), image.pixels.size);
        return false;
    }
    // The output is tightly packed. Example: a 3x2x1 region as RGB and UNSIGNED_SHORT_5_6_5 takes
    // 6 * 2 = 12 bytes.
    pixels.resize(static_cast<size_t>(rows) * static_cast<size_t>(width) * conversion->pixelBytes);
    const auto *source = static_cast<const uint8_t *>(image.pixels.data);
    uint8_t *out = pixels.data();
    for (uint64_t row = 0; row < rows; row++) {
        // Only the first `width` pixels of each row are taken: the region is the image's top-left
        // corner.
        const uint8_t *pixel = source + row * rowBytes;
        for (GLsizei x = 0; x < width; x++, pixel += 4) {
            out = conversion->write(pixel, conversion->channels, out);
        }
    }
    return true;
}

// Saves each parameter before setting it. The destructor restores them, so caller state survives
// the upload.
WebGlTightUnpack::WebGlTightUnpack() {
    for (size_t i = 0; i < std::size(TIGHT_UNPACK_PARAMETERS); i++) {
        glGetIntegerv(TIGHT_UNPACK_PARAMETERS[i], &saved[i]);
        glPixelStorei(TIGHT_UNPACK_PARAMETERS[i], TIGHT_UNPACK_PARAMETERS[i] == GL_UNPACK_ALIGNMENT ? 1 : 0);
    }
}

WebGlTightUnpack::~WebGlTightUnpack() {
    for (size_t i = 0; i < std::size(TIGHT_UNPACK_PARAMETERS); i++) {
        glPixelStorei(TIGHT_UNPACK_PARAMETERS[i], saved[i]);
    }
}

// Non-typed arrays and types missing from the table pass. Example: GL_FLOAT with a Uint8Array is
// refused, while GL_UNSIGNED_BYTE with a Uint8ClampedArray passes.
bool webglPixelArrayFitsType(duk_context *ctx, duk_idx_t index, GLenum type, const char *function) {
    const char *array = typedArrayName(ctx, index);
    if (!array) {
        return true;
    }
    for (const PixelArrayType &entry : PIXEL_ARRAY_TYPES) {
        if (entry.type != type) {
            continue;
        }
        for (const char *accepted : entry.arrays) {
            if (accepted && std::strcmp(accepted, array) == 0) {
                return true;
            }
        }
        // Each type appears once in the table, so the first entry for the type decides the result.
        webglRefuse(function, GL_INVALID_OPERATION, "a %s does not hold pixels of this type. type:0x%X", array, type);
        return false;
    }
    return true;
}
