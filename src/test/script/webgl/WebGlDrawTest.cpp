// End to end through `gl` on real GL: a script builds a vertex array, buffers, shaders
// and a program, draws into its own framebuffer with an array draw and an indexed
// draw, and reads the pixels back into a Uint8Array.
#include "script/webgl/WebGlTestSupport.h"

namespace {

using WebGlDraw = WebGlTest;

const char *const VERTEX_SHADER =
    "'#version 330 core\\n"
    "layout(location = 0) in vec2 position;\\n"
    "void main() { gl_Position = vec4(position, 0.0, 1.0); }\\n'";
const char *const FRAGMENT_SHADER =
    "'#version 330 core\\n"
    "uniform vec4 color;\\n"
    "out vec4 fragColor;\\n"
    "void main() { fragColor = color; }\\n'";

TEST_F(WebGlDraw, ScriptDrawsIntoItsFramebufferAndReadsThePixels) {
    ASSERT_EQ(valueOf(webglProgramScript(VERTEX_SHADER, FRAGMENT_SHADER) + "compileLog"), "");
    const std::string script = R"(
        var size = 8;
        var texture = gl.createTexture();
        gl.bindTexture(gl.TEXTURE_2D, texture);
        gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA8, size, size, 0, gl.RGBA, gl.UNSIGNED_BYTE, null);
        var framebuffer = gl.createFramebuffer();
        gl.bindFramebuffer(gl.FRAMEBUFFER, framebuffer);
        gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_2D, texture, 0);
        var status = gl.checkFramebufferStatus(gl.FRAMEBUFFER);
        gl.viewport(0, 0, size, size);
        gl.disable(gl.SCISSOR_TEST);
        gl.disable(gl.DEPTH_TEST);
        gl.disable(gl.BLEND);
        gl.clearColor(0, 0, 1, 1);
        gl.clear(gl.COLOR_BUFFER_BIT);

        var vao = gl.createVertexArray();
        gl.bindVertexArray(vao);
        // Lower-left half of the target, then the upper-right half by index.
        var corners = gl.createBuffer();
        gl.bindBuffer(gl.ARRAY_BUFFER, corners);
        gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 1, -1, -1, 1, 1, 1]), gl.STATIC_DRAW);
        gl.enableVertexAttribArray(0);
        gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 8, 0);
        var color = gl.getUniformLocation(program, 'color');
        gl.uniform4f(color, 1, 0, 0, 1);
        gl.drawArrays(gl.TRIANGLES, 0, 3);
        var indices = gl.createBuffer();
        gl.bindBuffer(gl.ELEMENT_ARRAY_BUFFER, indices);
        gl.bufferData(gl.ELEMENT_ARRAY_BUFFER, new Uint16Array([9, 1, 3, 2]), gl.STATIC_DRAW);
        gl.uniform4fv(color, new Float32Array([0, 1, 0, 1]));
        gl.drawElements(gl.TRIANGLES, 3, gl.UNSIGNED_SHORT, 2);

        var pixels = new Uint8Array(size * size * 4);
        gl.readPixels(0, 0, size, size, gl.RGBA, gl.UNSIGNED_BYTE, pixels);
        function at(x, y) { var i = (y * size + x) * 4; return [pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]].join(','); }
        [status === gl.FRAMEBUFFER_COMPLETE, gl.isFramebuffer(framebuffer), gl.isVertexArray(vao), gl.getError(),
         at(1, 1), at(6, 6), at(0, 6)].join(' ');
    )";
    EXPECT_EQ(valueOf(script), "true true true 0 255,0,0,255 0,255,0,255 255,0,0,255");

    // The script's framebuffer holds what it read, independent of its own read-back.
    ASSERT_EQ(static_cast<GLuint>(glInteger(GL_FRAMEBUFFER_BINDING)),
              static_cast<GLuint>(std::stoul(valueOf("framebuffer._id"))));
    EXPECT_EQ(readPixel(5, 1), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(readPixel(1, 5), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(readPixel(7, 7), (Rgba{0, 255, 0, 255}));

    // Objects the script deletes are gone, and unbinding with null returns to the window.
    EXPECT_EQ(valueOf("gl.bindFramebuffer(gl.FRAMEBUFFER, null); gl.deleteFramebuffer(framebuffer);"
                      "gl.deleteBuffer(corners); gl.deleteProgram(program);"
                      "[gl.isFramebuffer(framebuffer), gl.isBuffer(corners), gl.getError()].join(' ')"),
              "false false 0");
    EXPECT_EQ(glInteger(GL_FRAMEBUFFER_BINDING), 0);
}

const char *const POINT_SHADER =
    "'#version 330 core\\n"
    "layout(location = 0) in vec2 position;\\n"
    "void main() { gl_Position = vec4(position, 0.0, 1.0); gl_PointSize = 8.0; }\\n'";

// A 16 x 16 target cleared blue, with one point at its centre and a buffer of three
// vertices bound; `draws` is what happens next, the result the pixels' and errors' text.
const char *const POINT_TARGET = R"(
    var size = 16;
    var texture = gl.createTexture();
    gl.bindTexture(gl.TEXTURE_2D, texture);
    gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA8, size, size, 0, gl.RGBA, gl.UNSIGNED_BYTE, null);
    gl.bindFramebuffer(gl.FRAMEBUFFER, gl.createFramebuffer());
    gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_2D, texture, 0);
    gl.viewport(0, 0, size, size);
    gl.disable(gl.SCISSOR_TEST);
    gl.disable(gl.DEPTH_TEST);
    gl.disable(gl.BLEND);
    gl.clearColor(0, 0, 1, 1);
    gl.clear(gl.COLOR_BUFFER_BIT);
    gl.bindVertexArray(gl.createVertexArray());
    gl.bindBuffer(gl.ARRAY_BUFFER, gl.createBuffer());
    gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([0, 0, 0, 0, 0, 0]), gl.STATIC_DRAW);
    gl.enableVertexAttribArray(0);
    gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 8, 0);
    gl.uniform4f(gl.getUniformLocation(program, 'color'), 1, 0, 0, 1);
    var pixels = new Uint8Array(size * size * 4);
    function red() {
        gl.readPixels(0, 0, size, size, gl.RGBA, gl.UNSIGNED_BYTE, pixels);
        var count = 0;
        for (var i = 0; i < pixels.length; i += 4) if (pixels[i] === 255) count++;
        return count;
    }
)";

