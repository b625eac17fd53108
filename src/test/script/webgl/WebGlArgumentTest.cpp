// How `gl` methods read their arguments, on real GL: flags that only the boolean true
// sets, byte offsets and lengths of buffer uploads, vector and matrix uniforms from
// typed or plain arrays with element offsets and lengths, the two forms of texImage2D,
// draw-buffer lists, read-back offsets, wrappers built by the script, sync
// time-outs and getParameter's answers. Effects are read back in C++.
#include "script/webgl/WebGlTestSupport.h"

#include <functional>

namespace {

// Pairs a script with a C++ check that runs after it, so the check reads whatever GL state the
// script's `gl` calls left behind.
struct ArgumentCase {
    const char *script;
    std::function<void()> check;
};

// Every case of a test shares one context and one script heap, so bindings, buffers, programs and
// masks carry over from one case to the next.
class WebGlArguments : public WebGlTest {
protected:
    // Runs each case's script, which must not throw, then its check of the GL state.
    void runCases(const std::vector<ArgumentCase> &cases) {
        // Cases run in listed order, and several depend on an earlier one: the string 'true' case
        // first sets the mask to true so that false proves the string cleared it, and the
        // read-back cases use the draw-buffer mapping set before them.
        for (const ArgumentCase &c : cases) {
            // Labels any failure below with the script that caused it.
            SCOPED_TRACE(c.script);
            const std::string value = valueOf(c.script);
            // rfind with position 0 tests only for the prefix, so a result beginning with "<error"
            // counts as a throw. The ASSERT then returns from runCases, skipping the remaining
            // cases, whose checks would otherwise read state the script never set.
            ASSERT_EQ(value.rfind("<error", 0), std::string::npos) << value;
            c.check();
        }
    }
};

TEST_F(WebGlArguments, OnlyTheBooleanTrueIsTrue) {
    // Reads the depth write flag as GL holds it. The GL_FALSE start makes a query that wrote
    // nothing read as false.
    auto depthMask = [] {
        GLboolean value = GL_FALSE;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &value);
        return value == GL_TRUE;
    };
    // Packs the four colour flags into one string. GLboolean promotes to int in to_string, so
    // true, true, false, true reads "1101".
    auto colorMask = [] {
        GLboolean mask[4] = {};
        glGetBooleanv(GL_COLOR_WRITEMASK, mask);
        return std::to_string(mask[0]) + std::to_string(mask[1]) + std::to_string(mask[2]) + std::to_string(mask[3]);
    };
    // Each false result comes after a state of true, so it shows the non-boolean argument cleared
    // the flag instead of leaving an earlier value. In colorMask, 1 and the Boolean object both
    // count as false, giving "1001".
    const std::vector<ArgumentCase> cases = {
        {"gl.depthMask(true)", [&] { EXPECT_TRUE(depthMask()); }},
        {"gl.depthMask(1)", [&] { EXPECT_FALSE(depthMask()); }},
        {"gl.depthMask(true); gl.depthMask('true')", [&] { EXPECT_FALSE(depthMask()); }},
        {"gl.colorMask(true, 1, new Boolean(true), true)", [&] { EXPECT_EQ(colorMask(), "1001"); }},
        {"gl.sampleCoverage(0.5, 1)",
         [] {
             // Starts at GL_TRUE so that reading GL_FALSE shows the query wrote it and 1 did not
             // set invert.
             GLboolean invert = GL_TRUE;
             glGetBooleanv(GL_SAMPLE_COVERAGE_INVERT, &invert);
             EXPECT_EQ(invert, GL_FALSE);
         }},
    };
    runCases(cases);
}

