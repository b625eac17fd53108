// Calls that would have GL read or write outside the script's data, or follow a
// pointer that is no live sync: each is refused with a warning in the method's name,
// and the GL state the test set up is exactly as before.
#include "script/webgl/WebGlTestSupport.h"

#include <ostream>

namespace {

// Builds the state every case is checked against: a 16-byte array buffer, an 8x8 RGBA8 texture
// attached to a new framebuffer so readPixels has an 8x8 area, and a 4x4 texture of 7s left bound
// to TEXTURE_2D. It also binds a vertex array, clears to (0.2, 0.4, 0.6, 0.8), looks up `m` in the
// `program` built by the script run before it, and drains getError. sentinel fills an array with 7
// and untouched tells whether all of it is still 7, so a refused readPixels must write nothing.
const char *const SETUP = R"(
    function sentinel(n) { var a = new Uint8Array(n); for (var i = 0; i < n; i++) a[i] = 7; return a; }
    function untouched(a) { for (var i = 0; i < a.length; i++) if (a[i] !== 7) return false; return true; }
    var buffer = gl.createBuffer();
    gl.bindBuffer(gl.ARRAY_BUFFER, buffer);
    gl.bufferData(gl.ARRAY_BUFFER, new Uint8Array(16), gl.STATIC_DRAW);
    var target = gl.createTexture();
    gl.bindTexture(gl.TEXTURE_2D, target);
    gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA8, 8, 8, 0, gl.RGBA, gl.UNSIGNED_BYTE, null);
    gl.bindFramebuffer(gl.FRAMEBUFFER, gl.createFramebuffer());
    gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_2D, target, 0);
    var texture = gl.createTexture();
    gl.bindTexture(gl.TEXTURE_2D, texture);
    gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA8, 4, 4, 0, gl.RGBA, gl.UNSIGNED_BYTE, sentinel(64));
    gl.bindVertexArray(gl.createVertexArray());
    gl.clearColor(0.2, 0.4, 0.6, 0.8);
    gl.clear(gl.COLOR_BUFFER_BIT);
    var m = gl.getUniformLocation(program, 'm');
    gl.getError();
)";

// The GL state the refused calls could reach: the bound array buffer, the bound texture, uniform
// `m`, the attributes the setter and pointer cases target, the framebuffer's pixel and draw buffer
// 0.
struct GlSnapshot {
    std::vector<uint8_t> buffer;
    GLint bufferSize = 0;
    std::vector<uint8_t> texels;
    GLint textureWidth = 0;
    std::vector<float> matrix;
    std::vector<float> attribute;
    // Attribute 0's array pointer, compared as a raw value; a vertexAttribPointer that reached GL
    // with a bad offset would change it.
    void *attributePointer = nullptr;
    Rgba pixel;
    GLint drawBuffer = 0;

    // Compares every field, so one EXPECT_EQ after each case catches a change to any of them.
    bool operator==(const GlSnapshot &o) const {
        return buffer == o.buffer && bufferSize == o.bufferSize && texels == o.texels &&
               textureWidth == o.textureWidth && matrix == o.matrix && attribute == o.attribute &&
               attributePointer == o.attributePointer && pixel == o.pixel && drawBuffer == o.drawBuffer;
    }
};

// Lets gtest print a snapshot that differs. It reads matrix[0], attribute[0] and attribute[3], so
// it relies on takeSnapshot having sized those vectors to 16 and 4.
std::ostream &operator<<(std::ostream &out, const GlSnapshot &s) {
    return out << "buffer size " << s.bufferSize << ", texture width " << s.textureWidth << ", matrix[0] "
               << s.matrix[0] << ", attribute " << s.attribute[0] << "," << s.attribute[3] << ", pointer "
               << s.attributePointer << ", pixel " << s.pixel << ", draw buffer " << s.drawBuffer;
}

