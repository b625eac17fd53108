// What WebGL 2 content takes for granted of its context, drawn on real GL and read
// back: a default vertex array when the script binds none, null framebuffer meaning
// the target the demo draws into (the engine's current framebuffer, not the window),
// and strips cut at the largest index value.
#include "graphics/FboOpenGl.h"
#include "script/webgl/WebGlTestSupport.h"

namespace {

using WebGlDefaults = WebGlTest;

const char *const VERTEX_SHADER =
    "'#version 330 core\\n"
    "layout(location = 0) in vec2 position;\\n"
    "void main() { gl_Position = vec4(position, 0.0, 1.0); }\\n'";
const char *const FRAGMENT_SHADER =
    "'#version 330 core\\n"
    "uniform vec4 color;\\n"
    "out vec4 fragColor;\\n"
    "void main() { fragColor = color; }\\n'";

// An 8 x 8 framebuffer of the script's own, cleared to blue, and a red colour.
const char *const TARGET = R"(
    var size = 8;
    function makeTarget() {
        var texture = gl.createTexture();
        gl.bindTexture(gl.TEXTURE_2D, texture);
        gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA8, size, size, 0, gl.RGBA, gl.UNSIGNED_BYTE, null);
        var framebuffer = gl.createFramebuffer();
        gl.bindFramebuffer(gl.FRAMEBUFFER, framebuffer);
        gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_2D, texture, 0);
        gl.viewport(0, 0, size, size);
        gl.disable(gl.SCISSOR_TEST);
        gl.disable(gl.DEPTH_TEST);
        gl.disable(gl.BLEND);
        gl.clearColor(0, 0, 1, 1);
        gl.clear(gl.COLOR_BUFFER_BIT);
        return framebuffer;
    }
    var target = makeTarget();
    gl.uniform4f(gl.getUniformLocation(program, 'color'), 1, 0, 0, 1);
)";

const Rgba RED{255, 0, 0, 255};
const Rgba BLUE{0, 0, 255, 255};

TEST_F(WebGlDefaults, AttributesAndDrawsWorkWithoutAVertexArrayOfTheScripts) {
    ASSERT_EQ(valueOf(webglProgramScript(VERTEX_SHADER, FRAGMENT_SHADER) + TARGET + "compileLog"), "");
    // The lower-left triangle, set up and drawn with no vertex array bound.
    EXPECT_EQ(valueOf("var corners = gl.createBuffer();"
                      "gl.bindBuffer(gl.ARRAY_BUFFER, corners);"
                      "gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 1, -1, -1, 1]), gl.STATIC_DRAW);"
                      "gl.enableVertexAttribArray(0);"
                      "gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, 0);"
                      "gl.drawArrays(gl.TRIANGLES, 0, 3);"
                      "gl.getError()"),
              "0");
    EXPECT_EQ(readPixel(1, 1), RED);
    EXPECT_EQ(readPixel(6, 6), BLUE);

    // The engine's own drawing unbinds every vertex array; a script's array comes and
    // goes; null returns to the default one, which kept its attributes.
    glBindVertexArray(0);
    EXPECT_EQ(valueOf("gl.bindVertexArray(gl.createVertexArray()); gl.bindVertexArray(null);"
                      "gl.clear(gl.COLOR_BUFFER_BIT);"
                      "var indices = gl.createBuffer();"
                      "gl.bindBuffer(gl.ELEMENT_ARRAY_BUFFER, indices);"
                      "gl.bufferData(gl.ELEMENT_ARRAY_BUFFER, new Uint16Array([1, 2, 0]), gl.STATIC_DRAW);"
                      "gl.drawElements(gl.TRIANGLES, 3, gl.UNSIGNED_SHORT, 0);"
                      "gl.getError()"),
              "0");
    EXPECT_EQ(readPixel(1, 1), RED);
    EXPECT_EQ(readPixel(6, 6), BLUE);
    EXPECT_NE(glInteger(GL_VERTEX_ARRAY_BINDING), 0);
}

class WebGlNullFramebuffer : public WebGlTest {
protected:
    void TearDown() override {
        if (fbo) {
            delete fbo;
        }
        WebGlTest::TearDown();
    }
    FboOpenGl *fbo = nullptr;
};

