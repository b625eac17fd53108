// Draws that WebGL 2 refuses never reach GL: without a program in use, with an enabled
// attribute the program reads past the end of its buffer (by vertex, by the largest
// index or by instance), or with an unknown mode. Each row is one draw on real GL with
// the error getError gives and whether anything reached the target; the draws WebGL
// allows beside them must still draw, among them those of a vertex array whose buffers
// the script deleted, which GL keeps for it, also when GL gives their names to new
// buffers. Every row runs in a process of its own, so a draw that once ended the
// program or ran for minutes fails only its own row.
#include "script/webgl/WebGlTestSupport.h"

#include <cstdlib>
#include <ostream>
#include <tuple>

namespace {

// Three programs over one vertex array: `plain` reads a vec2 position at location 0,
// `instanced` adds a per-instance offset at location 1, and `vertexId` reads no
// attribute at all (its first vertex is a point over the whole target, every other one
// lies outside it). The position buffer holds three vertices of a triangle that covers
// the target; the element buffer three byte indices, 0 to 2; the offset buffer two
// instances.
const char *const SCENE = R"(
    var plain = link('layout(location = 0) in vec2 position;' +
                     'void main() { gl_Position = vec4(position, 0.0, 1.0); }', RED);
    var instanced = link('layout(location = 0) in vec2 position; layout(location = 1) in vec2 offset;' +
                         'void main() { gl_Position = vec4(position + offset, 0.0, 1.0); }', RED);
    var vertexId = link('void main() { gl_Position = gl_VertexID == 0 ? vec4(0.0, 0.0, 0.0, 1.0) :' +
                        ' vec4(4.0, 4.0, 0.0, 1.0); gl_PointSize = 16.0; }', RED);
    var scene = gl.createVertexArray();
    gl.bindVertexArray(scene);
    var positions = gl.createBuffer();
    gl.bindBuffer(gl.ARRAY_BUFFER, positions);
    gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 3, -1, -1, 3]), gl.STATIC_DRAW);
    gl.enableVertexAttribArray(0);
    gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, 0);
    gl.bindBuffer(gl.ARRAY_BUFFER, gl.createBuffer());
    gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([0, 0, 0, 0]), gl.STATIC_DRAW);
    gl.enableVertexAttribArray(1);
    gl.vertexAttribPointer(1, 2, gl.FLOAT, false, 0, 0);
    gl.vertexAttribDivisor(1, 1);
    var indices = gl.createBuffer();
    gl.bindBuffer(gl.ELEMENT_ARRAY_BUFFER, indices);
    gl.bufferData(gl.ELEMENT_ARRAY_BUFFER, new Uint8Array([0, 1, 2]), gl.STATIC_DRAW);
    gl.useProgram(plain);
)";

struct Draw {
    const char *name;
    const char *setup;  // run before the draw
    const char *draw;
    GLenum error;
    bool drawn;
};

std::ostream &operator<<(std::ostream &out, const Draw &draw) {
    return out << draw.draw;
}