// Reads through whatever is bound now: ARRAY_BUFFER, TEXTURE_2D and the current program. A case
// that left another object bound would be seen as a different snapshot.
GlSnapshot takeSnapshot() {
    GlSnapshot s;
    glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &s.bufferSize);
    s.buffer = arrayBufferBytes(16);
    // 64 bytes is 4x4 RGBA texels, the size of the texture SETUP leaves bound; a refused
    // texImage2D that went through would also change the width read below.
    s.texels.assign(64, 0);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, s.texels.data());
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &s.textureWidth);
    const GLuint program = static_cast<GLuint>(glInteger(GL_CURRENT_PROGRAM));
    s.matrix.assign(16, -1.0f);
    glGetUniformfv(program, glGetUniformLocation(program, "m"), s.matrix.data());
    s.attribute.assign(4, -1.0f);
    // Attribute 1 is the one the vertexAttrib*fv cases write.
    glGetVertexAttribfv(1, GL_CURRENT_VERTEX_ATTRIB, s.attribute.data());
    // Attribute 0 is the one the vertexAttribPointer and vertexAttribIPointer cases name.
    glGetVertexAttribPointerv(0, GL_VERTEX_ATTRIB_ARRAY_POINTER, &s.attributePointer);
    // The pixel at the origin shows whether a refused clearBufferfv or upload reached the
    // framebuffer that SETUP cleared.
    s.pixel = GlTestWindow::readPixel(0, 0);
    // Changed only if a drawBuffers call got through.
    s.drawBuffer = glInteger(GL_DRAW_BUFFER0);
    return s;
}

// One call the wrapper must refuse, and everything the test expects of that refusal.
struct RefusedCall {
    const char *method;
    const char *script;
    const char *value;   // what the script evaluates to
    const char *reason;  // part of the warning
    // Compared with the decimal text gl.getError returns, through std::to_string.
    GLenum error;        // what getError answers, as WebGL 2 does
};