TEST_F(WebGlNullFramebuffer, NullIsTheEnginesCurrentTargetNotTheWindow) {
    fbo = FboOpenGl::newInstance("demoTarget");
    ASSERT_TRUE(fbo->generate());
    ASSERT_EQ(valueOf(webglProgramScript(VERTEX_SHADER, FRAGMENT_SHADER) + "compileLog"), "");
    // The window is green before the pass; the engine's framebuffer is its pass target.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    fbo->bind();

    // The demo renders to a texture of its own, then "to the screen".
    EXPECT_EQ(valueOf(std::string(TARGET) +
                      "gl.bindFramebuffer(gl.FRAMEBUFFER, null);"
                      "gl.clearColor(1, 1, 0, 1); gl.clear(gl.COLOR_BUFFER_BIT);"
                      "var kept = gl.createFramebuffer(); gl.bindFramebuffer(gl.FRAMEBUFFER, kept);"
                      "gl.deleteFramebuffer(kept);"
                      "gl.getError()"),
              "0");
    EXPECT_EQ(static_cast<GLuint>(glInteger(GL_DRAW_FRAMEBUFFER_BINDING)), fbo->getFramebufferId());
    EXPECT_EQ(static_cast<GLuint>(glInteger(GL_READ_FRAMEBUFFER_BINDING)), fbo->getFramebufferId());
    EXPECT_EQ(readPixel(0, 0), (Rgba{255, 255, 0, 255}));
    fbo->unbind();
    EXPECT_EQ(readPixel(0, 0), (Rgba{0, 255, 0, 255}));

    // Outside any pass null is the window.
    EXPECT_EQ(valueOf("gl.bindFramebuffer(gl.FRAMEBUFFER, target); gl.bindFramebuffer(gl.FRAMEBUFFER, null);"
                      "gl.getError()"),
              "0");
    EXPECT_EQ(glInteger(GL_FRAMEBUFFER_BINDING), 0);
}

// Positions come from the vertex's index, so an index GL does not cut at would bridge
// the two corner triangles with a large one through the middle.
const char *const INDEX_VERTEX_SHADER =
    "'#version 330 core\\n"
    "const vec2 corners[6] = vec2[6](vec2(-1.0, -1.0), vec2(-0.5, -1.0), vec2(-1.0, -0.5),\\n"
    "                                vec2(0.5, -1.0), vec2(1.0, -1.0), vec2(1.0, -0.5));\\n"
    "void main() {\\n"
    "  vec2 p = gl_VertexID < 6 ? corners[gl_VertexID] : vec2(0.0, 1.0);\\n"
    "  gl_Position = vec4(p, 0.0, 1.0);\\n"
    "}\\n'";

TEST_F(WebGlDefaults, StripsAreCutAtTheLargestIndexValue) {
    ASSERT_EQ(valueOf(webglProgramScript(INDEX_VERTEX_SHADER, FRAGMENT_SHADER) + TARGET + "compileLog"), "");
    const struct {
        const char *array;
        const char *type;
        const char *cut;
    } indexTypes[] = {{"Uint16Array", "gl.UNSIGNED_SHORT", "65535"}, {"Uint8Array", "gl.UNSIGNED_BYTE", "255"}};
    for (const auto &indexType : indexTypes) {
        SCOPED_TRACE(indexType.array);
        EXPECT_EQ(valueOf(std::string("gl.clear(gl.COLOR_BUFFER_BIT);"
                                      "gl.bindBuffer(gl.ELEMENT_ARRAY_BUFFER, gl.createBuffer());"
                                      "gl.bufferData(gl.ELEMENT_ARRAY_BUFFER, new ") +
                          indexType.array + "([0, 1, 2, " + indexType.cut +
                          ", 3, 4, 5]), gl.STATIC_DRAW);"
                          "gl.drawElements(gl.TRIANGLE_STRIP, 7, " +
                          indexType.type + ", 0); gl.getError()"),
                  "0");
        EXPECT_EQ(readPixel(0, 0), RED);
        EXPECT_EQ(readPixel(7, 0), RED);
        EXPECT_EQ(readPixel(4, 4), BLUE);
    }
}

}  // namespace
