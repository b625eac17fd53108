// Texture uploads from image sources ({width, height, data} with RGBA bytes, as the
// browser's ImageData): each format and type gets the image converted as WebGL converts
// it, whatever the unpack storage says; the image forms of texSubImage2D and the slices
// of texImage3D; texSubImage3D from a typed array. Texels are read back from GL.
#include "script/webgl/WebGlTestSupport.h"

#include <cmath>

namespace {

using WebGlImageUpload = WebGlTest;

// A 2 x 1 image: an orange half-transparent pixel, then a dark opaque one.
const char *const IMAGE = "var image = {width: 2, height: 1, data: new Uint8Array([255, 128, 0, 64, 10, 20, 30, 255])};"
                          "var texture = gl.createTexture(); gl.bindTexture(gl.TEXTURE_2D, texture);";

std::vector<uint8_t> texelBytes(GLenum target, GLenum format, size_t size) {
    std::vector<uint8_t> bytes(size, 0);
    glGetTexImage(target, 0, format, GL_UNSIGNED_BYTE, bytes.data());
    return bytes;
}

std::vector<float> texelFloats(GLenum format, size_t count) {
    std::vector<float> values(count, -1.0f);
    glGetTexImage(GL_TEXTURE_2D, 0, format, GL_FLOAT, values.data());
    return values;
}

struct ConversionCase {
    const char *internalFormat;
    const char *format;
    const char *type;
    GLenum readFormat;      // read back as floats of this format
    std::vector<float> expected;
    float tolerance;
};

TEST_F(WebGlImageUpload, ImagesAreConvertedToTheFormatAndType) {
    const float half = 128.0f / 255.0f;
    const float low = 64.0f / 255.0f;
    const float r1 = 10.0f / 255.0f;
    const float g1 = 20.0f / 255.0f;
    const float b1 = 30.0f / 255.0f;
    const std::vector<ConversionCase> cases = {
        {"RGB8", "RGB", "UNSIGNED_BYTE", GL_RGBA, {1, half, 0, 1, r1, g1, b1, 1}, 0.002f},
        {"R8", "RED", "UNSIGNED_BYTE", GL_RGBA, {1, 0, 0, 1, r1, 0, 0, 1}, 0.002f},
        {"RG8", "RG", "UNSIGNED_BYTE", GL_RGBA, {1, half, 0, 1, r1, g1, 0, 1}, 0.002f},
        {"RGBA32F", "RGBA", "FLOAT", GL_RGBA, {1, half, 0, low, r1, g1, b1, 1}, 1e-6f},
        {"RG32F", "RG", "FLOAT", GL_RG, {1, half, r1, g1}, 1e-6f},
        {"R16F", "RED", "HALF_FLOAT", GL_RED, {1, r1}, 0.0005f},
        {"RGBA16F", "RGBA", "HALF_FLOAT", GL_RGBA, {1, half, 0, low, r1, g1, b1, 1}, 0.0005f},
        {"RGB565", "RGB", "UNSIGNED_SHORT_5_6_5", GL_RGB, {1, half, 0, r1, g1, b1}, 1.0f / 31},
        {"RGBA4", "RGBA", "UNSIGNED_SHORT_4_4_4_4", GL_RGBA, {1, half, 0, low, r1, g1, b1, 1}, 1.0f / 15},
        {"RGB5_A1", "RGBA", "UNSIGNED_SHORT_5_5_5_1", GL_RGBA, {1, half, 0, 0, r1, g1, b1, 1}, 1.0f / 31},
        {"RGB10_A2", "RGBA", "UNSIGNED_INT_2_10_10_10_REV", GL_RGBA, {1, half, 0, 1.0f / 3, r1, g1, b1, 1}, 0.001f},
        {"R11F_G11F_B10F", "RGB", "UNSIGNED_INT_10F_11F_11F_REV", GL_RGB, {1, half, 0, r1, g1, b1}, 1.0f / 32},
    };
    ASSERT_EQ(valueOf(std::string(IMAGE) + "gl.getError()"), "0");
    for (const ConversionCase &c : cases) {
        const std::string script = std::string("gl.texImage2D(gl.TEXTURE_2D, 0, gl.") + c.internalFormat + ", gl." +
                                   c.format + ", gl." + c.type + ", image); gl.getError()";
        SCOPED_TRACE(script);
        ASSERT_EQ(valueOf(script), "0");
        const std::vector<float> texels = texelFloats(c.readFormat, c.expected.size());
        for (size_t i = 0; i < texels.size(); i++) {
            EXPECT_NEAR(texels[i], c.expected[i], c.tolerance) << "component " << i;
        }
    }
}

// sRGB and integer textures hold the bytes themselves: compared with the same bytes
// uploaded directly.
TEST_F(WebGlImageUpload, SrgbAndIntegerTexturesHoldTheChannelsBytes) {
    ASSERT_EQ(valueOf(std::string(IMAGE) + "gl.texImage2D(gl.TEXTURE_2D, 0, gl.SRGB8, gl.RGB, gl.UNSIGNED_BYTE, image);"
                                           "gl.getError()"),
              "0");
    const std::vector<uint8_t> srgb = texelBytes(GL_TEXTURE_2D, GL_RGB, 6);
    GLuint reference = 0;
    glGenTextures(1, &reference);
    glBindTexture(GL_TEXTURE_2D, reference);
    const uint8_t rgb[] = {255, 128, 0, 10, 20, 30};
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_SRGB8, 2, 1, 0, GL_RGB, GL_UNSIGNED_BYTE, rgb);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    EXPECT_EQ(srgb, texelBytes(GL_TEXTURE_2D, GL_RGB, 6));
    glDeleteTextures(1, &reference);