TEST_F(WebGlArguments, BufferUploadsCountBytesFromTheirOffsets) {
    // Sets up one bound array buffer, the source bytes 1 to 16, and reset(), which zeroes 16 bytes
    // before each upload so earlier cases leave nothing behind.
    ASSERT_EQ(valueOf("var buffer = gl.createBuffer(); gl.bindBuffer(gl.ARRAY_BUFFER, buffer);"
                      "var bytes = new Uint8Array([1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16]);"
                      "function reset() { gl.bufferData(gl.ARRAY_BUFFER, new Uint8Array(16), gl.STATIC_DRAW); }"
                      "gl.getError()"),
              "0");
    // Reads the bound array buffer's byte size. The -1 start marks a query that wrote nothing.
    auto bufferSize = [] {
        GLint size = -1;
        glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
        return size;
    };
    using Bytes = std::vector<uint8_t>;
    // In bufferSubData the second number is where the copy lands and the fourth where it starts in
    // the source. For (2, bytes, 4, 8), eight bytes from index 4 (5 to 12) land at byte 2. A
    // length of 0 or none copies to the end.
    const std::vector<ArgumentCase> cases = {
        {"reset(); gl.bufferSubData(gl.ARRAY_BUFFER, 0, bytes, 4)",
         [] { EXPECT_EQ(arrayBufferBytes(16), (Bytes{5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 0, 0, 0, 0})); }},
        {"reset(); gl.bufferSubData(gl.ARRAY_BUFFER, 0, bytes, 4, 0)",
         [] { EXPECT_EQ(arrayBufferBytes(16), (Bytes{5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 0, 0, 0, 0})); }},
        {"reset(); gl.bufferSubData(gl.ARRAY_BUFFER, 2, bytes, 4, 8)",
         [] { EXPECT_EQ(arrayBufferBytes(16), (Bytes{0, 0, 5, 6, 7, 8, 9, 10, 11, 12, 0, 0, 0, 0, 0, 0})); }},
        // A length beyond what remains uploads the rest.
        {"reset(); gl.bufferSubData(gl.ARRAY_BUFFER, 0, bytes, 12, 99)",
         [] { EXPECT_EQ(arrayBufferBytes(16), (Bytes{13, 14, 15, 16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})); }},
        // Offsets count bytes whatever the view's element type.
        {"reset(); gl.bufferSubData(gl.ARRAY_BUFFER, 0, new Uint32Array(bytes.buffer), 1)",
         [] { EXPECT_EQ(arrayBufferBytes(16), (Bytes{2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 0})); }},
        {"gl.bufferData(gl.ARRAY_BUFFER, 64, gl.DYNAMIC_DRAW)", [&] { EXPECT_EQ(bufferSize(), 64); }},
        {"gl.bufferData(gl.ARRAY_BUFFER, bytes.subarray(8), gl.STATIC_DRAW, 2, 4)",
         [&] {
             // subarray(8) begins at 9, so source offset 2 and length 4 pick 11 to 14, and
             // bufferData resizes the buffer to exactly those 4 bytes.
             EXPECT_EQ(bufferSize(), 4);
             EXPECT_EQ(arrayBufferBytes(4), (Bytes{11, 12, 13, 14}));
         }},
        {"gl.bufferData(gl.ARRAY_BUFFER, bytes.buffer, gl.STATIC_DRAW, 15)",
         [&] {
             // An ArrayBuffer read from byte 15 has one byte left, 16, which becomes the whole
             // buffer.
             EXPECT_EQ(bufferSize(), 1);
             EXPECT_EQ(arrayBufferBytes(1), (Bytes{16}));
         }},
    };
    runCases(cases);
}

// The source is written as a quoted script string, with \\n so the script sees \n. v, m and n all
// feed gl_Position and stay active. `unused` is never read, so the linker may drop it, and the
// location check below expects null for it.
const char *const UNIFORM_VERTEX_SHADER =
    "'#version 330 core\\n"
    "uniform vec3 v[2];\\n"
    "uniform mat4 m[2];\\n"
    "uniform float unused;\\n"
    "uniform ivec2 n;\\n"
    "void main() { gl_Position = m[0] * m[1] * vec4(v[0] + v[1] + float(n.x + n.y), 1.0); }\\n'";
const char *const UNIFORM_FRAGMENT_SHADER =
    "'#version 330 core\\nout vec4 c;\\nvoid main() { c = vec4(1.0); }\\n'";

