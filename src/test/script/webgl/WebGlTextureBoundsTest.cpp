// Sub-image uploads and copies whose offset plus size passes a texture level's edge,
// with offsets near or past the top of the 32-bit range (which drivers wrap and then
// write far outside the texture): each is refused with a warning in the method's name,
// GL records no error and the texture keeps its texels. A region that fits still goes
// through.
#include "script/webgl/WebGlTestSupport.h"

#include <ostream>

namespace {

// Builds one texture for each target the calls below use. These are a 4 x 4 TEXTURE_2D filled with
// 7s, an immutable 4 x 4 2D texture, a cube map, a 4 x 4 x 4 volume and a two-layer 4 x 4 array,
// plus a 1024-byte unpack buffer of 7s for the calls that pass 0 as data with a buffer bound. It
// ends with `flat` bound to TEXTURE_2D, which is what flatTexels reads, and with a getError that
// clears any flag the setup left.
const char *const SETUP = R"(
    function sentinel(n) { var a = new Uint8Array(n); for (var i = 0; i < n; i++) a[i] = 7; return a; }
    var flat = gl.createTexture();
    gl.bindTexture(gl.TEXTURE_2D, flat);
    gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA8, 4, 4, 0, gl.RGBA, gl.UNSIGNED_BYTE, sentinel(64));
    var stored = gl.createTexture();
    gl.bindTexture(gl.TEXTURE_2D, stored);
    gl.texStorage2D(gl.TEXTURE_2D, 1, gl.RGBA8, 4, 4);
    var cube = gl.createTexture();
    gl.bindTexture(gl.TEXTURE_CUBE_MAP, cube);
    gl.texStorage2D(gl.TEXTURE_CUBE_MAP, 1, gl.RGBA8, 4, 4);
    var volume = gl.createTexture();
    gl.bindTexture(gl.TEXTURE_3D, volume);
    gl.texStorage3D(gl.TEXTURE_3D, 1, gl.RGBA8, 4, 4, 4);
    var layers = gl.createTexture();
    gl.bindTexture(gl.TEXTURE_2D_ARRAY, layers);
    gl.texStorage3D(gl.TEXTURE_2D_ARRAY, 1, gl.RGBA8, 4, 4, 2);
    var unpack = gl.createBuffer();
    gl.bindBuffer(gl.PIXEL_UNPACK_BUFFER, unpack);
    gl.bufferData(gl.PIXEL_UNPACK_BUFFER, sentinel(1024), gl.STATIC_DRAW);
    gl.bindBuffer(gl.PIXEL_UNPACK_BUFFER, null);
    gl.bindTexture(gl.TEXTURE_2D, flat);
    gl.getError();
)";

// Each value reads as the signed integer 2147483647 (or stays there in 64 bits).
// Offsets past the 4 x 4 level as WebGL reads them (modulo 2^32): 2^32 + 5 is 5 and
// 2^53 + 8 is 8. (Infinity and 2^32 read as 0, and 2^31 as a negative offset.)
const char *const HUGE_OFFSETS[] = {"2147483647", "5", "Math.pow(2, 31) - 2", "Math.pow(2, 32) + 5",
                                    "Math.pow(2, 53) + 8"};

// One call to refuse: `method` is looked for in the log as "duk_webgl_" + method, and `call` is
// the script, whose placeholders get a huge offset on one of them and "0" on the other.
struct OutOfBounds {
    const char *method;
    const char *call;  // with @X and @Y where the huge offset goes
};