// The expected byte counts are worked from the arguments. An 8x8 RGBA read needs 8*8*4 = 256
// bytes, and an offset of 4 into 256 leaves 252. With PACK_ROW_LENGTH 16, rows are 64 bytes apart,
// so 7*64 + 8*4 = 480. A 3x3 RGB upload at UNPACK_ALIGNMENT 8 pads each 9-byte row to 16, giving
// 2*16 + 9 = 41. For uniformMatrix4fv on 32 floats, an offset of 17 leaves 15 values, and a length
// of 24 is not a multiple of 16.
const RefusedCall REFUSED_CALLS[] = {
    // Reading back into script bytes: the whole rectangle under the pack storage must fit.
    {"readPixels", "var a = sentinel(255); gl.readPixels(0, 0, 8, 8, gl.RGBA, gl.UNSIGNED_BYTE, a); untouched(a)",
     "true", "pixel data too short. needed:256, bytes:255", GL_INVALID_OPERATION},
    {"readPixels", "var a = sentinel(256); gl.readPixels(0, 0, 8, 8, gl.RGBA, gl.UNSIGNED_BYTE, a, 4); untouched(a)",
     "true", "pixel data too short. needed:256, bytes:252", GL_INVALID_OPERATION},
    {"readPixels", "var a = sentinel(256); gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, a, 257); untouched(a)",
     "true", "pixel offset past the end of the data. offset:257, bytes:256", GL_INVALID_VALUE},
    {"readPixels", "var a = sentinel(8); gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, a, -4); untouched(a)",
     "true", "negative pixel offset", GL_INVALID_VALUE},
    {"readPixels",
     "gl.pixelStorei(gl.PACK_ROW_LENGTH, 16); var a = sentinel(256);"
     "gl.readPixels(0, 0, 8, 8, gl.RGBA, gl.UNSIGNED_BYTE, a); gl.pixelStorei(gl.PACK_ROW_LENGTH, 0); untouched(a)",
     "true", "pixel data too short. needed:480, bytes:256", GL_INVALID_OPERATION},
    {"readPixels", "gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, [0, 0, 0, 0])", "undefined",
     "no pixel data and no pixel buffer bound", GL_INVALID_VALUE},
    {"readPixels", "var a = sentinel(64); gl.readPixels(0, 0, 4, 4, gl.RGBA, 0x1234, a); untouched(a)", "true",
     "unknown pixel format or type", GL_INVALID_ENUM},
    // A typed array holds pixels of its own element type only, as in WebGL.
    {"readPixels", "var a = sentinel(16); gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.FLOAT, a); untouched(a)", "true",
     "a Uint8Array does not hold pixels of this type. type:0x1406", GL_INVALID_OPERATION},
    // Buffer uploads: offsets outside the data, or with no data to apply to.
    {"bufferData", "gl.bufferData(gl.ARRAY_BUFFER, new Uint8Array(8), gl.STATIC_DRAW, 9)", "undefined",
     "source offset outside the data. offset:9, bytes:8", GL_INVALID_VALUE},
    {"bufferData", "gl.bufferData(gl.ARRAY_BUFFER, new Uint8Array(8), gl.STATIC_DRAW, -1)", "undefined",
     "source offset outside the data. offset:-1", GL_INVALID_VALUE},
    {"bufferData", "gl.bufferData(gl.ARRAY_BUFFER, 64, gl.STATIC_DRAW, 8)", "undefined",
     "a source offset needs data to apply to. offset:8", GL_INVALID_VALUE},
    {"bufferSubData", "gl.bufferSubData(gl.ARRAY_BUFFER, 0, new Uint8Array([1, 2, 3, 4]), 5)", "undefined",
     "source offset outside the data. offset:5, bytes:4", GL_INVALID_VALUE},
    {"bufferSubData", "gl.bufferSubData(gl.ARRAY_BUFFER, 0, null, 4)", "undefined",
     "source offset outside the data. offset:4, bytes:0", GL_INVALID_VALUE},
    // Matrix and vertex-attribute setters read a fixed number of values.
    {"uniformMatrix4fv", "gl.uniformMatrix4fv(m, false, new Float32Array(15))", "undefined",
     "the matrices need a multiple of 16 values. values:15", GL_INVALID_VALUE},
    {"uniformMatrix4fv", "gl.uniformMatrix4fv(m, false, [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15])",
     "undefined", "the matrices need a multiple of 16 values. values:15", GL_INVALID_VALUE},
    {"uniformMatrix2x3fv", "gl.uniformMatrix2x3fv(m, false)", "undefined",
     "the matrices need a multiple of 6 values. values:0", GL_INVALID_VALUE},
    // Source offsets and lengths count elements and stay inside the values.
    {"uniformMatrix4fv", "gl.uniformMatrix4fv(m, false, new Float32Array(32), 17)", "undefined",
     "the matrices need a multiple of 16 values. values:15", GL_INVALID_VALUE},
    {"uniformMatrix4fv", "gl.uniformMatrix4fv(m, false, new Float32Array(32), 0, 24)", "undefined",
     "the matrices need a multiple of 16 values. values:24", GL_INVALID_VALUE},
    {"uniformMatrix4fv", "gl.uniformMatrix4fv(m, false, new Float32Array(32), 16, 32)", "undefined",
     "source offset or length outside the values. offset:16, length:32, values:32", GL_INVALID_VALUE},
    {"uniformMatrix4fv", "gl.uniformMatrix4fv(m, false, new Float32Array(32), 33)", "undefined",
     "source offset or length outside the values. offset:33, length:0, values:32", GL_INVALID_VALUE},
    {"uniform4fv", "gl.uniform4fv(m, new Float32Array(8), -4)", "undefined",
     "source offset or length outside the values. offset:-4", GL_INVALID_VALUE},
    {"uniform4fv", "gl.uniform4fv(m, [1, 2, 3, 4], 2, 4)", "undefined",
     "source offset or length outside the values. offset:2, length:4, values:4", GL_INVALID_VALUE},
    {"uniform1iv", "var sparse = []; sparse.length = 4294967295; gl.uniform1iv(m, sparse)", "undefined",
     "too many values in a plain array. values:4294967295", GL_INVALID_VALUE},
    {"vertexAttrib4fv", "gl.vertexAttrib4fv(1, [1, 2, 3])", "undefined", "the vector needs 4 values. values:3",
     GL_INVALID_VALUE},
    {"vertexAttrib3fv", "gl.vertexAttrib3fv(1, new Float32Array(2))", "undefined",
     "the vector needs 3 values. values:2", GL_INVALID_VALUE},
    {"vertexAttribI4uiv", "gl.vertexAttribI4uiv(1, new Uint32Array(3))", "undefined",
     "the vector needs 4 values. values:3", GL_INVALID_VALUE},
    // Clearing single buffers reads four colour values or one depth or stencil value.
    {"clearBufferfv", "gl.clearBufferfv(gl.COLOR, 0, new Float32Array(3))", "undefined",
     "the values need 4 elements after the offset. offset:0, values:3", GL_INVALID_VALUE},
    {"clearBufferfv", "gl.clearBufferfv(gl.COLOR, 0, [1, 2, 3, 4], 1)", "undefined",
     "the values need 4 elements after the offset. offset:1, values:3", GL_INVALID_VALUE},
    {"clearBufferiv", "gl.clearBufferiv(gl.STENCIL, 0, [])", "undefined",
     "the values need 1 elements after the offset. offset:0, values:0", GL_INVALID_VALUE},
    {"clearBufferuiv", "gl.clearBufferuiv(gl.COLOR, 0, new Uint32Array(4), 9)", "undefined",
     "source offset or length outside the values. offset:9", GL_INVALID_VALUE},
    // Uploads from script bytes: the pixels the upload reads under the unpack storage.
    {"texImage2D", "gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA8, 4, 4, 0, gl.RGBA, gl.UNSIGNED_BYTE, sentinel(63))",
     "undefined", "pixel data too short. needed:64, bytes:63", GL_INVALID_OPERATION},
    {"texImage2D",
     "gl.pixelStorei(gl.UNPACK_ALIGNMENT, 8);"
     "gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGB8, 3, 3, 0, gl.RGB, gl.UNSIGNED_BYTE, sentinel(40));"
     "gl.pixelStorei(gl.UNPACK_ALIGNMENT, 4)",
     "undefined", "pixel data too short. needed:41, bytes:40", GL_INVALID_OPERATION},
    {"texImage2D", "gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA8, 1, 1, 0, gl.RGBA, gl.UNSIGNED_BYTE, sentinel(4), 1)",
     "undefined", "pixel data too short. needed:4, bytes:3", GL_INVALID_OPERATION},
    {"texImage2D", "gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA8, 1, 1, 0, gl.RGBA, gl.UNSIGNED_BYTE, sentinel(4), 5)",
     "undefined", "pixel offset past the end of the data. offset:5, bytes:4", GL_INVALID_VALUE},
    {"texImage2D", "gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA8, 1, 1, 0, gl.RGBA, gl.UNSIGNED_BYTE, null, 64)",
     "undefined", "no pixel data and no pixel buffer bound", GL_INVALID_VALUE},
    {"texImage2D",
     "gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA8, gl.RGBA, gl.UNSIGNED_BYTE, {width: 4, height: 4, data: sentinel(8)})",
     "undefined", "image data too short. needed:64, bytes:8", GL_INVALID_VALUE},
    {"texImage2D", "gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA8, 4, 4, 0, gl.RGBA, 0x1234, sentinel(4096))", "undefined",
     "unknown pixel format or type", GL_INVALID_ENUM},
    {"texImage2D", "gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA32F, 1, 1, 0, gl.RGBA, gl.FLOAT, sentinel(16))", "undefined",
     "a Uint8Array does not hold pixels of this type. type:0x1406", GL_INVALID_OPERATION},
    {"texSubImage2D", "gl.texSubImage2D(gl.TEXTURE_2D, 0, 0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, new Float32Array(4))",
     "undefined", "a Float32Array does not hold pixels of this type. type:0x1401", GL_INVALID_OPERATION},
    {"texSubImage2D", "gl.texSubImage2D(gl.TEXTURE_2D, 0, 0, 0, 2, 2, gl.RGBA, gl.UNSIGNED_BYTE, new Uint8Array(15))",
     "undefined", "pixel data too short. needed:16, bytes:15", GL_INVALID_OPERATION},
    {"texSubImage2D", "gl.texSubImage2D(gl.TEXTURE_2D, 0, 0, 0, 2, 2, gl.RGBA, gl.UNSIGNED_BYTE, null)", "undefined",
     "no pixel data and no pixel buffer bound", GL_INVALID_VALUE},
    {"texImage3D",
     "gl.texImage3D(gl.TEXTURE_3D, 0, gl.RGBA8, 2, 2, 2, 0, gl.RGBA, gl.UNSIGNED_BYTE, new Uint8Array(31))",
     "undefined", "pixel data too short. needed:32, bytes:31", GL_INVALID_OPERATION},
    // The offset-only uploads read from a pixel-unpack buffer only.
    {"texSubImage3D", "gl.texSubImage3D(gl.TEXTURE_3D, 0, 0, 0, 0, 1, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, 4096)",
     "undefined", "the pixel offset needs a buffer bound to PIXEL_UNPACK_BUFFER. offset:4096", GL_INVALID_OPERATION},
    {"compressedTexImage2D", "gl.compressedTexImage2D(gl.TEXTURE_2D, 0, 0x83F0, 4, 4, 0, 8, 4096)", "undefined",
     "the pixel offset needs a buffer bound to PIXEL_UNPACK_BUFFER", GL_INVALID_OPERATION},
    {"compressedTexSubImage2D", "gl.compressedTexSubImage2D(gl.TEXTURE_2D, 0, 0, 0, 4, 4, 0x83F0, 8, 0)", "undefined",
     "the pixel offset needs a buffer bound to PIXEL_UNPACK_BUFFER", GL_INVALID_OPERATION},
    {"compressedTexImage3D", "gl.compressedTexImage3D(gl.TEXTURE_2D_ARRAY, 0, 0x83F0, 4, 4, 1, 0, 8, 16)", "undefined",
     "the pixel offset needs a buffer bound to PIXEL_UNPACK_BUFFER", GL_INVALID_OPERATION},
    {"compressedTexSubImage3D", "gl.compressedTexSubImage3D(gl.TEXTURE_2D_ARRAY, 0, 0, 0, 0, 4, 4, 1, 0x83F0, 8, 16)",
     "undefined", "the pixel offset needs a buffer bound to PIXEL_UNPACK_BUFFER", GL_INVALID_OPERATION},
    // Offsets into bound buffers that GL would take as client addresses or read before.
    {"drawElements", "gl.drawElements(gl.TRIANGLES, 3, gl.UNSIGNED_SHORT, 4096)", "undefined",
     "indexed drawing needs a buffer bound to ELEMENT_ARRAY_BUFFER", GL_INVALID_OPERATION},
    {"drawRangeElements", "gl.drawRangeElements(gl.TRIANGLES, 0, 2, 3, gl.UNSIGNED_SHORT, 0)", "undefined",
     "indexed drawing needs a buffer bound to ELEMENT_ARRAY_BUFFER", GL_INVALID_OPERATION},
    {"drawElementsInstanced", "gl.drawElementsInstanced(gl.TRIANGLES, 3, gl.UNSIGNED_SHORT, 0, 2)", "undefined",
     "indexed drawing needs a buffer bound to ELEMENT_ARRAY_BUFFER", GL_INVALID_OPERATION},
    {"vertexAttribPointer", "gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, -4)", "undefined",
     "negative buffer offset. offset:-4", GL_INVALID_VALUE},
    {"vertexAttribIPointer", "gl.vertexAttribIPointer(0, 2, gl.INT, 0, -4)", "undefined",
     "negative buffer offset. offset:-4", GL_INVALID_VALUE},
    // WebGL takes attribute offsets on whole components of their type only.
    {"vertexAttribPointer", "gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, 2)", "undefined",
     "buffer offset not a multiple of the type's size. offset:2, size:4", GL_INVALID_OPERATION},
    {"vertexAttribIPointer", "gl.vertexAttribIPointer(0, 2, gl.SHORT, 0, 3)", "undefined",
     "buffer offset not a multiple of the type's size. offset:3, size:2", GL_INVALID_OPERATION},
    // A sync handle is a pointer GL follows: only live fences made by fenceSync pass.
    {"clientWaitSync", "gl.clientWaitSync({_ptr: foreign}, 0, 0) === gl.WAIT_FAILED", "true", "not a live sync object",
     GL_INVALID_OPERATION},
    {"waitSync", "gl.waitSync({_ptr: foreign}, 0, -1)", "undefined", "not a live sync object", GL_INVALID_OPERATION},
    {"deleteSync", "gl.deleteSync({_ptr: foreign})", "undefined", "not a live sync object", GL_INVALID_OPERATION},
    {"deleteSync", "var s = gl.fenceSync(gl.SYNC_GPU_COMMANDS_COMPLETE, 0); gl.deleteSync(s); gl.deleteSync(s)",
     "undefined", "not a live sync object", GL_INVALID_OPERATION},
    // A list that claims more draw buffers than any GL has is not walked.
    {"drawBuffers", "var list = []; list.length = 4294967295; gl.drawBuffers(list)", "undefined",
     "draw buffer list too long. length:4294967295", GL_INVALID_VALUE},
};