const Draw DRAWS[] = {
    // WebGL 2 refuses every draw without a program in use.
    {"NoProgramArrays", "gl.useProgram(null)", "gl.drawArrays(gl.TRIANGLES, 0, 3)", GL_INVALID_OPERATION, false},
    {"NoProgramArraysOfTheLargestCount", "gl.useProgram(null)", "gl.drawArrays(gl.TRIANGLES, 0, 2147483647)",
     GL_INVALID_OPERATION, false},
    {"NoProgramArraysInstanced", "gl.useProgram(null)", "gl.drawArraysInstanced(gl.TRIANGLES, 0, 3, 1)",
     GL_INVALID_OPERATION, false},
    {"NoProgramElements", "gl.useProgram(null)", "gl.drawElements(gl.TRIANGLES, 3, gl.UNSIGNED_BYTE, 0)",
     GL_INVALID_OPERATION, false},
    {"NoProgramElementsInstanced", "gl.useProgram(null)",
     "gl.drawElementsInstanced(gl.TRIANGLES, 3, gl.UNSIGNED_BYTE, 0, 1)", GL_INVALID_OPERATION, false},
    {"NoProgramRangeElements", "gl.useProgram(null)",
     "gl.drawRangeElements(gl.TRIANGLES, 0, 2, 3, gl.UNSIGNED_BYTE, 0)", GL_INVALID_OPERATION, false},
    // The draws WebGL allows.
    {"Arrays", "", "gl.drawArrays(gl.TRIANGLES, 0, 3)", GL_NO_ERROR, true},
    {"Elements", "", "gl.drawElements(gl.TRIANGLES, 3, gl.UNSIGNED_BYTE, 0)", GL_NO_ERROR, true},
    {"RangeElements", "", "gl.drawRangeElements(gl.TRIANGLES, 0, 2, 3, gl.UNSIGNED_BYTE, 0)", GL_NO_ERROR, true},
    {"ArraysInstancedOverEveryInstance", "gl.useProgram(instanced)", "gl.drawArraysInstanced(gl.TRIANGLES, 0, 3, 2)",
     GL_NO_ERROR, true},
    {"ElementsInstancedOverEveryInstance", "gl.useProgram(instanced)",
     "gl.drawElementsInstanced(gl.TRIANGLES, 3, gl.UNSIGNED_BYTE, 0, 2)", GL_NO_ERROR, true},
    // An enabled attribute read past its buffer's end, by first + count or by index.
    {"AttributeOneVertexShort", "", "gl.drawArrays(gl.TRIANGLES, 0, 4)", GL_INVALID_OPERATION, false},
    {"AttributeShortFromTheFirstVertex", "", "gl.drawArrays(gl.TRIANGLES, 1, 3)", GL_INVALID_OPERATION, false},
    {"AttributeShortOfTheLargestCount", "", "gl.drawArrays(gl.TRIANGLES, 0, 2147483647)", GL_INVALID_OPERATION, false},
    {"AttributeShortOfTheLargestIndex", "gl.bufferSubData(gl.ELEMENT_ARRAY_BUFFER, 2, new Uint8Array([3]))",
     "gl.drawElements(gl.TRIANGLES, 3, gl.UNSIGNED_BYTE, 0)", GL_INVALID_OPERATION, false},
    {"AttributeShortOfTheLargestIndexInRange", "gl.bufferSubData(gl.ELEMENT_ARRAY_BUFFER, 2, new Uint8Array([3]))",
     "gl.drawRangeElements(gl.TRIANGLES, 0, 2, 3, gl.UNSIGNED_BYTE, 0)", GL_INVALID_OPERATION, false},
    // The restart index (255 for bytes) cuts the triangle and reads no vertex, unless
    // the script turned restarts off (PRIMITIVE_RESTART_FIXED_INDEX, which WebGL keeps on).
    {"RestartIndexReadsNoVertex", "gl.bufferSubData(gl.ELEMENT_ARRAY_BUFFER, 2, new Uint8Array([255]))",
     "gl.drawElements(gl.TRIANGLES, 3, gl.UNSIGNED_BYTE, 0)", GL_NO_ERROR, false},
    {"RestartIndexIsAVertexOnceRestartsAreOff",
     "gl.bufferSubData(gl.ELEMENT_ARRAY_BUFFER, 2, new Uint8Array([255])); gl.disable(0x8D69)",
     "gl.drawElements(gl.TRIANGLES, 3, gl.UNSIGNED_BYTE, 0)", GL_INVALID_OPERATION, false},
    // The stride counts: three vertices 12 bytes apart need 32 bytes, the buffer has 24.
    {"AttributeShortByItsStride", "gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 12, 0)",
     "gl.drawArrays(gl.TRIANGLES, 0, 3)", GL_INVALID_OPERATION, false},
    {"AttributeShortByItsOffset", "gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, 4)",
     "gl.drawArrays(gl.TRIANGLES, 0, 3)", GL_INVALID_OPERATION, false},
    // An instanced attribute counts instances, not vertices.
    {"InstancedAttributeOneInstanceShort", "gl.useProgram(instanced)", "gl.drawArraysInstanced(gl.TRIANGLES, 0, 3, 3)",
     GL_INVALID_OPERATION, false},
    {"InstancedAttributeOneInstanceShortByIndex", "gl.useProgram(instanced)",
     "gl.drawElementsInstanced(gl.TRIANGLES, 3, gl.UNSIGNED_BYTE, 0, 3)", GL_INVALID_OPERATION, false},
    {"InstancedAttributeWithALargerDivisor", "gl.useProgram(instanced); gl.vertexAttribDivisor(1, 2)",
     "gl.drawArraysInstanced(gl.TRIANGLES, 0, 3, 4)", GL_NO_ERROR, true},
    // An element buffer one index short of the count.
    {"ElementBufferOneIndexShort", "", "gl.drawElements(gl.TRIANGLES, 4, gl.UNSIGNED_BYTE, 0)", GL_INVALID_OPERATION,
     false},
    {"ElementBufferShortFromItsOffset", "", "gl.drawElements(gl.TRIANGLES, 3, gl.UNSIGNED_BYTE, 1)",
     GL_INVALID_OPERATION, false},
    // The engine's GL state stack restores the element buffer it saved, behind gl's back:
    // the draw is checked against the buffer GL holds.
    {"ElementBufferTheEngineRestored",
     "glPushAttrib(GL_CURRENT_BIT); gl.bindBuffer(gl.ELEMENT_ARRAY_BUFFER, gl.createBuffer());"
     "gl.bufferData(gl.ELEMENT_ARRAY_BUFFER, new Uint8Array([0, 1, 2, 0, 1, 2]), gl.STATIC_DRAW); glPopAttrib()",
     "gl.drawElements(gl.TRIANGLES, 6, gl.UNSIGNED_BYTE, 0)", GL_INVALID_OPERATION, false},
    // An enabled attribute without a buffer is refused, as WebGL has it.
    {"EnabledAttributeWithoutBuffer", "gl.bindVertexArray(gl.createVertexArray()); gl.enableVertexAttribArray(0)",
     "gl.drawArrays(gl.TRIANGLES, 0, 3)", GL_INVALID_OPERATION, false},
    // A program that reads no attribute (gl_VertexID) keeps any count, and an enabled
    // attribute it does not read does not limit it.
    {"VertexIdWithoutAttributesAndALargeCount", "gl.useProgram(vertexId); gl.bindVertexArray(gl.createVertexArray())",
     "gl.drawArrays(gl.POINTS, 0, 1048576)", GL_NO_ERROR, true},
    {"VertexIdBesideAnAttributeItDoesNotRead", "gl.useProgram(vertexId)", "gl.drawArrays(gl.POINTS, 0, 1048576)",
     GL_NO_ERROR, true},
    // Modes read modulo 2^32: -1 is 0xFFFFFFFF and -2^31 - 1 is 0x7FFFFFFF, both unknown.
    {"NegativeMode", "", "gl.drawArrays(-1, 0, 3)", GL_INVALID_ENUM, false},
    {"NegativeModeBelowTheSignedRange", "gl.useProgram(instanced)", "gl.drawArraysInstanced(-2147483649, 0, 3, 1)",
     GL_INVALID_ENUM, false},
    {"NegativeModeOfAnIndexedDraw", "", "gl.drawElements(-4, 3, gl.UNSIGNED_BYTE, 0)", GL_INVALID_ENUM, false},
};