TEST_F(WebGlArguments, VectorUniformsSetWholeVectorsAndMatricesExactlyOne) {
    // An empty compileLog from the helper's script is taken as a built program.
    ASSERT_EQ(valueOf(webglProgramScript(UNIFORM_VERTEX_SHADER, UNIFORM_FRAGMENT_SHADER) + "compileLog"), "");
    // matrices holds 1 to 32, two 4x4 matrices' worth. The getters below compare against those
    // numbers.
    ASSERT_EQ(valueOf("var v = gl.getUniformLocation(program, 'v'), m = gl.getUniformLocation(program, 'm');"
                      "var matrices = new Float32Array(32); for (var i = 0; i < 32; i++) matrices[i] = i + 1;"
                      "[v !== null, m !== null, gl.getUniformLocation(program, 'unused') === null].join(' ')"),
              "true true true");
    // Reads back the program the script left current, so C++ queries the same program the `gl`
    // calls changed.
    GLint program = glInteger(GL_CURRENT_PROGRAM);
    // Reads `count` floats of one uniform element, starting from -1 so unwritten slots stand out.
    // count must cover the element, since glGetUniformfv writes all of it.
    auto uniform = [program](const char *name, size_t count) {
        std::vector<float> values(count, -1.0f);
        glGetUniformfv(static_cast<GLuint>(program), glGetUniformLocation(static_cast<GLuint>(program), name),
                       values.data());
        return values;
    };
    using Floats = std::vector<float>;
    const std::vector<ArgumentCase> cases = {
        {"gl.uniform3fv(v, new Float32Array([1, 2, 3, 4, 5, 6]))",
         [&] {
             EXPECT_EQ(uniform("v[0]", 3), (Floats{1, 2, 3}));
             EXPECT_EQ(uniform("v[1]", 3), (Floats{4, 5, 6}));
         }},
        // Plain arrays are read as sequences: each element through ToNumber.
        {"gl.uniform3fv(v, [7, 7, 7, '8', 8, {valueOf: function() { return 8; }}])",
         [&] {
             EXPECT_EQ(uniform("v[0]", 3), (Floats{7, 7, 7}));
             EXPECT_EQ(uniform("v[1]", 3), (Floats{8, 8, 8}));
         }},
        // Seven floats hold two whole vectors; the seventh is not read.
        {"gl.uniform3fv(v, new Float32Array([8, 8, 8, 9, 9, 9, 10]))",
         [&] { EXPECT_EQ(uniform("v[1]", 3), (Floats{9, 9, 9})); }},
        // The source offset and length count elements.
        {"gl.uniform3fv(v, new Float32Array([0, 0, 0, 1, 2, 3, 4, 5, 6, 0]), 3, 6)",
         [&] {
             // Offset 3 skips the three leading zeros and length 6 takes two whole vectors, so the
             // final 0 is never read.
             EXPECT_EQ(uniform("v[0]", 3), (Floats{1, 2, 3}));
             EXPECT_EQ(uniform("v[1]", 3), (Floats{4, 5, 6}));
         }},
        {"gl.uniform3fv(v, [0, 11, 12, 13, 0], 1, 3)", [&] { EXPECT_EQ(uniform("v[0]", 3), (Floats{11, 12, 13})); }},
        // Integer elements convert as ToInt32 does.
        {"gl.uniform2iv(gl.getUniformLocation(program, 'n'), [3.7, -2])",
         [&] {
             // ToInt32 truncates toward zero: 3.7 becomes 3 and -2 stays -2.
             GLint values[2] = {};
             glGetUniformiv(static_cast<GLuint>(program), glGetUniformLocation(static_cast<GLuint>(program), "n"),
                            values);
             EXPECT_EQ(values[0], 3);
             EXPECT_EQ(values[1], -2);
         }},
        // The linker removed it: its location is null, and a null location sets nothing.
        {"gl.uniform1f(gl.getUniformLocation(program, 'unused'), 5)",
         [] { EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)); }},
        {"gl.uniformMatrix4fv(m, false, matrices)",
         [&] {
             Floats first(16);
             for (size_t i = 0; i < 16; i++) {
                 first[i] = static_cast<float>(i + 1);
             }
             EXPECT_EQ(uniform("m[0]", 16), first);
             // All 32 floats were passed, yet with no length only m[0] is set. m[1] keeps the zero
             // GL gives uniforms at link.
             EXPECT_EQ(uniform("m[1]", 16), Floats(16, 0.0f));
         }},
        // A transpose flag of 1 is not true: the same matrix goes in untransposed.
        {"gl.uniformMatrix4fv(m, 1, matrices.subarray(16))",
         [&] { EXPECT_EQ(uniform("m[0]", 16)[1], 18.0f); }},
        // From an element offset; a length sets as many matrices as it holds.
        {"gl.uniformMatrix4fv(m, false, matrices, 0, 16); gl.uniformMatrix4fv(m, false, matrices, 16, 16)",
         [&] {
             // The second call, from offset 16 with length 16, overwrites m[0] with 17 to 32, and
             // m[1] is still untouched at 0.
             EXPECT_EQ(uniform("m[0]", 16)[0], 17.0f);
             EXPECT_EQ(uniform("m[1]", 16)[0], 0.0f);
         }},
        {"gl.uniformMatrix4fv(m, false, matrices, 0, 32)",
         [&] {
             // Length 32 holds two matrices, so both are set: the last element of each is 16 and
             // 32.
             EXPECT_EQ(uniform("m[0]", 16)[15], 16.0f);
             EXPECT_EQ(uniform("m[1]", 16)[15], 32.0f);
         }},
        {"gl.uniformMatrix4fv(m, false, Array.prototype.slice.call(matrices, 8), 8)",
         [&] { EXPECT_EQ(uniform("m[0]", 16)[0], 17.0f); }},
    };
    runCases(cases);
    // No GL error may remain after every case, including the null-location uniform1f and the slice
    // case, where the plain array starts at 9 and offset 8 begins at 17.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(WebGlArguments, TexImage2DTakesTheSourceFormOrTheSizedForm) {
    // pixels holds 0, 10, …, 150: one 2x2 RGBA image, or four 1x1 texels.
    ASSERT_EQ(valueOf("var texture = gl.createTexture(); gl.bindTexture(gl.TEXTURE_2D, texture);"
                      "var pixels = new Uint8Array(16); for (var i = 0; i < 16; i++) pixels[i] = 10 * i;"
                      "gl.getError()"),
              "0");
    // Reads the width or height of level 0 of the bound 2D texture, starting from -1 to mark no
    // answer.
    auto level0 = [](GLenum pname) {
        GLint value = -1;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, pname, &value);
        return value;
    };
    // Reads back all of level 0 as RGBA bytes. size must cover the level, since glGetTexImage
    // writes it whole: 16 for 2x2, 4 for 1x1.
    auto texels = [](size_t size) {
        std::vector<uint8_t> bytes(size, 0);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
        return bytes;
    };
    std::vector<uint8_t> expected(16);
    for (size_t i = 0; i < 16; i++) {
        expected[i] = static_cast<uint8_t>(10 * i);
    }
    const std::vector<ArgumentCase> cases = {
        {"gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA8, gl.RGBA, gl.UNSIGNED_BYTE, {width: 2, height: 2, data: pixels})",
         [&] {
             EXPECT_EQ(level0(GL_TEXTURE_WIDTH), 2);
             EXPECT_EQ(level0(GL_TEXTURE_HEIGHT), 2);
             EXPECT_EQ(texels(16), expected);
         }},
        {"gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA8, 4, 3, 0, gl.RGBA, gl.UNSIGNED_BYTE, null)",
         [&] {
             // With null pixels GL allocates 4x3 texels of unspecified content, so only the size
             // is checked.
             EXPECT_EQ(level0(GL_TEXTURE_WIDTH), 4);
             EXPECT_EQ(level0(GL_TEXTURE_HEIGHT), 3);
         }},
        // The tenth argument is a byte offset into the pixels.
        {"gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA8, 1, 1, 0, gl.RGBA, gl.UNSIGNED_BYTE, pixels, 12)",
         [&] { EXPECT_EQ(texels(4), (std::vector<uint8_t>{120, 130, 140, 150})); }},
        {"gl.texSubImage2D(gl.TEXTURE_2D, 0, 0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, {data: pixels})",
         [&] { EXPECT_EQ(texels(4), (std::vector<uint8_t>{0, 10, 20, 30})); }},
        {"gl.texSubImage2D(gl.TEXTURE_2D, 0, 0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, pixels, 8)",
         [&] { EXPECT_EQ(texels(4), (std::vector<uint8_t>{80, 90, 100, 110})); }},
        // Objects made by the script name GL objects by "_id" alone; null names none.
        {"for (var i = 0; i < 4; i++) gl.createTexture(); gl.bindTexture(gl.TEXTURE_2D, {_id: 5})",
         [] { EXPECT_EQ(glInteger(GL_TEXTURE_BINDING_2D), 5); }},
        {"gl.bindTexture(gl.TEXTURE_2D, null)", [] { EXPECT_EQ(glInteger(GL_TEXTURE_BINDING_2D), 0); }},
    };
    runCases(cases);
}

