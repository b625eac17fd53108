// Hostile and negative arguments answer as WebGL 2 answers them, on real GL: indexed
// draws past their element buffer and textures past the context's limits are refused
// before GL (where they once ended the program), and negative numbers read modulo 2^32
// as WebIDL reads them, so -1 is an index WebGL refuses or a mask of every bit, and a
// negative byte offset or size is refused. The 64-bit byte offsets and sizes read whole:
// 2^32 is no 0 (which wrote at a buffer's start) and, past WebGL's 2^31 - 1, is refused.
// Each row is one call with the error getError gives and what it changes, read back with
// GL: the picture, the bytes and size of buffers, textures' sizes, formats and first
// texels, attribute 0, the stencil masks and a uniform buffer range. Every row runs in a
// process of its own, so a call that ends the program fails only its own row.
#include "script/webgl/WebGlTestSupport.h"

#include <algorithm>
#include <array>
#include <ostream>
#include <tuple>

namespace {

// A triangle over the whole target at attribute 0 (three vertices, 24 bytes), a 3-byte
// element buffer, a 4 x 4 2D texture, a 2 x 2 x 2 3D texture and a 4 x 4 x 1 2D array
// texture bound, and a 32-byte uniform buffer bound whole to index 0, which also serves
// as the pixel buffer: its first 8 bytes are a red 4 x 4 DXT1 block, the next 8 a blue
// one. Nothing is drawn yet.
const char *const SCENE = R"(
    gl.useProgram(link('layout(location = 0) in vec2 position;' +
                       'void main() { gl_Position = vec4(position, 0.0, 1.0); }', RED));
    gl.bindVertexArray(gl.createVertexArray());
    var vertices = gl.createBuffer();
    gl.bindBuffer(gl.ARRAY_BUFFER, vertices);
    gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 3, -1, -1, 3]), gl.STATIC_DRAW);
    gl.enableVertexAttribArray(0);
    gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, 0);
    gl.vertexAttrib4f(1, 0.25, 0.5, 0.75, 1);
    gl.bindBuffer(gl.ELEMENT_ARRAY_BUFFER, gl.createBuffer());
    gl.bufferData(gl.ELEMENT_ARRAY_BUFFER, new Uint8Array([0, 1, 2]), gl.STATIC_DRAW);
    gl.bindTexture(gl.TEXTURE_2D, gl.createTexture());
    gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA8, 4, 4, 0, gl.RGBA, gl.UNSIGNED_BYTE, null);
    gl.bindTexture(gl.TEXTURE_3D, gl.createTexture());
    gl.texImage3D(gl.TEXTURE_3D, 0, gl.RGBA8, 2, 2, 2, 0, gl.RGBA, gl.UNSIGNED_BYTE, null);
    gl.bindTexture(gl.TEXTURE_2D_ARRAY, gl.createTexture());
    gl.texImage3D(gl.TEXTURE_2D_ARRAY, 0, gl.RGBA8, 4, 4, 1, 0, gl.RGBA, gl.UNSIGNED_BYTE, null);
    var uniforms = gl.createBuffer();
    gl.bindBuffer(gl.UNIFORM_BUFFER, uniforms);
    gl.bufferData(gl.UNIFORM_BUFFER, new Uint8Array([0x00, 0xF8, 0x00, 0xF8, 0, 0, 0, 0, 0x1F, 0, 0x1F, 0, 0, 0, 0, 0,
                                                     16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31]),
                  gl.DYNAMIC_DRAW);
    gl.bindBufferBase(gl.UNIFORM_BUFFER, 0, uniforms);
)";

using Texel = std::array<uint8_t, 4>;

// What the calls may change, read with GL.
struct Snapshot {
    int drawn = 0;  // red pixels of the target
    GLint arraySize = 0;
    std::vector<uint8_t> arrayBytes;
    GLint elementSize = 0;
    GLint texture2dWidth = 0;
    GLint texture2dFormat = 0;
    Texel texture2dTexel{};
    GLint texture3dWidth = 0;
    Texel texture3dTexel{};
    GLint arrayTextureFormat = 0;
    Texel arrayTextureTexel{};
    GLint attribute0Enabled = 0;
    GLint attribute0Size = 0;
    GLint attribute0Divisor = 0;
    void *attribute0Pointer = nullptr;
    std::vector<float> attribute0Current;
    GLuint stencilWriteMask = 0;
    GLuint stencilBackWriteMask = 0;
    GLuint stencilValueMask = 0;
    GLuint stencilBackValueMask = 0;
    GLint uniformBinding = 0;
    GLint64 uniformStart = 0;
    GLint64 uniformSize = 0;
    std::vector<uint8_t> uniformBytes;

    bool operator==(const Snapshot &o) const {
        return drawn == o.drawn && arraySize == o.arraySize && arrayBytes == o.arrayBytes &&
               elementSize == o.elementSize && texture2dWidth == o.texture2dWidth &&
               texture2dFormat == o.texture2dFormat && texture2dTexel == o.texture2dTexel &&
               texture3dWidth == o.texture3dWidth && texture3dTexel == o.texture3dTexel &&
               arrayTextureFormat == o.arrayTextureFormat && arrayTextureTexel == o.arrayTextureTexel &&
               attribute0Enabled == o.attribute0Enabled &&
               attribute0Size == o.attribute0Size && attribute0Divisor == o.attribute0Divisor &&
               attribute0Pointer == o.attribute0Pointer && attribute0Current == o.attribute0Current &&
               stencilWriteMask == o.stencilWriteMask && stencilBackWriteMask == o.stencilBackWriteMask &&
               stencilValueMask == o.stencilValueMask && stencilBackValueMask == o.stencilBackValueMask &&
               uniformBinding == o.uniformBinding && uniformStart == o.uniformStart && uniformSize == o.uniformSize &&
               uniformBytes == o.uniformBytes;
    }
};