// Declares uniform `m` (the one SETUP looks up and the snapshot reads) and an attribute at
// location 0. Its newlines are escaped so it stays one JavaScript string literal for
// webglProgramScript.
const char *const VERTEX_SHADER =
    "'#version 330 core\\n"
    "uniform mat4 m;\\n"
    "layout(location = 0) in vec4 position;\\n"
    "void main() { gl_Position = m * position; }\\n'";
const char *const FRAGMENT_SHADER = "'#version 330 core\\nout vec4 c;\\nvoid main() { c = vec4(1.0); }\\n'";

// Its address becomes the global `foreign`: a pointer that no fenceSync returned, which the sync
// cases wrap as {_ptr: foreign}.
int foreignObject = 0;

using WebGlRefusal = WebGlTest;

// All cases run one after another in one context. A case that got through would leave changed
// state behind, so the snapshot is compared after each case, not only at the end.
TEST_F(WebGlRefusal, UnsafeCallsAreRefusedAndChangeNothing) {
    ASSERT_EQ(valueOf(webglProgramScript(VERTEX_SHADER, FRAGMENT_SHADER) + "compileLog"), "");
    // SETUP runs only after the program script, because it needs `program`; the "0" shows it set
    // up without a GL error.
    ASSERT_EQ(valueOf(std::string(SETUP) + "gl.getError()"), "0");
    // Pushed as a raw duktape pointer, not an object, so nothing but that address can vouch for
    // it.
    duk_push_pointer(ctx, &foreignObject);
    duk_put_global_string(ctx, "foreign");
    // The asserts that follow check that this snapshot really saw SETUP's 16-byte buffer and
    // 4-wide texture, so a later equality means something.
    const GlSnapshot before = takeSnapshot();
    ASSERT_EQ(before.bufferSize, 16);
    ASSERT_EQ(before.textureWidth, 4);

    // Each case must do four things. It must evaluate to its value. It must log its reason under
    // the method's name. It must leave GL's own error queue empty and the snapshot unchanged. It
    // must then answer its WebGL error once.
    for (const RefusedCall &call : REFUSED_CALLS) {
        SCOPED_TRACE(call.script);
        std::string value;
        // The refusal warnings are written to standard output, so the log is taken from there.
        const std::string log = captureStandardOutput([&] { value = valueOf(call.script); });
        EXPECT_EQ(value, call.value);
        EXPECT_NE(log.find(std::string("WebGL call refused: ") + call.reason), std::string::npos) << log;
        EXPECT_NE(log.find(std::string("duk_webgl_") + call.method), std::string::npos) << log;
        // An empty queue on real GL shows the refused call raised no GL error. The error
        // gl.getError reports next is therefore kept by the wrapper itself.
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        EXPECT_EQ(takeSnapshot(), before);
        // The call gives the error WebGL 2 gives it, once.
        EXPECT_EQ(valueOf("gl.getError()"), std::to_string(call.error));
        // A second read answers 0. The kept error is cleared once it is read, so it cannot leak
        // into the next case.
        EXPECT_EQ(valueOf("gl.getError()"), "0");
    }
}