// Every entry leaves TEXTURE_2D bound to `flat` and PIXEL_UNPACK_BUFFER unbound when it ends, so
// each script and the final flatTexels start from the same bindings. In the 3D calls @Y sits on
// the z offset (or @X on y), so "onX" in the test only picks which placeholder gets the huge
// value.
const OutOfBounds CALLS[] = {
    {"texSubImage2D", "gl.texSubImage2D(gl.TEXTURE_2D, 0, @X, @Y, 4, 4, gl.RGBA, gl.UNSIGNED_BYTE, new Uint8Array(64))"},
    {"texSubImage2D",
     "gl.bindTexture(gl.TEXTURE_2D, stored);"
     "gl.texSubImage2D(gl.TEXTURE_2D, 0, @X, @Y, 4, 4, gl.RGBA, gl.UNSIGNED_BYTE, new Uint8Array(64));"
     "gl.bindTexture(gl.TEXTURE_2D, flat)"},
    {"texSubImage2D",
     "gl.texSubImage2D(gl.TEXTURE_CUBE_MAP_NEGATIVE_Z, 0, @X, @Y, 4, 4, gl.RGBA, gl.UNSIGNED_BYTE, "
     "new Uint8Array(64))"},
    {"texSubImage3D",
     "gl.bindBuffer(gl.PIXEL_UNPACK_BUFFER, unpack);"
     "gl.texSubImage3D(gl.TEXTURE_3D, 0, @X, 0, @Y, 2, 2, 2, gl.RGBA, gl.UNSIGNED_BYTE, 0);"
     "gl.bindBuffer(gl.PIXEL_UNPACK_BUFFER, null)"},
    {"texSubImage3D",
     "gl.bindBuffer(gl.PIXEL_UNPACK_BUFFER, unpack);"
     "gl.texSubImage3D(gl.TEXTURE_2D_ARRAY, 0, 0, @X, @Y, 2, 2, 1, gl.RGBA, gl.UNSIGNED_BYTE, 0);"
     "gl.bindBuffer(gl.PIXEL_UNPACK_BUFFER, null)"},
    {"compressedTexSubImage2D",
     "gl.bindBuffer(gl.PIXEL_UNPACK_BUFFER, unpack);"
     "gl.compressedTexSubImage2D(gl.TEXTURE_2D, 0, @X, @Y, 4, 4, 0x83F0, 8, 0);"
     "gl.bindBuffer(gl.PIXEL_UNPACK_BUFFER, null)"},
    {"compressedTexSubImage3D",
     "gl.bindBuffer(gl.PIXEL_UNPACK_BUFFER, unpack);"
     "gl.compressedTexSubImage3D(gl.TEXTURE_2D_ARRAY, 0, @X, 0, @Y, 4, 4, 1, 0x83F0, 8, 0);"
     "gl.bindBuffer(gl.PIXEL_UNPACK_BUFFER, null)"},
    {"copyTexSubImage2D", "gl.copyTexSubImage2D(gl.TEXTURE_2D, 0, @X, @Y, 0, 0, 2, 2)"},
    {"copyTexSubImage3D", "gl.copyTexSubImage3D(gl.TEXTURE_3D, 0, 0, @X, @Y, 0, 0, 2, 2)"},
};