std::ostream &operator<<(std::ostream &out, const Texel &texel) {
    return out << "(" << int(texel[0]) << "," << int(texel[1]) << "," << int(texel[2]) << "," << int(texel[3]) << ")";
}

std::ostream &operator<<(std::ostream &out, const std::vector<uint8_t> &bytes) {
    for (uint8_t byte : bytes) {
        out << " " << int(byte);
    }
    return out;
}

std::ostream &operator<<(std::ostream &out, const Snapshot &s) {
    return out << "drawn " << s.drawn << ", array buffer " << s.arraySize << " bytes" << s.arrayBytes
               << ", element buffer " << s.elementSize << " bytes, textures " << s.texture2dWidth << " 0x" << std::hex
               << s.texture2dFormat << std::dec << " " << s.texture2dTexel << " / " << s.texture3dWidth << " "
               << s.texture3dTexel << " / 0x" << std::hex << s.arrayTextureFormat << std::dec << " "
               << s.arrayTextureTexel << ", attribute 0 enabled "
               << s.attribute0Enabled << " size " << s.attribute0Size << " divisor " << s.attribute0Divisor
               << " pointer " << s.attribute0Pointer << " current " << s.attribute0Current[0] << ","
               << s.attribute0Current[3] << ", stencil masks " << std::hex << s.stencilWriteMask << "/"
               << s.stencilBackWriteMask << "/" << s.stencilValueMask << "/" << s.stencilBackValueMask << std::dec
               << ", uniform range " << s.uniformBinding << " " << s.uniformStart << "+" << s.uniformSize
               << ", uniform buffer" << s.uniformBytes;
}

// The first texel of level 0 of the texture bound to `target`, as RGBA bytes.
Texel firstTexel(GLenum target) {
    GLint size[3] = {0, 0, 0};
    glGetTexLevelParameteriv(target, 0, GL_TEXTURE_WIDTH, &size[0]);
    glGetTexLevelParameteriv(target, 0, GL_TEXTURE_HEIGHT, &size[1]);
    glGetTexLevelParameteriv(target, 0, GL_TEXTURE_DEPTH, &size[2]);
    std::vector<uint8_t> image(static_cast<size_t>(size[0]) * static_cast<size_t>(size[1]) *
                                   static_cast<size_t>(size[2]) * 4 + 4,
                               0);
    glGetTexImage(target, 0, GL_RGBA, GL_UNSIGNED_BYTE, image.data());
    return {image[0], image[1], image[2], image[3]};
}

// In 64 bits: the integer query gives a mask of every bit as 2^31 - 1.
GLuint unsignedInteger(GLenum name) {
    GLint64 value = 0;
    glGetInteger64v(name, &value);
    return static_cast<GLuint>(value);
}

Snapshot takeSnapshot(int drawn) {
    Snapshot s;
    s.drawn = drawn;
    glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &s.arraySize);
    s.arrayBytes = arrayBufferBytes(static_cast<size_t>(s.arraySize));
    glGetBufferParameteriv(GL_ELEMENT_ARRAY_BUFFER, GL_BUFFER_SIZE, &s.elementSize);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &s.texture2dWidth);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &s.texture2dFormat);
    s.texture2dTexel = firstTexel(GL_TEXTURE_2D);
    glGetTexLevelParameteriv(GL_TEXTURE_3D, 0, GL_TEXTURE_WIDTH, &s.texture3dWidth);
    s.texture3dTexel = firstTexel(GL_TEXTURE_3D);
    glGetTexLevelParameteriv(GL_TEXTURE_2D_ARRAY, 0, GL_TEXTURE_INTERNAL_FORMAT, &s.arrayTextureFormat);
    s.arrayTextureTexel = firstTexel(GL_TEXTURE_2D_ARRAY);
    glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &s.attribute0Enabled);
    glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_SIZE, &s.attribute0Size);
    glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_DIVISOR, &s.attribute0Divisor);
    glGetVertexAttribPointerv(0, GL_VERTEX_ATTRIB_ARRAY_POINTER, &s.attribute0Pointer);
    s.attribute0Current.assign(4, -1.0f);
    glGetVertexAttribfv(0, GL_CURRENT_VERTEX_ATTRIB, s.attribute0Current.data());
    s.stencilWriteMask = unsignedInteger(GL_STENCIL_WRITEMASK);
    s.stencilBackWriteMask = unsignedInteger(GL_STENCIL_BACK_WRITEMASK);
    s.stencilValueMask = unsignedInteger(GL_STENCIL_VALUE_MASK);
    s.stencilBackValueMask = unsignedInteger(GL_STENCIL_BACK_VALUE_MASK);
    glGetIntegeri_v(GL_UNIFORM_BUFFER_BINDING, 0, &s.uniformBinding);
    glGetInteger64i_v(GL_UNIFORM_BUFFER_START, 0, &s.uniformStart);
    glGetInteger64i_v(GL_UNIFORM_BUFFER_SIZE, 0, &s.uniformSize);
    s.uniformBytes.assign(32, 0);
    glGetBufferSubData(GL_UNIFORM_BUFFER, 0, 32, s.uniformBytes.data());
    return s;
}