class WebGlDrawCheck : public WebGlTest {
protected:
    // Runs the scene, `setup` and `draw`, which must give `error` and draw as `drawn`.
    void expectDraw(const std::string &scene, const Draw &draw) {
        ASSERT_EQ(valueOf(std::string(webglDrawTargetScript()) + scene + draw.setup +
                          "; [drawn(), gl.getError()].join()"),
                  "0,0");
        std::string result;
        captureStandardOutput(
            [&] { result = valueOf(std::string(draw.draw) + "; [gl.getError(), drawn() > 0].join()"); });
        EXPECT_EQ(result, std::to_string(draw.error) + "," + (draw.drawn ? "true" : "false"));
        EXPECT_EQ(valueOf("gl.getError()"), "0");
    }
};

class WebGlDrawValidation : public WebGlDrawCheck, public ::testing::WithParamInterface<Draw> {};

TEST_P(WebGlDrawValidation, GivesWebGlsErrorAndDrawsOnlyWhatWebGlDraws) {
    expectDraw(SCENE, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Draws, WebGlDrawValidation, ::testing::ValuesIn(DRAWS),
                         [](const ::testing::TestParamInfo<Draw> &info) { return std::string(info.param.name); });

// `freeAndMake(buffer, target, data)` deletes `buffer` and makes the next buffer, `made`,
// bound to `target` with `data` (a size or bytes); `freedName` is the deleted one's name.
const std::string HELD_SCENE = std::string(SCENE) + R"(
    var freedName = 0, made = null;
    function freeAndMake(buffer, target, data) {
        freedName = buffer._id;
        gl.deleteBuffer(buffer);
        made = gl.createBuffer();
        gl.bindBuffer(target, made);
        gl.bufferData(target, data, gl.STATIC_DRAW);
    }
)";