// The refusals WebGL libraries meet most (found with twgl.js and PicoGL.js against a
// browser): each answers getError as WebGL 2 does.
TEST_F(WebGlRefusal, RefusedCallsGiveWebGlsErrors) {
    ASSERT_EQ(valueOf(webglProgramScript(VERTEX_SHADER, FRAGMENT_SHADER) + "compileLog"), "");
    ASSERT_EQ(valueOf(std::string(SETUP) + "gl.getError()"), "0");
    // Each case repeats a call from REFUSED_CALLS, checked here by the decimal code a library
    // comparing getError would see. The first three match entries expecting GL_INVALID_OPERATION;
    // the last matches one expecting GL_INVALID_VALUE.
    const std::pair<const char *, const char *> cases[] = {
        {"gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA32F, 1, 1, 0, gl.RGBA, gl.FLOAT, new Uint8Array(16))", "1282"},
        {"gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.FLOAT, new Uint8Array(16))", "1282"},
        {"gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, 2)", "1282"},
        {"gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, -4)", "1281"},
    };
    // Only getError is checked here. The output is still captured so the warnings stay out of the
    // test log.
    for (const auto &[call, error] : cases) {
        captureStandardOutput([&] { valueOf(call); });
        EXPECT_EQ(valueOf("gl.getError()"), error) << call;
        EXPECT_EQ(valueOf("gl.getError()"), "0") << call;
    }
}