struct HostileCall {
    const char *name;
    const char *setup;  // run before the snapshot
    const char *call;
    GLenum error;
    // What WebGL changes; nothing when null.
    void (*change)(Snapshot &expected);
};

std::ostream &operator<<(std::ostream &out, const HostileCall &call) {
    return out << call.call;
}

constexpr GLuint EVERY_BIT = 0xFFFFFFFFu;

// The pixel-buffer uploads and read-backs bind the uniform buffer for the call alone.
#define UNPACKED(upload)                                                                                               \
    "gl.bindBuffer(gl.PIXEL_UNPACK_BUFFER, uniforms); " upload "; gl.bindBuffer(gl.PIXEL_UNPACK_BUFFER, null)"
#define PACKED(readBack)                                                                                               \
    "gl.bindBuffer(gl.PIXEL_PACK_BUFFER, uniforms); " readBack "; gl.bindBuffer(gl.PIXEL_PACK_BUFFER, null)"

const HostileCall CALLS[] = {
    // Indexed draws past the 3-byte element buffer: WebGL refuses them, GL ended the program.
    {"ElementsOf2To24Bytes", "", "gl.drawElements(gl.TRIANGLES, 16777216, gl.UNSIGNED_BYTE, 0)", GL_INVALID_OPERATION,
     nullptr},
    {"ElementsOfTheLargestCount", "", "gl.drawElements(gl.TRIANGLES, 2147483647, gl.UNSIGNED_BYTE, 0)",
     GL_INVALID_OPERATION, nullptr},
    {"ElementsOf2To16Bytes", "", "gl.drawElements(gl.TRIANGLES, 65536, gl.UNSIGNED_BYTE, 0)", GL_INVALID_OPERATION,
     nullptr},
    {"ElementsOf2To24Shorts", "", "gl.drawElements(gl.TRIANGLES, 16777216, gl.UNSIGNED_SHORT, 0)", GL_INVALID_OPERATION,
     nullptr},
    {"RangeElementsOf2To24Bytes", "", "gl.drawRangeElements(gl.TRIANGLES, 0, 2, 16777216, gl.UNSIGNED_BYTE, 0)",
     GL_INVALID_OPERATION, nullptr},
    {"ElementsInstancedOf2To24Bytes", "", "gl.drawElementsInstanced(gl.TRIANGLES, 16777216, gl.UNSIGNED_BYTE, 0, 1)",
     GL_INVALID_OPERATION, nullptr},
    {"ElementsAnIndexPastTheBuffer", "", "gl.drawElements(gl.TRIANGLES, 3, gl.UNSIGNED_BYTE, 1)", GL_INVALID_OPERATION,
     nullptr},
    // The index offset must fall on a whole index, as WebGL has it.
    {"ElementsAtAnOffsetBetweenIndices",
     "gl.bufferData(gl.ELEMENT_ARRAY_BUFFER, new Uint16Array([0, 1, 2, 0]), gl.STATIC_DRAW)",
     "gl.drawElements(gl.TRIANGLES, 3, gl.UNSIGNED_SHORT, 1)", GL_INVALID_OPERATION, nullptr},
    {"ElementsThatFit", "", "gl.drawElements(gl.TRIANGLES, 3, gl.UNSIGNED_BYTE, 0)", GL_NO_ERROR,
     [](Snapshot &s) { s.drawn = 256; }},
    // Textures past the context's limits: WebGL refuses them, GL ended the program.
    {"TexImage2DOf1e8Texels", "",
     "gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA8, 100000000, 1, 0, gl.RGBA, gl.UNSIGNED_BYTE, null)", GL_INVALID_VALUE,
     nullptr},
    {"TexImage2DOf2To25Texels", "",
     "gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA8, 33554432, 1, 0, gl.RGBA, gl.UNSIGNED_BYTE, null)", GL_INVALID_VALUE,
     nullptr},
    {"TexImage2DOf2To26Texels", "",
     "gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA8, 67108864, 1, 0, gl.RGBA, gl.UNSIGNED_BYTE, null)", GL_INVALID_VALUE,
     nullptr},
    {"TexImage2DOfTheLargestWidth", "",
     "gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA8, 2147483647, 1, 0, gl.RGBA, gl.UNSIGNED_BYTE, null)", GL_INVALID_VALUE,
     nullptr},
    {"TexImage2DOf1e8Rows", "",
     "gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA8, 1, 100000000, 0, gl.RGBA, gl.UNSIGNED_BYTE, null)", GL_INVALID_VALUE,
     nullptr},
    {"TexImage2DPastTheLevelsLimit", "",
     "gl.texImage2D(gl.TEXTURE_2D, 4, gl.RGBA8, gl.getParameter(gl.MAX_TEXTURE_SIZE), 1, 0, gl.RGBA, gl.UNSIGNED_BYTE, "
     "null)",
     GL_INVALID_VALUE, nullptr},
    {"TexImage3DOf1e8Texels", "",
     "gl.texImage3D(gl.TEXTURE_3D, 0, gl.RGBA8, 100000000, 1, 1, 0, gl.RGBA, gl.UNSIGNED_BYTE, null)", GL_INVALID_VALUE,
     nullptr},
    {"TexImage3DOf1e8Slices", "",
     "gl.texImage3D(gl.TEXTURE_3D, 0, gl.RGBA8, 1, 1, 100000000, 0, gl.RGBA, gl.UNSIGNED_BYTE, null)", GL_INVALID_VALUE,
     nullptr},
    {"CopyTexImage2DOf1e8Texels", "", "gl.copyTexImage2D(gl.TEXTURE_2D, 0, gl.RGBA8, 0, 0, 100000000, 1, 0)",
     GL_INVALID_VALUE, nullptr},
    {"TexImage2DThatFits", "", "gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA8, 8, 8, 0, gl.RGBA, gl.UNSIGNED_BYTE, null)",
     GL_NO_ERROR, [](Snapshot &s) { s.texture2dWidth = 8; }},
    // A location of -1 (an attribute the compiler removed) is index 4294967295, which
    // WebGL refuses: attribute 0 stays as it was.
    {"EnableAttributeMinusOne", "gl.disableVertexAttribArray(0)", "gl.enableVertexAttribArray(-1)", GL_INVALID_VALUE,
     nullptr},
    {"DisableAttributeMinusOne", "", "gl.disableVertexAttribArray(-1)", GL_INVALID_VALUE, nullptr},
    {"AttributePointerMinusOne", "", "gl.vertexAttribPointer(-1, 4, gl.FLOAT, false, 0, 8)", GL_INVALID_VALUE, nullptr},
    {"AttributeDivisorMinusOne", "", "gl.vertexAttribDivisor(-1, 1)", GL_INVALID_VALUE, nullptr},
    {"Attribute4fMinusOne", "", "gl.vertexAttrib4f(-1, 9, 9, 9, 9)", GL_INVALID_VALUE, nullptr},
    // Masks of ~0 hold every bit.
    {"StencilMaskOfEveryBit", "gl.stencilMask(0)", "gl.stencilMask(~0)", GL_NO_ERROR,
     [](Snapshot &s) { s.stencilWriteMask = s.stencilBackWriteMask = EVERY_BIT; }},
    {"StencilFuncMaskOfEveryBit", "gl.stencilFunc(gl.ALWAYS, 0, 0)", "gl.stencilFunc(gl.ALWAYS, 1, ~0)", GL_NO_ERROR,
     [](Snapshot &s) { s.stencilValueMask = s.stencilBackValueMask = EVERY_BIT; }},
    {"StencilMaskSeparateOfEveryBit", "gl.stencilMask(0)", "gl.stencilMaskSeparate(gl.BACK, -1)", GL_NO_ERROR,
     [](Snapshot &s) { s.stencilBackWriteMask = EVERY_BIT; }},
    // A clear of every bit names bits that are no buffer.
    {"ClearOfEveryBit", "", "gl.clearColor(1, 0, 0, 1); gl.clear(~0)", GL_INVALID_VALUE, nullptr},
    // Negative byte offsets and sizes are refused, and nothing changes.
    {"BindBufferRangeAtANegativeOffset", "", "gl.bindBufferRange(gl.UNIFORM_BUFFER, 0, uniforms, -256, 16)",
     GL_INVALID_VALUE, nullptr},
    {"BindBufferRangeOfANegativeSize", "", "gl.bindBufferRange(gl.UNIFORM_BUFFER, 0, uniforms, 0, -16)",
     GL_INVALID_VALUE, nullptr},
    {"BufferSubDataAtANegativeOffset", "", "gl.bufferSubData(gl.ARRAY_BUFFER, -4, new Uint8Array([9, 9, 9, 9]))",
     GL_INVALID_VALUE, nullptr},
    {"BufferDataOfANegativeSize", "", "gl.bufferData(gl.ARRAY_BUFFER, -1, gl.STATIC_DRAW)", GL_INVALID_VALUE, nullptr},
    {"BufferDataOfANegativeLength", "", "gl.bufferData(gl.ARRAY_BUFFER, new Uint8Array(8), gl.STATIC_DRAW, 0, -4)",
     GL_INVALID_VALUE, nullptr},
    {"BufferSubDataOfANegativeLength", "", "gl.bufferSubData(gl.ARRAY_BUFFER, 0, new Uint8Array([9, 9, 9, 9]), 0, -2)",
     GL_INVALID_VALUE, nullptr},
    {"CopyBufferSubDataOfANegativeSize", "gl.bindBuffer(gl.COPY_READ_BUFFER, uniforms)",
     "gl.copyBufferSubData(gl.COPY_READ_BUFFER, gl.ARRAY_BUFFER, 0, 0, -8)", GL_INVALID_VALUE, nullptr},
    {"CopyBufferSubDataAtANegativeOffset", "gl.bindBuffer(gl.COPY_READ_BUFFER, uniforms)",
     "gl.copyBufferSubData(gl.COPY_READ_BUFFER, gl.ARRAY_BUFFER, 0, -8, 8)", GL_INVALID_VALUE, nullptr},
    // A number in place of the pixels is an offset into the bound pixel buffer, 0 too:
    // without one WebGL refuses it, where it once allocated the texture empty.
    {"TexImage2DOffsetWithoutAPixelBuffer", "",
     "gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA8, 1, 1, 0, gl.RGBA, gl.UNSIGNED_BYTE, 16)", GL_INVALID_OPERATION,
     nullptr},
    {"TexImage2DOffsetZeroWithoutAPixelBuffer", "",
     "gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA8, 1, 1, 0, gl.RGBA, gl.UNSIGNED_BYTE, 0)", GL_INVALID_OPERATION,
     nullptr},
    {"TexImage3DOffsetWithoutAPixelBuffer", "",
     "gl.texImage3D(gl.TEXTURE_3D, 0, gl.RGBA8, 1, 1, 1, 0, gl.RGBA, gl.UNSIGNED_BYTE, 16)", GL_INVALID_OPERATION,
     nullptr},
    {"TexSubImage2DOffsetWithoutAPixelBuffer", "",
     "gl.texSubImage2D(gl.TEXTURE_2D, 0, 0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, 16)", GL_INVALID_OPERATION, nullptr},
    {"ReadPixelsOffsetWithoutAPixelBuffer", "", "gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, 16)",
     GL_INVALID_OPERATION, nullptr},
    // readPixels looks at the offset's sign before the buffer, the uploads after; past
    // 2^31 - 1 without a buffer it is the buffer that is missing.
    {"ReadPixelsNegativeOffsetWithoutAPixelBuffer", "", "gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, -1)",
     GL_INVALID_VALUE, nullptr},
    {"ReadPixelsOffsetOf2To32WithoutAPixelBuffer", "",
     "gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, 4294967296)", GL_INVALID_OPERATION, nullptr},
    {"TexImage2DNegativeOffsetWithoutAPixelBuffer", "",
     "gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA8, 1, 1, 0, gl.RGBA, gl.UNSIGNED_BYTE, -1)", GL_INVALID_OPERATION,
     nullptr},
    // GL refuses an offset whose pixels pass the end of the 32-byte buffer.
    {"TexImage2DOffsetPastThePixelBuffer", "",
     UNPACKED("gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA8, 1, 1, 0, gl.RGBA, gl.UNSIGNED_BYTE, 29)"),
     GL_INVALID_OPERATION, nullptr},
    {"TexImage3DOffsetPastThePixelBuffer", "",
     UNPACKED("gl.texImage3D(gl.TEXTURE_3D, 0, gl.RGBA8, 1, 1, 1, 0, gl.RGBA, gl.UNSIGNED_BYTE, 29)"),
     GL_INVALID_OPERATION, nullptr},
    {"TexSubImage2DOffsetPastThePixelBuffer", "",
     UNPACKED("gl.texSubImage2D(gl.TEXTURE_2D, 0, 0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, 29)"), GL_INVALID_OPERATION,
     nullptr},
    {"TexSubImage3DOffsetPastThePixelBuffer", "",
     UNPACKED("gl.texSubImage3D(gl.TEXTURE_3D, 0, 0, 0, 0, 1, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, 29)"),
     GL_INVALID_OPERATION, nullptr},
    {"ReadPixelsOffsetPastThePixelBuffer", "", PACKED("gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, 29)"),
     GL_INVALID_OPERATION, nullptr},
    // With a pixel buffer bound, null reads from its start, and script bytes are refused.
    {"TexImage2DNullWithAPixelBufferReadsItsStart", "",
     UNPACKED("gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA8, 1, 1, 0, gl.RGBA, gl.UNSIGNED_BYTE, null)"), GL_NO_ERROR,
     [](Snapshot &s) {
         s.texture2dWidth = 1;
         s.texture2dTexel = {0x00, 0xF8, 0x00, 0xF8};
     }},
    {"TexImage3DNullWithAPixelBufferReadsItsStart", "",
     UNPACKED("gl.texImage3D(gl.TEXTURE_3D, 0, gl.RGBA8, 1, 1, 1, 0, gl.RGBA, gl.UNSIGNED_BYTE, null)"), GL_NO_ERROR,
     [](Snapshot &s) {
         s.texture3dWidth = 1;
         s.texture3dTexel = {0x00, 0xF8, 0x00, 0xF8};
     }},
    {"TexImage2DTypedArrayWithAPixelBuffer", "",
     UNPACKED("gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA8, 1, 1, 0, gl.RGBA, gl.UNSIGNED_BYTE, new Uint8Array(4))"),
     GL_INVALID_OPERATION, nullptr},
    {"TexImage3DTypedArrayWithAPixelBuffer", "",
     UNPACKED("gl.texImage3D(gl.TEXTURE_3D, 0, gl.RGBA8, 1, 1, 1, 0, gl.RGBA, gl.UNSIGNED_BYTE, new Uint8Array(4))"),
     GL_INVALID_OPERATION, nullptr},
    {"TexSubImage2DTypedArrayWithAPixelBuffer", "",
     UNPACKED("gl.texSubImage2D(gl.TEXTURE_2D, 0, 0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, new Uint8Array(4))"),
     GL_INVALID_OPERATION, nullptr},
    {"TexSubImage3DTypedArrayWithAPixelBuffer", "",
     UNPACKED("gl.texSubImage3D(gl.TEXTURE_3D, 0, 0, 0, 0, 1, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, new Uint8Array(4))"),
     GL_INVALID_OPERATION, nullptr},
    {"ReadPixelsTypedArrayWithAPixelBuffer", "",
     PACKED("var a = new Uint8Array(4); gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, a);"
            "if (a[2] !== 0) throw new Error('written')"),
     GL_INVALID_OPERATION, nullptr},
};