    ASSERT_EQ(valueOf("gl.bindTexture(gl.TEXTURE_2D, texture);"
                      "gl.texImage2D(gl.TEXTURE_2D, 0, gl.RG8UI, gl.RG_INTEGER, gl.UNSIGNED_BYTE, image); gl.getError()"),
              "0");
    EXPECT_EQ(texelBytes(GL_TEXTURE_2D, GL_RG_INTEGER, 4), (std::vector<uint8_t>{255, 128, 10, 20}));
}

// Images are read tightly packed from their first pixel: the unpack storage a script
// set for its byte uploads applies neither to them nor is changed by them.
TEST_F(WebGlImageUpload, ImageFormsReadTheImageWhateverTheUnpackStorage) {
    ASSERT_EQ(valueOf(std::string(IMAGE) +
                      "gl.pixelStorei(gl.UNPACK_ALIGNMENT, 8); gl.pixelStorei(gl.UNPACK_ROW_LENGTH, 5);"
                      "gl.pixelStorei(gl.UNPACK_SKIP_PIXELS, 1);"
                      // The sized form takes a region from the image's first pixel.
                      "gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGB8, 1, 1, 0, gl.RGB, gl.UNSIGNED_BYTE, image);"
                      "gl.getError()"),
              "0");
    EXPECT_EQ(texelBytes(GL_TEXTURE_2D, GL_RGBA, 4), (std::vector<uint8_t>{255, 128, 0, 255}));
    EXPECT_EQ(glInteger(GL_UNPACK_ALIGNMENT), 8);
    EXPECT_EQ(glInteger(GL_UNPACK_ROW_LENGTH), 5);
    EXPECT_EQ(glInteger(GL_UNPACK_SKIP_PIXELS), 1);

    // texSubImage2D(target, level, x, y, format, type, image) takes the image's size.
    ASSERT_EQ(valueOf("gl.pixelStorei(gl.UNPACK_ALIGNMENT, 4); gl.pixelStorei(gl.UNPACK_ROW_LENGTH, 0);"
                      "gl.pixelStorei(gl.UNPACK_SKIP_PIXELS, 0);"
                      "gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA8, 3, 1, 0, gl.RGBA, gl.UNSIGNED_BYTE, new Uint8Array(12));"
                      "gl.texSubImage2D(gl.TEXTURE_2D, 0, 1, 0, gl.RGBA, gl.UNSIGNED_BYTE, image);"
                      "gl.getError()"),
              "0");
    EXPECT_EQ(texelBytes(GL_TEXTURE_2D, GL_RGBA, 12),
              (std::vector<uint8_t>{0, 0, 0, 0, 255, 128, 0, 64, 10, 20, 30, 255}));
    // The nine-argument form with an image converts it too.
    ASSERT_EQ(valueOf("gl.texSubImage2D(gl.TEXTURE_2D, 0, 0, 0, 1, 1, gl.RGBA, gl.FLOAT, image); gl.getError()"),
              "0");
    EXPECT_EQ(texelBytes(GL_TEXTURE_2D, GL_RGBA, 12),
              (std::vector<uint8_t>{255, 128, 0, 64, 255, 128, 0, 64, 10, 20, 30, 255}));
}