// GL keeps a deleted buffer for the vertex arrays that hold it, and they draw with it,
// as in WebGL; the vertex array bound when the buffer is deleted lets it go. Each row
// deletes a buffer the scene holds and makes another, which a driver may give the freed
// name (Mesa does when asked).
const Draw HELD_BUFFER_DRAWS[] = {
    {"ElementBufferDeletedWhileAnotherVertexArrayIsBound",
     "gl.bufferData(gl.ELEMENT_ARRAY_BUFFER, new Uint16Array([0, 1, 2]), gl.STATIC_DRAW);"
     "gl.bindVertexArray(gl.createVertexArray()); freeAndMake(indices, gl.ARRAY_BUFFER, 2); gl.bindVertexArray(scene)",
     "gl.drawElements(gl.TRIANGLES, 3, gl.UNSIGNED_SHORT, 0)", GL_NO_ERROR, true},
    {"AttributeBufferDeletedWhileAnotherVertexArrayIsBound",
     "gl.bindVertexArray(gl.createVertexArray()); freeAndMake(positions, gl.ARRAY_BUFFER, 2);"
     "gl.bindVertexArray(scene)",
     "gl.drawArrays(gl.TRIANGLES, 0, 3)", GL_NO_ERROR, true},
    // The new buffer of the index buffer's size: only GL can tell the two apart.
    {"BothDeletedWhileAnotherVertexArrayIsBound",
     "gl.bindVertexArray(gl.createVertexArray()); freeAndMake(positions, gl.ARRAY_BUFFER, 2);"
     "freeAndMake(indices, gl.ELEMENT_ARRAY_BUFFER, new Uint8Array([0, 1, 200])); gl.bindVertexArray(scene)",
     "gl.drawElements(gl.TRIANGLES, 3, gl.UNSIGNED_BYTE, 0)", GL_NO_ERROR, true},
    // The new buffer of the same size, whose largest index (200) a draw of another vertex
    // array read first, is not the one the scene holds.
    {"TheNewBufferOfTheSameSizeHasIndicesOfItsOwn",
     "gl.bindVertexArray(gl.createVertexArray()); gl.bindBuffer(gl.ARRAY_BUFFER, positions);"
     "gl.enableVertexAttribArray(0); gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, 0);"
     "freeAndMake(indices, gl.ELEMENT_ARRAY_BUFFER, new Uint8Array([0, 1, 200]));"
     "gl.drawElements(gl.TRIANGLES, 3, gl.UNSIGNED_BYTE, 0); gl.getError(); gl.bindVertexArray(scene)",
     "gl.drawElements(gl.TRIANGLES, 3, gl.UNSIGNED_BYTE, 0)", GL_NO_ERROR, true},
    // The new buffer is the element buffer of a vertex array of its own, one index long.
    {"TheNewBufferHoldsOnlyItsOwnIndices",
     "gl.bindVertexArray(gl.createVertexArray());"
     "freeAndMake(indices, gl.ELEMENT_ARRAY_BUFFER, new Uint8Array([0]))",
     "gl.drawElements(gl.TRIANGLES, 3, gl.UNSIGNED_BYTE, 0)", GL_INVALID_OPERATION, false},
    {"TheVertexArrayKeepsItsElementBufferBesideTheNewOne",
     "gl.bindVertexArray(gl.createVertexArray());"
     "freeAndMake(indices, gl.ELEMENT_ARRAY_BUFFER, new Uint8Array([0])); gl.bindVertexArray(scene)",
     "gl.drawElements(gl.TRIANGLES, 3, gl.UNSIGNED_BYTE, 0)", GL_NO_ERROR, true},
    // Deleted while the scene is bound: GL detaches it, from the scene for good.
    {"ElementBufferDeletedWhileItsOwnVertexArrayIsBound",
     "freeAndMake(indices, gl.ARRAY_BUFFER, 3); gl.bindVertexArray(null); gl.bindVertexArray(scene)",
     "gl.drawElements(gl.TRIANGLES, 3, gl.UNSIGNED_BYTE, 0)", GL_INVALID_OPERATION, false},
    {"AttributeBufferDeletedWhileItsOwnVertexArrayIsBound", "freeAndMake(positions, gl.ARRAY_BUFFER, 24)",
     "gl.drawArrays(gl.TRIANGLES, 0, 3)", GL_INVALID_OPERATION, false},
};