class WebGlSceneCall : public WebGlTest {
protected:
    // Runs `call` after the scene and `setup`: it must give `error` and change only what
    // `change` makes of the snapshot taken before it (nothing when null).
    void expectCall(const std::string &setup, const std::string &call, GLenum error, void (*change)(Snapshot &)) {
        ASSERT_EQ(valueOf(std::string(webglDrawTargetScript()) + SCENE + setup + "; gl.getError()"), "0");
        const Snapshot before = takeSnapshot(std::stoi(valueOf("drawn()")));
        std::string given;
        captureStandardOutput([&] { given = valueOf(call + "; gl.getError()"); });
        EXPECT_EQ(given, std::to_string(error));
        EXPECT_EQ(valueOf("gl.getError()"), "0");
        Snapshot expected = before;
        if (change) {
            change(expected);
        }
        EXPECT_EQ(takeSnapshot(std::stoi(valueOf("drawn()"))), expected);
    }
};

class WebGlHostileArgument : public WebGlSceneCall, public ::testing::WithParamInterface<HostileCall> {};

TEST_P(WebGlHostileArgument, GivesWebGlsErrorAndChangesOnlyWhatWebGlChanges) {
    const HostileCall &call = GetParam();
    expectCall(call.setup, call.call, call.error, call.change);
}