// A 3D upload from an image takes its slices one after another down the image, and
// texSubImage3D takes a typed array (with a byte offset into it), an image or a pixel-unpack
// buffer offset.
TEST_F(WebGlImageUpload, VolumesTakeImagesAndTypedArrays) {
    ASSERT_EQ(valueOf("var column = {width: 1, height: 2, data: new Uint8Array([1, 2, 3, 4, 5, 6, 7, 8])};"
                      "var volume = gl.createTexture(); gl.bindTexture(gl.TEXTURE_3D, volume);"
                      "gl.texImage3D(gl.TEXTURE_3D, 0, gl.RGB8, 1, 1, 2, 0, gl.RGB, gl.UNSIGNED_BYTE, column);"
                      "gl.getError()"),
              "0");
    EXPECT_EQ(texelBytes(GL_TEXTURE_3D, GL_RGBA, 8), (std::vector<uint8_t>{1, 2, 3, 255, 5, 6, 7, 255}));

    ASSERT_EQ(valueOf("gl.texSubImage3D(gl.TEXTURE_3D, 0, 0, 0, 1, 1, 1, 1, gl.RGB, gl.UNSIGNED_BYTE,"
                      "  new Uint8Array([9, 10, 11, 0]));"
                      "gl.getError()"),
              "0");
    EXPECT_EQ(texelBytes(GL_TEXTURE_3D, GL_RGBA, 8), (std::vector<uint8_t>{1, 2, 3, 255, 9, 10, 11, 255}));
    // A byte offset into the typed array may follow it.
    ASSERT_EQ(valueOf("gl.texSubImage3D(gl.TEXTURE_3D, 0, 0, 0, 1, 1, 1, 1, gl.RGB, gl.UNSIGNED_BYTE,"
                      "  new Uint8Array([0, 0, 12, 13, 14]), 2);"
                      "gl.getError()"),
              "0");
    EXPECT_EQ(texelBytes(GL_TEXTURE_3D, GL_RGBA, 8), (std::vector<uint8_t>{1, 2, 3, 255, 12, 13, 14, 255}));
    ASSERT_EQ(valueOf("gl.texSubImage3D(gl.TEXTURE_3D, 0, 0, 0, 0, 1, 1, 1, gl.RGB, gl.UNSIGNED_BYTE,"
                      "  {width: 1, height: 1, data: new Uint8Array([40, 50, 60, 70])});"
                      "gl.getError()"),
              "0");
    EXPECT_EQ(texelBytes(GL_TEXTURE_3D, GL_RGBA, 8), (std::vector<uint8_t>{40, 50, 60, 255, 12, 13, 14, 255}));

    // Short data, and an element type that does not fit, are refused before GL reads.
    std::string log = logOf("gl.texSubImage3D(gl.TEXTURE_3D, 0, 0, 0, 0, 1, 1, 2, gl.RGBA, gl.UNSIGNED_BYTE,"
                            "  new Uint8Array(7));"
                            "gl.texSubImage3D(gl.TEXTURE_3D, 0, 0, 0, 0, 1, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE,"
                            "  new Float32Array(4));");
    EXPECT_NE(log.find("pixel data too short. needed:8, bytes:7"), std::string::npos) << log;
    EXPECT_NE(log.find("a Float32Array does not hold pixels of this type. type:0x1401"), std::string::npos) << log;
    EXPECT_EQ(texelBytes(GL_TEXTURE_3D, GL_RGBA, 8), (std::vector<uint8_t>{40, 50, 60, 255, 12, 13, 14, 255}));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

struct RefusedImage {
    const char *script;
    const char *reason;
};

// Images WebGL does not convert, regions past the image and a bound pixel-unpack
// buffer: each refused, the texture untouched and no GL error.
TEST_F(WebGlImageUpload, ImagesThatCannotBeConvertedAreRefused) {
    ASSERT_EQ(valueOf(std::string(IMAGE) +
                      "gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA8, 2, 1, 0, gl.RGBA, gl.UNSIGNED_BYTE,"
                      "  new Uint8Array([7, 7, 7, 7, 7, 7, 7, 7]));"
                      "var unpack = gl.createBuffer(); gl.getError()"),
              "0");
    const RefusedImage cases[] = {
        {"gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA32UI, gl.RGBA_INTEGER, gl.UNSIGNED_INT, image)",
         "no conversion of an image to this format and type. format:0x8D99, type:0x1405"},
        {"gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA8, 3, 1, 0, gl.RGBA, gl.UNSIGNED_BYTE, image)",
         "region larger than the image. image:2x1, region:3x1x1"},
        {"gl.texSubImage2D(gl.TEXTURE_2D, 0, 0, 0, gl.RGBA, gl.UNSIGNED_BYTE, new Uint8Array(8))",
         "the source is no image: it needs width, height and data"},
        {"gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA8, gl.RGBA, gl.UNSIGNED_BYTE,"
         "  {width: 2, height: 2, data: new Uint8Array(8)})",
         "image data too short. needed:16, bytes:8"},
        {"gl.bindBuffer(gl.PIXEL_UNPACK_BUFFER, unpack);"
         "gl.bufferData(gl.PIXEL_UNPACK_BUFFER, 1024, gl.STATIC_DRAW);"
         "gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA8, gl.RGBA, gl.UNSIGNED_BYTE, image);"
         "gl.bindBuffer(gl.PIXEL_UNPACK_BUFFER, null)",
         "an image upload while a buffer is bound to PIXEL_UNPACK_BUFFER"},
    };
    for (const RefusedImage &c : cases) {
        SCOPED_TRACE(c.script);
        const std::string log = logOf(c.script);
        EXPECT_NE(log.find(std::string("WebGL call refused: ") + c.reason), std::string::npos) << log;
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        EXPECT_EQ(texelBytes(GL_TEXTURE_2D, GL_RGBA, 8), std::vector<uint8_t>(8, 7));
    }
}

}  // namespace
