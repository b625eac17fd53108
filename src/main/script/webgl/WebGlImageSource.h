// Image sources of the texture uploads and the element types of pixel arrays.
//
// An image source is shaped like the browser's ImageData: {width, height, data}, whose
// data holds RGBA pixels of 8 bits per channel, first row first. As in WebGL, an upload
// from an image converts its pixels to the format and type the call names (RGB and
// UNSIGNED_BYTE drops alpha, RED and FLOAT gives the red channel / 255 ...), reads them
// tightly packed whatever the unpack storage says, and is refused while a buffer is
// bound to PIXEL_UNPACK_BUFFER.
#pragma once

#include "script/webgl/WebGlArguments.h"

#include <vector>

struct WebGlImage {
    int32_t width = 0;
    int32_t height = 0;
    ScriptBytes pixels;
};

// True when the argument is an image source: an object that is not buffer data itself,
// with numbers for "width" and "height" (read as signed integers) and buffer data for
// "data". An object with data but no size is no image: its bytes are uploaded as they
// are. The data value is left on the value stack, which keeps its bytes alive while
// the caller uses them.
bool webglReadImage(duk_context *ctx, duk_idx_t index, WebGlImage &image);

// The pixels of an upload of width x height x depth from `image`, converted to `format`
// and `type`: the region starts at the image's first pixel, and its `depth` slices of
// `height` rows follow each other down the image. False, with a refusal in the name of
// `function`, for a pair WebGL does not convert an image to, a region larger than the
// image, data shorter than the image, or a bound pixel-unpack buffer.
bool webglConvertImage(const WebGlImage &image, GLenum format, GLenum type, GLsizei width, GLsizei height,
                       GLsizei depth, const char *function, std::vector<uint8_t> &pixels);

// While one lives, uploads read client memory tightly packed (alignment 1, no row
// length, image height or skipped pixels, rows and images), as converted images are.
class WebGlTightUnpack {
public:
    WebGlTightUnpack();
    ~WebGlTightUnpack();
    WebGlTightUnpack(const WebGlTightUnpack &) = delete;
    WebGlTightUnpack &operator=(const WebGlTightUnpack &) = delete;

private:
    GLint saved[6] = {};
};

// True unless the argument is a typed array whose element type WebGL refuses for pixels
// of `type` (a Uint8Array for FLOAT, a Float32Array for UNSIGNED_BYTE ...); then false,
// with a refusal in the name of `function`. ArrayBuffers, DataViews and anything that
// is not buffer data pass: they are bytes to GL.
bool webglPixelArrayFitsType(duk_context *ctx, duk_idx_t index, GLenum type, const char *function);