// A point takes its size from gl_PointSize, as WebGL points always do.
TEST_F(WebGlDraw, APointIsAsLargeAsItsShaderSays) {
    ASSERT_EQ(valueOf(webglProgramScript(POINT_SHADER, FRAGMENT_SHADER) + "compileLog"), "");
    EXPECT_EQ(valueOf(std::string(POINT_TARGET) + "gl.drawArrays(gl.POINTS, 0, 1); [red(), gl.getError()].join(' ')"),
              "64 0");
    // Only gl's draws: the engine's own points keep their fixed size.
    EXPECT_EQ(glIsEnabled(GL_PROGRAM_POINT_SIZE), GL_FALSE);
}

// Counts, offsets and sizes read as WebGL reads them: Infinity is 0 (nothing drawn, no
// error), 2^31 is -2^31 (INVALID_VALUE, nothing drawn); neither draws 2^31 - 1 vertices.
TEST_F(WebGlDraw, CountsReadAsWebGlReadsThem) {
    ASSERT_EQ(valueOf(webglProgramScript(POINT_SHADER, FRAGMENT_SHADER) + "compileLog"), "");
    ASSERT_EQ(valueOf(std::string(POINT_TARGET) + "gl.getError()"), "0");
    struct Case {
        const char *count;
        const char *result;  // pixels drawn and the error
    };
    const Case cases[] = {
        {"Infinity", "0 0"},
        {"-Infinity", "0 0"},
        {"NaN", "0 0"},
        {"Math.pow(2, 31)", "0 1281"},
        {"Math.pow(2, 32) + 1", "64 0"},
        {"-1", "0 1281"},
        {"1.9", "64 0"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(valueOf(std::string("gl.clear(gl.COLOR_BUFFER_BIT); gl.drawArrays(gl.POINTS, 0, ") + c.count +
                          "); [red(), gl.getError()].join(' ')"),
                  c.result)
            << c.count;
    }
}

}  // namespace