INSTANTIATE_TEST_SUITE_P(Calls, WebGlHostileArgument, ::testing::ValuesIn(CALLS),
                         [](const ::testing::TestParamInfo<HostileCall> &info) {
                             return std::string(info.param.name);
                         });

// A 64-bit byte offset or size (GLintptr, GLsizeiptr), a value of it WebGL takes, and
// what that value changes; `$` in the call stands for the argument.
struct WideArgument {
    const char *name;
    const char *setup;
    const char *call;
    const char *valid;
    void (*change)(Snapshot &expected);
};

void setBytes(std::vector<uint8_t> &bytes, size_t at, std::initializer_list<uint8_t> values) {
    std::copy(values.begin(), values.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
}

void copyBytes(std::vector<uint8_t> &to, size_t at, const std::vector<uint8_t> &from, size_t start, size_t count) {
    std::copy_n(from.begin() + static_cast<std::ptrdiff_t>(start), count, to.begin() + static_cast<std::ptrdiff_t>(at));
}

Texel texelAt(const std::vector<uint8_t> &bytes, size_t at) {
    return {bytes[at], bytes[at + 1], bytes[at + 2], bytes[at + 3]};
}

constexpr GLint DXT1_RGB = 0x83F0;
constexpr Texel BLUE = {0, 0, 255, 255};

const WideArgument WIDE_ARGUMENTS[] = {
    {"BufferDataSize", "", "gl.bufferData(gl.ELEMENT_ARRAY_BUFFER, $, gl.STATIC_DRAW)", "16",
     [](Snapshot &s) { s.elementSize = 16; }},
    {"BufferSubDataOffset", "", "gl.bufferSubData(gl.ARRAY_BUFFER, $, new Uint8Array([9, 9, 9, 9]))", "8",
     [](Snapshot &s) { setBytes(s.arrayBytes, 8, {9, 9, 9, 9}); }},
    {"CopyBufferSubDataReadOffset", "gl.bindBuffer(gl.COPY_READ_BUFFER, uniforms)",
     "gl.copyBufferSubData(gl.COPY_READ_BUFFER, gl.ARRAY_BUFFER, $, 0, 4)", "20",
     [](Snapshot &s) { copyBytes(s.arrayBytes, 0, s.uniformBytes, 20, 4); }},
    {"CopyBufferSubDataWriteOffset", "gl.bindBuffer(gl.COPY_READ_BUFFER, uniforms)",
     "gl.copyBufferSubData(gl.COPY_READ_BUFFER, gl.ARRAY_BUFFER, 16, $, 4)", "8",
     [](Snapshot &s) { copyBytes(s.arrayBytes, 8, s.uniformBytes, 16, 4); }},
    {"CopyBufferSubDataSize", "gl.bindBuffer(gl.COPY_READ_BUFFER, uniforms)",
     "gl.copyBufferSubData(gl.COPY_READ_BUFFER, gl.ARRAY_BUFFER, 16, 0, $)", "4",
     [](Snapshot &s) { copyBytes(s.arrayBytes, 0, s.uniformBytes, 16, 4); }},
    {"BindBufferRangeOffset", "", "gl.bindBufferRange(gl.UNIFORM_BUFFER, 0, uniforms, $, 16)", "16",
     [](Snapshot &s) { s.uniformStart = s.uniformSize = 16; }},
    {"BindBufferRangeSize", "", "gl.bindBufferRange(gl.UNIFORM_BUFFER, 0, uniforms, 0, $)", "16",
     [](Snapshot &s) { s.uniformSize = 16; }},
    {"VertexAttribPointerOffset", "", "gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, $)", "8",
     [](Snapshot &s) { s.attribute0Pointer = reinterpret_cast<void *>(8); }},
    {"VertexAttribIPointerOffset", "", "gl.vertexAttribIPointer(0, 2, gl.INT, 0, $)", "8",
     [](Snapshot &s) { s.attribute0Pointer = reinterpret_cast<void *>(8); }},
    // Indices 0, 0, 0 draw nothing; the triangle's 0, 1, 2 follow at byte 3.
    {"DrawElementsOffset", "gl.bufferData(gl.ELEMENT_ARRAY_BUFFER, new Uint8Array([0, 0, 0, 0, 1, 2]), gl.STATIC_DRAW)",
     "gl.drawElements(gl.TRIANGLES, 3, gl.UNSIGNED_BYTE, $)", "3", [](Snapshot &s) { s.drawn = 256; }},
    {"DrawElementsInstancedOffset",
     "gl.bufferData(gl.ELEMENT_ARRAY_BUFFER, new Uint8Array([0, 0, 0, 0, 1, 2]), gl.STATIC_DRAW)",
     "gl.drawElementsInstanced(gl.TRIANGLES, 3, gl.UNSIGNED_BYTE, $, 1)", "3", [](Snapshot &s) { s.drawn = 256; }},
    {"DrawRangeElementsOffset",
     "gl.bufferData(gl.ELEMENT_ARRAY_BUFFER, new Uint8Array([0, 0, 0, 0, 1, 2]), gl.STATIC_DRAW)",
     "gl.drawRangeElements(gl.TRIANGLES, 0, 2, 3, gl.UNSIGNED_BYTE, $)", "3", [](Snapshot &s) { s.drawn = 256; }},
    // Pixel-buffer offsets of the uploads and of readPixels.
    {"TexImage2DPixelBufferOffset", "",
     UNPACKED("gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA8, 1, 1, 0, gl.RGBA, gl.UNSIGNED_BYTE, null, $)"), "16",
     [](Snapshot &s) {
         s.texture2dWidth = 1;
         s.texture2dTexel = texelAt(s.uniformBytes, 16);
     }},
    {"TexImage2DOffsetInPlaceOfPixels", "",
     UNPACKED("gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA8, 1, 1, 0, gl.RGBA, gl.UNSIGNED_BYTE, $)"), "16",
     [](Snapshot &s) {
         s.texture2dWidth = 1;
         s.texture2dTexel = texelAt(s.uniformBytes, 16);
     }},
    {"TexSubImage2DPixelBufferOffset", "",
     UNPACKED("gl.texSubImage2D(gl.TEXTURE_2D, 0, 0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, $)"), "16",
     [](Snapshot &s) { s.texture2dTexel = texelAt(s.uniformBytes, 16); }},
    {"TexImage3DPixelBufferOffset", "",
     UNPACKED("gl.texImage3D(gl.TEXTURE_3D, 0, gl.RGBA8, 1, 1, 1, 0, gl.RGBA, gl.UNSIGNED_BYTE, null, $)"), "16",
     [](Snapshot &s) {
         s.texture3dWidth = 1;
         s.texture3dTexel = texelAt(s.uniformBytes, 16);
     }},
    {"TexImage3DOffsetInPlaceOfPixels", "",
     UNPACKED("gl.texImage3D(gl.TEXTURE_3D, 0, gl.RGBA8, 1, 1, 1, 0, gl.RGBA, gl.UNSIGNED_BYTE, $)"), "16",
     [](Snapshot &s) {
         s.texture3dWidth = 1;
         s.texture3dTexel = texelAt(s.uniformBytes, 16);
     }},
    {"TexSubImage3DPixelBufferOffset", "",
     UNPACKED("gl.texSubImage3D(gl.TEXTURE_3D, 0, 0, 0, 0, 1, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, $)"), "16",
     [](Snapshot &s) { s.texture3dTexel = texelAt(s.uniformBytes, 16); }},
    {"CompressedTexImage2DOffset", "", UNPACKED("gl.compressedTexImage2D(gl.TEXTURE_2D, 0, 0x83F0, 4, 4, 0, 8, $)"),
     "8",
     [](Snapshot &s) {
         s.texture2dFormat = DXT1_RGB;
         s.texture2dTexel = BLUE;
     }},
    {"CompressedTexSubImage2DOffset", UNPACKED("gl.compressedTexImage2D(gl.TEXTURE_2D, 0, 0x83F0, 4, 4, 0, 8, 0)"),
     UNPACKED("gl.compressedTexSubImage2D(gl.TEXTURE_2D, 0, 0, 0, 4, 4, 0x83F0, 8, $)"), "8",
     [](Snapshot &s) { s.texture2dTexel = BLUE; }},
    {"CompressedTexImage3DOffset", "",
     UNPACKED("gl.compressedTexImage3D(gl.TEXTURE_2D_ARRAY, 0, 0x83F0, 4, 4, 1, 0, 8, $)"), "8",
     [](Snapshot &s) {
         s.arrayTextureFormat = DXT1_RGB;
         s.arrayTextureTexel = BLUE;
     }},
    {"CompressedTexSubImage3DOffset",
     UNPACKED("gl.compressedTexImage3D(gl.TEXTURE_2D_ARRAY, 0, 0x83F0, 4, 4, 1, 0, 8, 0)"),
     UNPACKED("gl.compressedTexSubImage3D(gl.TEXTURE_2D_ARRAY, 0, 0, 0, 0, 4, 4, 1, 0x83F0, 8, $)"), "8",
     [](Snapshot &s) { s.arrayTextureTexel = BLUE; }},
    // The target is cleared blue.
    {"ReadPixelsPixelBufferOffset", "", PACKED("gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, null, $)"), "20",
     [](Snapshot &s) { setBytes(s.uniformBytes, 20, {0, 0, 255, 255}); }},
    {"ReadPixelsOffsetInPlaceOfData", "", PACKED("gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, $)"), "16",
     [](Snapshot &s) { setBytes(s.uniformBytes, 16, {0, 0, 255, 255}); }},
};

std::ostream &operator<<(std::ostream &out, const WideArgument &argument) {
    return out << argument.call;
}

// Each argument with 2^32, 2^32 plus the value WebGL takes, 2^53, -1, and that value.
struct WideValue {
    const char *name;
    const char *prefix;  // before the valid value; the whole value when `valid` is false
    bool valid;          // the valid value is part of it
};
const WideValue WIDE_VALUES[] = {
    {"TwoTo32", "4294967296", false},
    {"TwoTo32PlusAValidValue", "4294967296 + ", true},
    {"TwoTo53", "9007199254740992", false},
    {"MinusOne", "-1", false},
    {"AValidValue", "", true},
};

std::ostream &operator<<(std::ostream &out, const WideValue &value) {
    return out << value.prefix << (value.valid ? "a valid value" : "");
}

using WideCall = std::tuple<WideArgument, WideValue>;

class WebGlWideArgument : public WebGlSceneCall, public ::testing::WithParamInterface<WideCall> {};

// WebGL reads the value whole: anything but the valid one is negative or past 2^31 - 1,
// refused with INVALID_VALUE, and changes nothing. Chromium changes nothing either but
// answers INVALID_OPERATION past 2^31 - 1; only its compressed uploads read the offset
// modulo 2^32 and upload from the pixel buffer's start, as gl once did everywhere.
TEST_P(WebGlWideArgument, ReadsWholeAndGivesWebGlsErrorChangingOnlyWhatWebGlChanges) {
    const auto &[argument, value] = GetParam();
    const bool accepted = value.valid && value.prefix[0] == '\0';
    std::string call = argument.call;
    call.replace(call.find('$'), 1, std::string("(") + value.prefix + (value.valid ? argument.valid : "") + ")");
    expectCall(argument.setup, call, accepted ? GL_NO_ERROR : GL_INVALID_VALUE, accepted ? argument.change : nullptr);
}

INSTANTIATE_TEST_SUITE_P(Calls, WebGlWideArgument,
                         ::testing::Combine(::testing::ValuesIn(WIDE_ARGUMENTS), ::testing::ValuesIn(WIDE_VALUES)),
                         [](const ::testing::TestParamInfo<WideCall> &info) {
                             return std::string(std::get<0>(info.param).name) + "Of" + std::get<1>(info.param).name;
                         });

// The sync time-outs read whole too. waitSync takes only -1 (no time-out), which 2^32 - 1
// read modulo 2^32 once was. clientWaitSync waits at most 4294967295 ns; a negative
// time-out, which WebGL reads as past any wait it allows, fails, and so does one from 2^63
// up to 2^64, which the signed 64-bit reading makes negative. (Chromium allows no
// wait at all, its MAX_CLIENT_WAIT_TIMEOUT_WEBGL being 0, and fails every time-out but
// 0; a demo may block the engine's thread for up to its limit.)
TEST_F(WebGlTest, SyncTimeOutsReadWhole) {
    ASSERT_EQ(valueOf("var sync = gl.fenceSync(gl.SYNC_GPU_COMMANDS_COMPLETE, 0); gl.finish(); gl.getError()"), "0");
    struct Case {
        const char *call;
        std::string result;  // what the call gives (nothing for undefined), then getError
    };
    const std::string waited = ",0";
    const std::string refused = "," + std::to_string(GL_INVALID_VALUE);
    const std::string signaled = std::to_string(GL_ALREADY_SIGNALED) + ",0";
    const std::string failed = std::to_string(GL_WAIT_FAILED) + "," + std::to_string(GL_INVALID_OPERATION);
    const Case cases[] = {
        {"gl.waitSync(sync, 0, 4294967296)", refused},
        {"gl.waitSync(sync, 0, 4294967296 + -1)", refused},
        {"gl.waitSync(sync, 0, 9007199254740992)", refused},
        {"gl.waitSync(sync, 0, -1)", waited},
        {"gl.clientWaitSync(sync, 0, 4294967296)", signaled},
        {"gl.clientWaitSync(sync, 0, 4294967296 + 1000)", signaled},
        {"gl.clientWaitSync(sync, 0, 9007199254740992)", signaled},
        {"gl.clientWaitSync(sync, 0, -1)", failed},
        // The largest number below 2^63, then 2^63 and 1e19, which read negative, and 2^64,
        // which reads 0.
        {"gl.clientWaitSync(sync, 0, 9223372036854774784)", signaled},
        {"gl.clientWaitSync(sync, 0, 9223372036854775808)", failed},
        {"gl.clientWaitSync(sync, 0, 1e19)", failed},
        {"gl.clientWaitSync(sync, 0, 18446744073709551616)", signaled},
        {"gl.clientWaitSync(sync, 0, 1000)", signaled},
    };
    for (const Case &c : cases) {
        std::string result;
        captureStandardOutput([&] { result = valueOf(std::string("[") + c.call + ", gl.getError()].join()"); });
        EXPECT_EQ(result, c.result) << c.call;
    }
}

}  // namespace