TEST_F(WebGlArguments, FramebufferListsOffsetsAndClearValues) {
    // Sets up a complete framebuffer with two 2x2 colour textures. The scissor test is disabled so
    // clears reach every texel, including the one read back.
    ASSERT_EQ(valueOf("var framebuffer = gl.createFramebuffer(); gl.bindFramebuffer(gl.FRAMEBUFFER, framebuffer);"
                      "function target(attachment) {"
                      "  var t = gl.createTexture(); gl.bindTexture(gl.TEXTURE_2D, t);"
                      "  gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA8, 2, 2, 0, gl.RGBA, gl.UNSIGNED_BYTE, null);"
                      "  gl.framebufferTexture2D(gl.FRAMEBUFFER, attachment, gl.TEXTURE_2D, t, 0);"
                      "}"
                      "target(gl.COLOR_ATTACHMENT0); target(gl.COLOR_ATTACHMENT1); gl.disable(gl.SCISSOR_TEST);"
                      "gl.checkFramebufferStatus(gl.FRAMEBUFFER) === gl.FRAMEBUFFER_COMPLETE"),
              "true");
    // The first case maps draw buffer 0 to attachment 1 and draw buffer 1 to attachment 0. Later
    // clears of draw buffer 1 therefore land in attachment 0.
    const std::vector<ArgumentCase> cases = {
        {"gl.drawBuffers([gl.COLOR_ATTACHMENT1, gl.COLOR_ATTACHMENT0])",
         [] {
             EXPECT_EQ(glInteger(GL_DRAW_BUFFER0), GL_COLOR_ATTACHMENT1);
             EXPECT_EQ(glInteger(GL_DRAW_BUFFER1), GL_COLOR_ATTACHMENT0);
         }},
        // The offset of clearBuffer*v counts elements: colour 1 is cleared to (0.2, 0.4, 0.6, 0.8).
        {"gl.clearBufferfv(gl.COLOR, 1, new Float32Array([9, 9, 0.2, 0.4, 0.6, 0.8]), 2)",
         [this] {
             // Offset 2 skips the two 9s. Stored as 8-bit values, 0.2, 0.4, 0.6 and 0.8 read as
             // 51, 102, 153 and 204.
             glReadBuffer(GL_COLOR_ATTACHMENT0);
             EXPECT_EQ(readPixel(0, 0), (Rgba{51, 102, 153, 204}));
         }},
        {"var out = new Uint8Array(12); for (var i = 0; i < 12; i++) out[i] = 7;"
         "gl.readBuffer(gl.COLOR_ATTACHMENT0);"
         "gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, out, 8)",
         [this] { EXPECT_EQ(valueOf("Array.prototype.join.call(out, ',')"), "7,7,7,7,7,7,7,7,51,102,153,204"); }},
        // Plain arrays of values, with the same element offset.
        {"gl.clearBufferfv(gl.COLOR, 1, [0, 0.6, 0.4, 0.2, 1], 1)",
         [this] {
             // From offset 1 the colour is (0.6, 0.4, 0.2, 1), which reads as 153, 102, 51, 255.
             glReadBuffer(GL_COLOR_ATTACHMENT0);
             EXPECT_EQ(readPixel(0, 0), (Rgba{153, 102, 51, 255}));
         }},
    };
    runCases(cases);
    // A single number is not a sequence, so drawBuffers throws TypeError before reaching GL.
    EXPECT_EQ(valueOf("try { gl.drawBuffers(gl.COLOR_ATTACHMENT0); 'no error' } catch (e) { e.name }"), "TypeError");
    // The thrown TypeError set no GL error, and no earlier case left one behind.
    EXPECT_EQ(valueOf("gl.getError()"), "0");
}