// The same data, long enough, goes through: the checks refuse only what would overrun.
TEST_F(WebGlRefusal, DataThatFitsExactlyIsAccepted) {
    // Each call here is a refused case from the table, but with just enough data. It shows the
    // bounds are exact, with no spare margin.
    ASSERT_EQ(valueOf(webglProgramScript(VERTEX_SHADER, FRAGMENT_SHADER) + "compileLog"), "");
    ASSERT_EQ(valueOf(std::string(SETUP) + "gl.getError()"), "0");
    std::string value;
    const std::string log = captureStandardOutput([&] {
        // The readPixels writes bytes 4 to 259 of 260. SETUP's clear of (0.2, 0.4, 0.6, 0.8) gives
        // 0.2*255 = 51 at a[4] and 0.8*255 = 204 at a[259], while a[0] keeps its 7. The readPixels
        // comes before clearBufferfv, so it sees SETUP's colour rather than the later clear.
        value = valueOf("var a = sentinel(260); gl.readPixels(0, 0, 8, 8, gl.RGBA, gl.UNSIGNED_BYTE, a, 4);"
                        "gl.pixelStorei(gl.UNPACK_ALIGNMENT, 8);"
                        "gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGB8, 3, 3, 0, gl.RGB, gl.UNSIGNED_BYTE, sentinel(41));"
                        "gl.pixelStorei(gl.UNPACK_ALIGNMENT, 4);"
                        "gl.uniformMatrix4fv(m, false, new Float32Array(16));"
                        "gl.vertexAttrib3fv(1, new Float32Array([1, 2, 3]));"
                        "gl.vertexAttrib4fv(2, [5, 6, 7, '8']);"
                        "gl.clearBufferfv(gl.COLOR, 0, new Float32Array([9, 0, 0, 0, 1]), 1);"
                        "[a[0], a[4], a[259], gl.getError()].join(' ')");
    });
    // The last 0 shows that none of these calls left a WebGL error pending.
    EXPECT_EQ(value, "7 51 204 0");
    EXPECT_EQ(log.find("WebGL call refused"), std::string::npos) << log;
    // A width of 3 means the 41-byte upload reached the texture SETUP left bound, which was 4 wide
    // before.
    GLint width = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    EXPECT_EQ(width, 3);
    // Attribute 1 gets 3 from the typed array. Attribute 2's string '8' is converted to the number
    // 8.
    float attribute[4] = {};
    glGetVertexAttribfv(1, GL_CURRENT_VERTEX_ATTRIB, attribute);
    EXPECT_EQ(attribute[2], 3.0f);
    glGetVertexAttribfv(2, GL_CURRENT_VERTEX_ATTRIB, attribute);
    EXPECT_EQ(attribute[3], 8.0f);
    // With offset 1, clearBufferfv reads [0, 0, 0, 1] and skips the 9 before it, so the pixel
    // becomes opaque black.
    EXPECT_EQ(readPixel(0, 0), (Rgba{0, 0, 0, 255}));
}

}  // namespace