constexpr const char *NAME_REUSE = "force_gl_names_reuse";

// GL gives a deleted buffer's name to the next buffer it makes, as many drivers do, when
// `reuse` holds: Mesa's option, read as the context is made.
void reuseGlNames(bool reuse) {
    if (reuse) {
        setenv(NAME_REUSE, "true", 1);
    } else {
        unsetenv(NAME_REUSE);
    }
}

using HeldBufferDraw = std::tuple<Draw, bool>;

class WebGlHeldBuffer : public WebGlDrawCheck {
protected:
    void SetUp() override {
        reuseGlNames(reused());
        WebGlDrawCheck::SetUp();
    }
    void TearDown() override {
        WebGlDrawCheck::TearDown();
        reuseGlNames(false);
    }
    virtual bool reused() const = 0;
};

class WebGlHeldBufferDraw : public WebGlHeldBuffer, public ::testing::WithParamInterface<HeldBufferDraw> {
protected:
    bool reused() const override { return std::get<1>(GetParam()); }
};

TEST_P(WebGlHeldBufferDraw, DrawsWithTheBuffersTheVertexArrayHolds) {
    const auto &[draw, reuse] = GetParam();
    expectDraw(HELD_SCENE, draw);
    if (reuse) {
        EXPECT_EQ(valueOf("made._id === freedName"), "true") << "GL made the new buffer under a name of its own";
    }
}

INSTANTIATE_TEST_SUITE_P(Draws, WebGlHeldBufferDraw,
                         ::testing::Combine(::testing::ValuesIn(HELD_BUFFER_DRAWS), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<HeldBufferDraw> &info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "UnderAReusedName" : "");
                         });

class WebGlReusedNames : public WebGlHeldBuffer {
protected:
    bool reused() const override { return true; }
};

// The engine's GL state stack rebinds the element buffer it saved by name, which is now
// the new buffer's: the scene draws with that one, two indices long.
TEST_F(WebGlReusedNames, AnElementBufferTheEngineRebindsUnderAFreedNameIsTheNewOne) {
    const Draw draw = {"", "glPushAttrib(GL_CURRENT_BIT); gl.bindVertexArray(gl.createVertexArray());"
                       "freeAndMake(indices, gl.ELEMENT_ARRAY_BUFFER, new Uint8Array([0, 1])); glPopAttrib()",
                       "gl.drawElements(gl.TRIANGLES, 3, gl.UNSIGNED_BYTE, 0)", GL_INVALID_OPERATION, false};
    expectDraw(HELD_SCENE, draw);
    EXPECT_EQ(valueOf("made._id === freedName"), "true");
    EXPECT_EQ(valueOf("gl.drawElements(gl.TRIANGLES, 2, gl.UNSIGNED_BYTE, 0); gl.getError()"), "0");
}

GLuint compileShader(GLenum type, const char *source) {
    const GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    return shader;
}

// A program linked directly in GL, as the engine links its own.
GLuint linkInGl(const char *vertex) {
    const GLuint program = glCreateProgram();
    glAttachShader(program, compileShader(GL_VERTEX_SHADER, vertex));
    glAttachShader(program, compileShader(GL_FRAGMENT_SHADER, "#version 330 core\n"
                                                              "out vec4 c; void main() { c = vec4(1, 0, 0, 1); }\n"));
    glLinkProgram(program);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    EXPECT_EQ(linked, GL_TRUE);
    return program;
}

GLuint makeBuffer(GLenum target, const void *data, GLsizeiptr size) {
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(target, buffer);
    glBufferData(target, size, data, GL_STATIC_DRAW);
    return buffer;
}