TEST_F(WebGlArguments, QueriesAnswerInTheirShapes) {
    ASSERT_EQ(valueOf(webglProgramScript(UNIFORM_VERTEX_SHADER, UNIFORM_FRAGMENT_SHADER) + "compileLog"), "");
    // join writes null and undefined as empty text, so the empty fields are answers that are null,
    // undefined or empty. Mask 0x0F reads 15 and the default line width 1.
    EXPECT_EQ(valueOf("gl.useProgram(null); var b = gl.createBuffer(); gl.bindBuffer(gl.ARRAY_BUFFER, b);"
                      "gl.enable(gl.BLEND); gl.stencilMask(0x0F);"
                      "[gl.getParameter(gl.VIEWPORT), gl.getParameter(gl.CURRENT_PROGRAM) === null,"
                      " gl.getParameter(gl.ARRAY_BUFFER_BINDING)._id === b._id, gl.getParameter(gl.BLEND),"
                      " gl.getParameter(gl.STENCIL_WRITEMASK), gl.getParameter(gl.LINE_WIDTH),"
                      " typeof gl.getParameter(35739), gl.getParameter(gl.STENCIL_PASS_DEPTH_FAIL),"
                      " gl.getParameter(-5)].join(' ')"),
              " true true true 15 1 number  ");
    // A mask of every bit reads back whole, as WebGL's unsigned answer.
    EXPECT_EQ(valueOf("gl.stencilMask(-1); gl.getParameter(gl.STENCIL_WRITEMASK)"), "4294967295");
    // A shader that is created but never compiled, so its compile status reads false.
    const std::string shader = "var s = gl.createShader(gl.FRAGMENT_SHADER);";
    // The uniform-block index of a missing name is GL_INVALID_INDEX, read as the unsigned
    // 4294967295. The field for active uniform 99 is empty.
    EXPECT_EQ(valueOf(shader + "[gl.getShaderParameter(s, gl.COMPILE_STATUS), gl.getShaderParameter(s, gl.SHADER_TYPE)"
                               " === gl.FRAGMENT_SHADER, typeof gl.getShaderParameter(s, gl.INFO_LOG_LENGTH),"
                               " typeof gl.getProgramParameter(program, gl.ACTIVE_UNIFORMS),"
                               " gl.getProgramParameter(program, gl.LINK_STATUS),"
                               " gl.getActiveUniform(program, 99), gl.getUniformBlockIndex(program, 'none')].join(' ')"),
              "false true undefined number true  4294967295");
    // The vertex shader declares no inputs, so attribute 0 has no answer.
    EXPECT_EQ(valueOf("var info = gl.getActiveAttrib(program, 0); info === undefined ? 'none' : "
                      "[info.name, info.size].join(' ')"),
              "none");
}