// The search resumes just after the inserted text, so text inside `to` is never matched again,
// e.g. replaced("@X,@X", "@X", "5") gives "5,5".
std::string replaced(std::string text, const std::string &from, const std::string &to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// Reads level 0 of whatever is bound to GL_TEXTURE_2D straight through GL, not through the binding
// under test: 4 x 4 RGBA8 texels make 64 bytes. Callers must leave `flat` bound there.
std::vector<uint8_t> flatTexels() {
    std::vector<uint8_t> texels(64, 0);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    return texels;
}

using WebGlTextureBounds = WebGlTest;

// Runs each of the 9 calls with each of the 5 offsets, once on each placeholder, which makes 90
// scripts. Each must return undefined without throwing, log the refusal under its own method and
// leave no GL error.
TEST_F(WebGlTextureBounds, RegionsPastTheLevelAreRefusedWhateverTheOffset) {
    // The appended getError must read 0 after SETUP's own getError has already cleared any flag.
    ASSERT_EQ(valueOf(std::string(SETUP) + "gl.getError()"), "0");
    const std::vector<uint8_t> before = flatTexels();
    ASSERT_EQ(before, std::vector<uint8_t>(64, 7));

    for (const OutOfBounds &call : CALLS) {
        for (const char *offset : HUGE_OFFSETS) {
            for (bool onX : {true, false}) {
                const std::string script =
                    replaced(replaced(call.call, "@X", onX ? offset : "0"), "@Y", onX ? "0" : offset);
                SCOPED_TRACE(script);
                std::string value;
                // A refusal shows only as a logged warning, not as a script exception or a GL
                // error, so standard output is captured to see it.
                const std::string log = captureStandardOutput([&] { value = valueOf(script); });
                EXPECT_EQ(value, "undefined");
                EXPECT_NE(log.find("WebGL call refused: region outside the texture level"), std::string::npos)
                    << log;
                EXPECT_NE(log.find(std::string("duk_webgl_") + call.method), std::string::npos) << log;
                EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
            }
        }
    }
    // Checked once after all 90 scripts: none of them may have changed a texel of `flat`.
    EXPECT_EQ(flatTexels(), before);
}

// A call and the exact text expected after "WebGL call refused: ", numbers included. For example,
// offset 3 plus width 2 is 5, past 4, and level 1 of `flat` was never defined, so it is reported
// as 0x0x1.
struct Refusal {
    const char *call;
    const char *reason;
};

// The checks that keep the level query itself free of GL errors, and negative values.
const Refusal OTHER_REFUSALS[] = {
    {"gl.texSubImage2D(gl.TEXTURE_2D, 0, 3, 0, 2, 1, gl.RGBA, gl.UNSIGNED_BYTE, new Uint8Array(8))",
     "region outside the texture level. offset:3,0,0, size:2x1x1, level:4x4x1"},
    {"gl.texSubImage2D(gl.TEXTURE_2D, 0, -1, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, new Uint8Array(4))",
     "negative offset or size"},
    {"gl.texSubImage2D(gl.TEXTURE_2D, 1, 0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, new Uint8Array(4))",
     "region outside the texture level. offset:0,0,0, size:1x1x1, level:0x0x1"},
    {"gl.texSubImage2D(gl.TEXTURE_2D, 99, 0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, new Uint8Array(4))",
     "no such texture level. level:99"},
    {"gl.texSubImage2D(gl.TEXTURE_2D, -1, 0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, new Uint8Array(4))",
     "no such texture level. level:-1"},
    {"gl.texSubImage2D(gl.TEXTURE_CUBE_MAP, 0, 0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, new Uint8Array(4))",
     "not a target with sub-images. target:0x8513"},
    {"gl.copyTexSubImage2D(gl.TEXTURE_2D, 0, 0, 0, 2147483647, 0, 1, 1)",
     "source rectangle beyond the coordinate range"},
};

// Uses logOf, which also fails if a script threw. Each refusal must happen without a GL error, and
// the sentinel in `flat` must survive them all.
TEST_F(WebGlTextureBounds, LevelsTargetsAndNegativeValuesAreCheckedWithoutGlErrors) {
    ASSERT_EQ(valueOf(std::string(SETUP) + "gl.getError()"), "0");
    for (const Refusal &refusal : OTHER_REFUSALS) {
        SCOPED_TRACE(refusal.call);
        const std::string log = logOf(refusal.call);
        EXPECT_NE(log.find(std::string("WebGL call refused: ") + refusal.reason), std::string::npos) << log;
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
    EXPECT_EQ(flatTexels(), std::vector<uint8_t>(64, 7));
}

// Regions that end exactly at the level's edge are written.
TEST_F(WebGlTextureBounds, RegionsEndingAtTheEdgeAreWritten) {
    ASSERT_EQ(valueOf(std::string(SETUP) + "gl.getError()"), "0");
    // Each region ends exactly on an edge. On `flat` it is x 3+1=4 and y 2+2=4. On the volume it
    // is x 2+2, y 2+2 and z 3+1. The copy writes the single texel (3, 3, 3).
    const std::string log = logOf(
        "gl.texSubImage2D(gl.TEXTURE_2D, 0, 3, 2, 1, 2, gl.RGBA, gl.UNSIGNED_BYTE, new Uint8Array(8));"
        "gl.bindTexture(gl.TEXTURE_3D, volume);"
        "gl.bindBuffer(gl.PIXEL_UNPACK_BUFFER, unpack);"
        "gl.texSubImage3D(gl.TEXTURE_3D, 0, 2, 2, 3, 2, 2, 1, gl.RGBA, gl.UNSIGNED_BYTE, 0);"
        "gl.bindBuffer(gl.PIXEL_UNPACK_BUFFER, null);"
        "gl.copyTexSubImage3D(gl.TEXTURE_3D, 0, 3, 3, 3, 0, 0, 1, 1);");
    EXPECT_EQ(log.find("WebGL call refused"), std::string::npos) << log;
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    std::vector<uint8_t> texels = flatTexels();
    // Texels (3, 2) and (3, 3) are zero now; (2, 2) and (3, 1) kept their sentinel.
    EXPECT_EQ(texels[(2 * 4 + 3) * 4], 0);
    EXPECT_EQ(texels[(3 * 4 + 3) * 4], 0);
    // These neighbours lie just outside the region on x and on y, so they show the write did not
    // spill.
    EXPECT_EQ(texels[(2 * 4 + 2) * 4], 7);
    EXPECT_EQ(texels[(1 * 4 + 3) * 4], 7);
}

}  // namespace