// Programs and vertex arrays made in GL, not through gl (the engine's own, named by
// {_id}), are checked against what GL holds: the same draws pass and fail.
TEST_F(WebGlTest, ProgramsAndVertexArraysGlDidNotMakeAreCheckedAsGlHoldsThem) {
    ASSERT_EQ(valueOf(std::string(webglDrawTargetScript()) + "gl.getError()"), "0");
    const GLuint readsZero = linkInGl("#version 330 core\nlayout(location = 0) in vec2 position;\n"
                                      "void main() { gl_Position = vec4(position, 0.0, 1.0); }\n");
    const GLuint readsOne = linkInGl("#version 330 core\nlayout(location = 1) in vec2 position;\n"
                                     "void main() { gl_Position = vec4(position, 0.0, 1.0); }\n");
    // Three vertices at attribute 0, one at attribute 1, three byte indices.
    GLuint vertexArray = 0;
    glGenVertexArrays(1, &vertexArray);
    glBindVertexArray(vertexArray);
    const float triangle[] = {-1, -1, 3, -1, -1, 3};
    makeBuffer(GL_ARRAY_BUFFER, triangle, sizeof(triangle));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    makeBuffer(GL_ARRAY_BUFFER, triangle, 8);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    const uint8_t indices[] = {0, 1, 2};
    makeBuffer(GL_ELEMENT_ARRAY_BUFFER, indices, sizeof(indices));
    glBindVertexArray(0);
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    ASSERT_EQ(valueOf("var readsZero = {_id: " + std::to_string(readsZero) + "}, readsOne = {_id: " +
                      std::to_string(readsOne) + "}, theirs = {_id: " + std::to_string(vertexArray) +
                      "};"
                      // The same arrays in a vertex array of gl's own.
                      "var ours = gl.createVertexArray(); gl.bindVertexArray(ours);"
                      "gl.bindBuffer(gl.ARRAY_BUFFER, gl.createBuffer());"
                      "gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 3, -1, -1, 3]), gl.STATIC_DRAW);"
                      "gl.enableVertexAttribArray(0); gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, 0);"
                      "gl.bindBuffer(gl.ARRAY_BUFFER, gl.createBuffer());"
                      "gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1]), gl.STATIC_DRAW);"
                      "gl.enableVertexAttribArray(1); gl.vertexAttribPointer(1, 2, gl.FLOAT, false, 0, 0);"
                      "gl.getError()"),
              "0");
    struct Case {
        const char *draw;
        const char *result;  // the error and whether anything was drawn
    };
    const Case cases[] = {
        // Attribute 1 is short, but the program does not read it.
        {"gl.useProgram(readsZero); gl.bindVertexArray(theirs); gl.drawArrays(gl.TRIANGLES, 0, 3)", "0,true"},
        {"gl.useProgram(readsZero); gl.bindVertexArray(ours); gl.drawArrays(gl.TRIANGLES, 0, 3)", "0,true"},
        {"gl.useProgram(readsZero); gl.bindVertexArray(theirs); gl.drawElements(gl.TRIANGLES, 3, gl.UNSIGNED_BYTE, 0)",
         "0,true"},
        {"gl.useProgram(readsZero); gl.bindVertexArray(theirs); gl.drawArrays(gl.TRIANGLES, 0, 4)", "1282,false"},
        {"gl.useProgram(readsZero); gl.bindVertexArray(ours); gl.drawArrays(gl.TRIANGLES, 0, 4)", "1282,false"},
        {"gl.useProgram(readsZero); gl.bindVertexArray(theirs); gl.drawElements(gl.TRIANGLES, 4, gl.UNSIGNED_BYTE, 0)",
         "1282,false"},
        {"gl.useProgram(readsOne); gl.bindVertexArray(theirs); gl.drawArrays(gl.TRIANGLES, 0, 3)", "1282,false"},
        {"gl.useProgram(readsOne); gl.bindVertexArray(ours); gl.drawArrays(gl.TRIANGLES, 0, 3)", "1282,false"},
    };
    for (const Case &c : cases) {
        std::string result;
        captureStandardOutput([&] {
            result = valueOf(std::string("gl.clear(gl.COLOR_BUFFER_BIT);") + c.draw +
                             "; [gl.getError(), drawn() > 0].join()");
        });
        EXPECT_EQ(result, c.result) << c.draw;
    }
}

}  // namespace
