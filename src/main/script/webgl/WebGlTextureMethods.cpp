// Textures and samplers. texImage2D tells the WebGL six-argument form (an image-like
// source with width, height and data) from the sized form by its argument count, and
// texSubImage2D its seven-argument image form by the source in seventh place; images
// are converted to the upload's format and type, script bytes are checked against the
// bytes the upload reads and the typed array's element type, and a number in place of
// the pixels is an offset that needs a bound pixel-unpack buffer; sub-image uploads and
// copies must lie inside the bound level, and whole images within the context's limits.
// Immutable storage needs GL 4.2 or ARB_texture_storage and is refused without it.
#include "script/webgl/WebGlArguments.h"
#include "script/webgl/WebGlImageSource.h"
#include "script/webgl/WebGlMethods.h"
#include "script/webgl/WebGlPixelSource.h"
#include "script/webgl/WebGlTextureBounds.h"

#include <optional>
#include <vector>

namespace {

bool hasTextureStorage(const char *function) {
    static const bool available = epoxy_gl_version() >= 42 || epoxy_has_gl_extension("GL_ARB_texture_storage");
    if (!available) {
        webglRefuse(function, GL_INVALID_OPERATION, "immutable texture storage is not supported by this OpenGL");
    }
    return available;
}

// A property of an image-like source read as a signed integer (0 when missing).
GLsizei readSourceDimension(duk_context *ctx, duk_idx_t source, const char *name) {
    if (!duk_is_object(ctx, source)) {
        return 0;
    }
    duk_get_prop_string(ctx, source, name);
    const GLsizei value = readWebGlInteger(ctx, -1);
    duk_pop(ctx);
    return value;
}

duk_ret_t duk_webgl_createTexture(duk_context *ctx) {
    return webglCreateObject(ctx, glGenTextures, WebGlObjectKind::Texture);
}

duk_ret_t duk_webgl_deleteTexture(duk_context *ctx) {
    return webglDeleteObject(ctx, glDeleteTextures);
}

duk_ret_t duk_webgl_isTexture(duk_context *ctx) {
    return webglIsObject(ctx, glIsTexture);
}

// Texture uploads take their pixels from script bytes (checked against what GL reads
// and against the typed array's element type), from an image source (converted as
// WebGL converts images), or from the bound pixel-unpack buffer.

// The converted pixels of the image source at `index` for an upload of the region.
bool convertImageArgument(duk_context *ctx, duk_idx_t index, const PixelRegion &region, const char *function,
                          std::vector<uint8_t> &pixels) {
    WebGlImage image;
    if (!webglReadImage(ctx, index, image)) {
        webglRefuse(function, GL_INVALID_VALUE, "the source is no image: it needs width, height and data");
        return false;
    }
    return webglConvertImage(image, region.format, region.type, region.width, region.height, region.depth, function,
                             pixels);
}

bool isImageArgument(duk_context *ctx, duk_idx_t index) {
    WebGlImage image;
    const bool isImage = webglReadImage(ctx, index, image);
    if (isImage) {
        duk_pop(ctx);
    }
    return isImage;
}

// The pointer to script bytes at `index` for the region, checked as resolvePixelPointer
// does and against the element type of a typed array.
bool resolveArrayPixels(duk_context *ctx, duk_idx_t index, PixelTransfer transfer, const PixelRegion &region,
                        duk_idx_t offsetIndex, bool allowNull, const char *function, void *&pixels) {
    return webglPixelArrayFitsType(ctx, index, region.type, function) &&
           resolvePixelPointer(transfer, region, webglGetBufferData(ctx, index), ctx, offsetIndex, allowNull,
                               function, pixels);
}

// The pixels at `index` of an upload that takes a pixel-unpack buffer offset in their
// place: a number is that offset, read whole (the script-bytes offset at `offsetIndex`
// then does not apply); anything else is script bytes, as resolveArrayPixels reads them.
bool resolveUploadPixels(duk_context *ctx, duk_idx_t index, PixelTransfer transfer, const PixelRegion &region,
                         duk_idx_t offsetIndex, bool allowNull, const char *function, const void *&pixels) {
    if (duk_is_number(ctx, index)) {
        return resolveUnpackBufferOffset(ctx, index, function, pixels);
    }
    void *bytes = nullptr;
    if (!resolveArrayPixels(ctx, index, transfer, region, offsetIndex, allowNull, function, bytes)) {
        return false;
    }
    pixels = bytes;
    return true;
}

// texImage2D(target, level, internalformat, format, type, source) or
// texImage2D(target, level, internalformat, width, height, border, format, type, pixels[, srcOffset]),
// pixels being script bytes, null, or an offset into the bound pixel-unpack buffer
duk_ret_t duk_webgl_texImage2D(duk_context *ctx) {
    const duk_idx_t count = duk_get_top(ctx);
    const GLenum target = readWebGlUnsigned(ctx, 0);
    const GLint level = readWebGlInteger(ctx, 1);
    const GLint internalFormat = readWebGlInteger(ctx, 2);
    PixelRegion region{};
    region.depth = 1;
    GLint border = 0;
    duk_idx_t pixelsIndex = 0;
    duk_idx_t offsetIndex = NO_PIXEL_OFFSET;
    if (count == 6) {
        region.format = readWebGlUnsigned(ctx, 3);
        region.type = readWebGlUnsigned(ctx, 4);
        region.width = readSourceDimension(ctx, 5, "width");
        region.height = readSourceDimension(ctx, 5, "height");
        pixelsIndex = 5;
    } else {
        region.width = readWebGlInteger(ctx, 3);
        region.height = readWebGlInteger(ctx, 4);
        border = readWebGlInteger(ctx, 5);
        region.format = readWebGlUnsigned(ctx, 6);
        region.type = readWebGlUnsigned(ctx, 7);
        pixelsIndex = 8;
        offsetIndex = count > 9 ? 9 : NO_PIXEL_OFFSET;
    }
    if (!webglTextureImageFits(target, false, level, region.width, region.height, 1, __func__)) {
        return 0;
    }
    if (isImageArgument(ctx, pixelsIndex)) {
        std::vector<uint8_t> pixels;
        if (convertImageArgument(ctx, pixelsIndex, region, __func__, pixels)) {
            WebGlTightUnpack tight;
            glTexImage2D(target, level, internalFormat, region.width, region.height, border, region.format,
                         region.type, pixels.data());
        }
        return 0;
    }
    // Only the sized form takes an offset into the pixel-unpack buffer in place of its pixels.
    const void *pixels = nullptr;
    if (count == 6) {
        void *bytes = nullptr;
        if (!resolveArrayPixels(ctx, pixelsIndex, PixelTransfer::Unpack2d, region, offsetIndex, true, __func__,
                                bytes)) {
            return 0;
        }
        pixels = bytes;
    } else if (!resolveUploadPixels(ctx, pixelsIndex, PixelTransfer::Unpack2d, region, offsetIndex, true, __func__,
                                    pixels)) {
        return 0;
    }
    glTexImage2D(target, level, internalFormat, region.width, region.height, border, region.format, region.type,
                 pixels);
    return 0;
}

// texSubImage2D(target, level, xoffset, yoffset, width, height, format, type, pixels) or
// texSubImage2D(target, level, xoffset, yoffset, format, type, source), the size then
// being the image's; pixels may be script bytes (then a byte offset into them may
// follow) or an offset into the bound pixel-unpack buffer
duk_ret_t duk_webgl_texSubImage2D(duk_context *ctx) {
    // The seven-argument form has its image where the other has its format.
    const bool imageForm = duk_is_object(ctx, 6);
    const duk_idx_t pixelsIndex = imageForm ? 6 : 8;
    PixelRegion region{};
    region.depth = 1;
    if (imageForm) {
        region.format = readWebGlUnsigned(ctx, 4);
        region.type = readWebGlUnsigned(ctx, 5);
        region.width = readSourceDimension(ctx, 6, "width");
        region.height = readSourceDimension(ctx, 6, "height");
    } else {
        region = PixelRegion{readWebGlUnsigned(ctx, 6), readWebGlUnsigned(ctx, 7), readWebGlInteger(ctx, 4),
                             readWebGlInteger(ctx, 5), 1};
    }
    const GLenum target = readWebGlUnsigned(ctx, 0);
    const GLint level = readWebGlInteger(ctx, 1);
    const TextureBox box{readWebGlInteger(ctx, 2), readWebGlInteger(ctx, 3), 0, region.width, region.height, 1};
    if (imageForm || isImageArgument(ctx, pixelsIndex)) {
        std::vector<uint8_t> pixels;
        if (convertImageArgument(ctx, pixelsIndex, region, __func__, pixels) &&
            webglTextureBoxFits(target, level, box, __func__)) {
            WebGlTightUnpack tight;
            glTexSubImage2D(target, level, readWebGlInteger(ctx, 2), readWebGlInteger(ctx, 3), region.width, region.height,
                            region.format, region.type, pixels.data());
        }
        return 0;
    }
    const void *pixels = nullptr;
    const duk_idx_t offsetIndex = duk_get_top(ctx) > 9 ? 9 : NO_PIXEL_OFFSET;
    if (!resolveUploadPixels(ctx, pixelsIndex, PixelTransfer::Unpack2d, region, offsetIndex, false, __func__,
                             pixels) ||
        !webglTextureBoxFits(target, level, box, __func__)) {
        return 0;
    }
    glTexSubImage2D(target, level, readWebGlInteger(ctx, 2), readWebGlInteger(ctx, 3), region.width, region.height,
                    region.format, region.type, pixels);
    return 0;
}

// texImage3D(target, level, internalformat, width, height, depth, border, format, type, pixels[, srcOffset]);
// pixels may be script bytes, null, an offset into the bound pixel-unpack buffer, or an
// image source whose slices follow each other down the image
duk_ret_t duk_webgl_texImage3D(duk_context *ctx) {
    const duk_idx_t count = duk_get_top(ctx);
    const PixelRegion region{readWebGlUnsigned(ctx, 7), readWebGlUnsigned(ctx, 8), readWebGlInteger(ctx, 3),
                             readWebGlInteger(ctx, 4), readWebGlInteger(ctx, 5)};
    if (!webglTextureImageFits(readWebGlUnsigned(ctx, 0), true, readWebGlInteger(ctx, 1), region.width, region.height,
                               region.depth, __func__)) {
        return 0;
    }
    if (isImageArgument(ctx, 9)) {
        std::vector<uint8_t> pixels;
        if (convertImageArgument(ctx, 9, region, __func__, pixels)) {
            WebGlTightUnpack tight;
            glTexImage3D(readWebGlUnsigned(ctx, 0), readWebGlInteger(ctx, 1), readWebGlInteger(ctx, 2), region.width,
                         region.height, region.depth, readWebGlInteger(ctx, 6), region.format, region.type,
                         pixels.data());
        }
        return 0;
    }
    const void *pixels = nullptr;
    if (!resolveUploadPixels(ctx, 9, PixelTransfer::Unpack3d, region, count > 10 ? 10 : NO_PIXEL_OFFSET, true,
                             __func__, pixels)) {
        return 0;
    }
    glTexImage3D(readWebGlUnsigned(ctx, 0), readWebGlInteger(ctx, 1), readWebGlInteger(ctx, 2), region.width,
                 region.height, region.depth, readWebGlInteger(ctx, 6), region.format, region.type, pixels);
    return 0;
}

// texSubImage3D(target, level, xoffset, yoffset, zoffset, width, height, depth, format, type, pixels[,
// srcOffset]), the pixels being script bytes (srcOffset a byte offset into them), an image
// source, or an offset into the bound pixel-unpack buffer
duk_ret_t duk_webgl_texSubImage3D(duk_context *ctx) {
    const PixelRegion region{readWebGlUnsigned(ctx, 8), readWebGlUnsigned(ctx, 9), readWebGlInteger(ctx, 5),
                             readWebGlInteger(ctx, 6), readWebGlInteger(ctx, 7)};
    const TextureBox box{readWebGlInteger(ctx, 2), readWebGlInteger(ctx, 3), readWebGlInteger(ctx, 4),
                         region.width,        region.height,       region.depth};
    const GLenum target = readWebGlUnsigned(ctx, 0);
    const GLint level = readWebGlInteger(ctx, 1);
    std::vector<uint8_t> converted;
    const void *pixels = nullptr;
    const bool image = isImageArgument(ctx, 10);
    if (image) {
        if (!convertImageArgument(ctx, 10, region, __func__, converted)) {
            return 0;
        }
        pixels = converted.data();
    } else if (duk_is_buffer_data(ctx, 10)) {
        void *bytes = nullptr;
        const duk_idx_t offsetIndex = duk_get_top(ctx) > 11 ? 11 : NO_PIXEL_OFFSET;
        if (!resolveArrayPixels(ctx, 10, PixelTransfer::Unpack3d, region, offsetIndex, false, __func__, bytes)) {
            return 0;
        }
        pixels = bytes;
    } else if (!resolveUnpackBufferOffset(ctx, 10, __func__, pixels)) {
        return 0;
    }
    if (!webglTextureBoxFits(target, level, box, __func__)) {
        return 0;
    }
    std::optional<WebGlTightUnpack> tight;
    if (image) {
        tight.emplace();
    }
    glTexSubImage3D(target, level, readWebGlInteger(ctx, 2), readWebGlInteger(ctx, 3), readWebGlInteger(ctx, 4), region.width,
                    region.height, region.depth, region.format, region.type, pixels);
    return 0;
}

duk_ret_t duk_webgl_texStorage2D(duk_context *ctx) {
    if (hasTextureStorage(__func__)) {
        glTexStorage2D(readWebGlUnsigned(ctx, 0), readWebGlInteger(ctx, 1), readWebGlUnsigned(ctx, 2),
                       readWebGlInteger(ctx, 3), readWebGlInteger(ctx, 4));
    }
    return 0;
}

duk_ret_t duk_webgl_texStorage3D(duk_context *ctx) {
    if (hasTextureStorage(__func__)) {
        glTexStorage3D(readWebGlUnsigned(ctx, 0), readWebGlInteger(ctx, 1), readWebGlUnsigned(ctx, 2),
                       readWebGlInteger(ctx, 3), readWebGlInteger(ctx, 4), readWebGlInteger(ctx, 5));
    }
    return 0;
}

// copyTexImage2D(target, level, internalformat, x, y, width, height, border)
duk_ret_t duk_webgl_copyTexImage2D(duk_context *ctx) {
    const GLenum target = readWebGlUnsigned(ctx, 0);
    const GLint level = readWebGlInteger(ctx, 1);
    const GLsizei width = readWebGlInteger(ctx, 5);
    const GLsizei height = readWebGlInteger(ctx, 6);
    if (webglTextureImageFits(target, false, level, width, height, 1, __func__)) {
        glCopyTexImage2D(target, level, readWebGlUnsigned(ctx, 2), readWebGlInteger(ctx, 3), readWebGlInteger(ctx, 4),
                         width, height, readWebGlInteger(ctx, 7));
    }
    return 0;
}

// copyTexSubImage2D(target, level, xoffset, yoffset, x, y, width, height)
duk_ret_t duk_webgl_copyTexSubImage2D(duk_context *ctx) {
    const TextureBox box{readWebGlInteger(ctx, 2), readWebGlInteger(ctx, 3), 0, readWebGlInteger(ctx, 6), readWebGlInteger(ctx, 7), 1};
    if (!webglTextureBoxFits(readWebGlUnsigned(ctx, 0), readWebGlInteger(ctx, 1), box, __func__) ||
        !webglCopyRectangleFits(readWebGlInteger(ctx, 4), readWebGlInteger(ctx, 5), box.width, box.height, __func__)) {
        return 0;
    }
    glCopyTexSubImage2D(readWebGlUnsigned(ctx, 0), readWebGlInteger(ctx, 1), readWebGlInteger(ctx, 2),
                        readWebGlInteger(ctx, 3), readWebGlInteger(ctx, 4), readWebGlInteger(ctx, 5),
                        readWebGlInteger(ctx, 6), readWebGlInteger(ctx, 7));
    return 0;
}

// copyTexSubImage3D(target, level, xoffset, yoffset, zoffset, x, y, width, height)
duk_ret_t duk_webgl_copyTexSubImage3D(duk_context *ctx) {
    const TextureBox box{readWebGlInteger(ctx, 2), readWebGlInteger(ctx, 3), readWebGlInteger(ctx, 4),
                         readWebGlInteger(ctx, 7), readWebGlInteger(ctx, 8), 1};
    if (!webglTextureBoxFits(readWebGlUnsigned(ctx, 0), readWebGlInteger(ctx, 1), box, __func__) ||
        !webglCopyRectangleFits(readWebGlInteger(ctx, 5), readWebGlInteger(ctx, 6), box.width, box.height, __func__)) {
        return 0;
    }
    glCopyTexSubImage3D(readWebGlUnsigned(ctx, 0), readWebGlInteger(ctx, 1), readWebGlInteger(ctx, 2),
                        readWebGlInteger(ctx, 3), readWebGlInteger(ctx, 4), readWebGlInteger(ctx, 5),
                        readWebGlInteger(ctx, 6), readWebGlInteger(ctx, 7), readWebGlInteger(ctx, 8));
    return 0;
}

// compressedTexImage2D(target, level, internalformat, width, height, border, imageSize, offset)
duk_ret_t duk_webgl_compressedTexImage2D(duk_context *ctx) {
    const void *offset = nullptr;
    if (!webglTextureImageFits(readWebGlUnsigned(ctx, 0), false, readWebGlInteger(ctx, 1), readWebGlInteger(ctx, 3),
                               readWebGlInteger(ctx, 4), 1, __func__) ||
        !resolveUnpackBufferOffset(ctx, 7, __func__, offset)) {
        return 0;
    }
    glCompressedTexImage2D(readWebGlUnsigned(ctx, 0), readWebGlInteger(ctx, 1), readWebGlUnsigned(ctx, 2),
                           readWebGlInteger(ctx, 3), readWebGlInteger(ctx, 4), readWebGlInteger(ctx, 5),
                           readWebGlInteger(ctx, 6), offset);
    return 0;
}

// compressedTexSubImage2D(target, level, xoffset, yoffset, width, height, format, imageSize, offset)
duk_ret_t duk_webgl_compressedTexSubImage2D(duk_context *ctx) {
    const void *offset = nullptr;
    if (!resolveUnpackBufferOffset(ctx, 8, __func__, offset)) {
        return 0;
    }
    const TextureBox box{readWebGlInteger(ctx, 2), readWebGlInteger(ctx, 3), 0, readWebGlInteger(ctx, 4), readWebGlInteger(ctx, 5), 1};
    if (!webglTextureBoxFits(readWebGlUnsigned(ctx, 0), readWebGlInteger(ctx, 1), box, __func__)) {
        return 0;
    }
    glCompressedTexSubImage2D(readWebGlUnsigned(ctx, 0), readWebGlInteger(ctx, 1), readWebGlInteger(ctx, 2),
                              readWebGlInteger(ctx, 3), readWebGlInteger(ctx, 4), readWebGlInteger(ctx, 5),
                              readWebGlUnsigned(ctx, 6), readWebGlInteger(ctx, 7), offset);
    return 0;
}

// compressedTexImage3D(target, level, internalformat, width, height, depth, border, imageSize, offset)
duk_ret_t duk_webgl_compressedTexImage3D(duk_context *ctx) {
    const void *offset = nullptr;
    if (!webglTextureImageFits(readWebGlUnsigned(ctx, 0), true, readWebGlInteger(ctx, 1), readWebGlInteger(ctx, 3),
                               readWebGlInteger(ctx, 4), readWebGlInteger(ctx, 5), __func__) ||
        !resolveUnpackBufferOffset(ctx, 8, __func__, offset)) {
        return 0;
    }
    glCompressedTexImage3D(readWebGlUnsigned(ctx, 0), readWebGlInteger(ctx, 1), readWebGlUnsigned(ctx, 2),
                           readWebGlInteger(ctx, 3), readWebGlInteger(ctx, 4), readWebGlInteger(ctx, 5),
                           readWebGlInteger(ctx, 6), readWebGlInteger(ctx, 7), offset);
    return 0;
}

// compressedTexSubImage3D(target, level, xoffset, yoffset, zoffset, width, height, depth, format, imageSize, offset)
duk_ret_t duk_webgl_compressedTexSubImage3D(duk_context *ctx) {
    const void *offset = nullptr;
    if (!resolveUnpackBufferOffset(ctx, 10, __func__, offset)) {
        return 0;
    }
    const TextureBox box{readWebGlInteger(ctx, 2), readWebGlInteger(ctx, 3), readWebGlInteger(ctx, 4),
                         readWebGlInteger(ctx, 5), readWebGlInteger(ctx, 6), readWebGlInteger(ctx, 7)};
    if (!webglTextureBoxFits(readWebGlUnsigned(ctx, 0), readWebGlInteger(ctx, 1), box, __func__)) {
        return 0;
    }
    glCompressedTexSubImage3D(readWebGlUnsigned(ctx, 0), readWebGlInteger(ctx, 1), readWebGlInteger(ctx, 2),
                              readWebGlInteger(ctx, 3), readWebGlInteger(ctx, 4), readWebGlInteger(ctx, 5),
                              readWebGlInteger(ctx, 6), readWebGlInteger(ctx, 7), readWebGlUnsigned(ctx, 8),
                              readWebGlInteger(ctx, 9), offset);
    return 0;
}

// Samplers

duk_ret_t duk_webgl_createSampler(duk_context *ctx) {
    return webglCreateObject(ctx, glGenSamplers, WebGlObjectKind::Sampler);
}

duk_ret_t duk_webgl_deleteSampler(duk_context *ctx) {
    return webglDeleteObject(ctx, glDeleteSamplers);
}

duk_ret_t duk_webgl_isSampler(duk_context *ctx) {
    return webglIsObject(ctx, glIsSampler);
}

const ScriptFunctionRow TEXTURE_ROWS[] = {
    {"createTexture", duk_webgl_createTexture, 0},
    {"deleteTexture", duk_webgl_deleteTexture, 1},
    {"isTexture", duk_webgl_isTexture, 1},
    WEBGL_METHOD_AS(bindTexture, void(GLenum, WebGlObject), glBindTexture),
    WEBGL_METHOD(activeTexture, glActiveTexture),
    WEBGL_METHOD(texParameterf, glTexParameterf),
    WEBGL_METHOD(texParameteri, glTexParameteri),
    {"texImage2D", duk_webgl_texImage2D, DUK_VARARGS},
    {"texSubImage2D", duk_webgl_texSubImage2D, DUK_VARARGS},
    {"texImage3D", duk_webgl_texImage3D, DUK_VARARGS},
    {"texSubImage3D", duk_webgl_texSubImage3D, DUK_VARARGS},
    {"texStorage2D", duk_webgl_texStorage2D, 5},
    {"texStorage3D", duk_webgl_texStorage3D, 6},
    {"copyTexImage2D", duk_webgl_copyTexImage2D, 8},
    {"copyTexSubImage2D", duk_webgl_copyTexSubImage2D, 8},
    {"copyTexSubImage3D", duk_webgl_copyTexSubImage3D, 9},
    {"compressedTexImage2D", duk_webgl_compressedTexImage2D, 8},
    {"compressedTexSubImage2D", duk_webgl_compressedTexSubImage2D, 9},
    {"compressedTexImage3D", duk_webgl_compressedTexImage3D, 9},
    {"compressedTexSubImage3D", duk_webgl_compressedTexSubImage3D, 11},
    WEBGL_METHOD(generateMipmap, glGenerateMipmap),
};

const ScriptFunctionRow SAMPLER_ROWS[] = {
    {"createSampler", duk_webgl_createSampler, 0},
    {"deleteSampler", duk_webgl_deleteSampler, 1},
    {"isSampler", duk_webgl_isSampler, 1},
    WEBGL_METHOD_AS(bindSampler, void(GLuint, WebGlObject), glBindSampler),
    WEBGL_METHOD_AS(samplerParameteri, void(WebGlObject, GLenum, GLint), glSamplerParameteri),
    WEBGL_METHOD_AS(samplerParameterf, void(WebGlObject, GLenum, GLfloat), glSamplerParameterf),
};

}  // namespace

const WebGlMethodGroup WEBGL_TEXTURE_METHODS = makeWebGlMethodGroup(TEXTURE_ROWS);
const WebGlMethodGroup WEBGL_SAMPLER_METHODS = makeWebGlMethodGroup(SAMPLER_ROWS);