// Wrappers made by `gl` are remembered by object until collected; objects a script
// builds later in their memory must still be read through their own "_id".
TEST_F(WebGlArguments, WrappersNameTheirObjectWhileAliveAndAreForgottenWhenCollected) {
    // The assignment to _id does not take: kept._id still equals id, and the buffer bound is id,
    // not id + 50.
    EXPECT_EQ(valueOf("var kept = gl.createBuffer(); var id = kept._id; kept._id = id + 50;"
                      "gl.bindBuffer(gl.ARRAY_BUFFER, kept);"
                      "[kept._id === id, gl.getParameter(gl.ARRAY_BUFFER_BINDING)._id === id].join(' ')"),
              "true true");
    // Each pass binds a fresh {_id: 7} while leaving garbage behind. A collected wrapper whose
    // memory is reused must not lend its own name to a new object, and `wrong` counts each time it
    // does.
    EXPECT_EQ(valueOf("for (var i = 0; i < 300; i++) gl.createBuffer();"
                      "var wrong = 0;"
                      "for (var i = 0; i < 300; i++) {"
                      "  var built = {_id: 7}; gl.bindBuffer(gl.ARRAY_BUFFER, built);"
                      "  if (gl.getParameter(gl.ARRAY_BUFFER_BINDING)._id !== 7) wrong++;"
                      "  gl.bindBuffer(gl.ARRAY_BUFFER, {_id: i % 250 + 1});"
                      "}"
                      "wrong"),
              "0");
    // The last pass has i = 299, so the final bind is 299 % 250 + 1 = 50.
    EXPECT_EQ(glInteger(GL_ARRAY_BUFFER_BINDING), 50);
}

TEST_F(WebGlArguments, SyncTimeOutsReachGl) {
    // waitSync takes -1 as its time-out. clientWaitSync with time-out 0 returns at once, so any of
    // its three success statuses passes. After deleteSync, isSync is false.
    EXPECT_EQ(valueOf("var sync = gl.fenceSync(gl.SYNC_GPU_COMMANDS_COMPLETE, 0);"
                      "gl.waitSync(sync, 0, -1); var status = gl.clientWaitSync(sync, 0, 0);"
                      "var known = [gl.ALREADY_SIGNALED, gl.TIMEOUT_EXPIRED, gl.CONDITION_SATISFIED];"
                      "var answer = [known.indexOf(status) >= 0, gl.isSync(sync), gl.getError()];"
                      "gl.deleteSync(sync); answer.concat([gl.isSync(sync), gl.getError()]).join(' ')"),
              "true true 0 false 0");
}

}  // namespace
