// The legacy fixed-function functions on real GL: glBegin ... glEnd drawing coloured
// lines through the immediate-mode mesh, glPushAttrib/glPopAttrib restoring GL state,
// the switches that ignore the shared value 3553, glColor scales, glRotatef's axes,
// the primitive table and MATRIX4FV's fixed projection.
#include "script/webgl/WebGlTestSupport.h"

#include "graphics/GraphicsOpenGl.h"
#include "graphics/Mesh.h"
#include "math/TransformationMatrixGlm.h"
#include "script/bindings/ScriptBindingState.h"

#include <cmath>

namespace {

using LegacyFixedFunction = WebGlTest;

// Positions are clip coordinates; the colour comes from the mesh's colour attribute.
const char *const VERTEX_SHADER =
    "'#version 330 core\\n"
    "layout(location = 0) in vec3 position;\\n"
    "layout(location = 3) in vec4 color;\\n"
    "uniform mat4 m;\\n"
    "out vec4 vertexColor;\\n"
    "void main() { vertexColor = color; gl_Position = m * vec4(position, 1.0); }\\n'";
// Each fragment takes the colour interpolated from the vertices, so every line shows the colour of
// its own vertices.
const char *const FRAGMENT_SHADER =
    "'#version 330 core\\nin vec4 vertexColor;\\nout vec4 c;\\nvoid main() { c = vertexColor; }\\n'";

// The clip-space y through the centres of pixel row `row` of the 64-pixel window.
std::string rowY(int row) {
    // Clip space runs from -1 to 1 over 64 rows, so each row spans 1/32; row 16 gives 16.5 / 32 -
    // 1 = -0.484375.
    return std::to_string((row + 0.5) / 32.0 - 1.0);
}

TEST_F(LegacyFixedFunction, ImmediateModeDrawsLinesInTheColourOfEachVertex) {
    ASSERT_EQ(valueOf(webglProgramScript(VERTEX_SHADER, FRAGMENT_SHADER) + "compileLog"), "");
    // The identity matrix passes the positions through unchanged as clip coordinates.
    const std::string script =
        "gl.uniformMatrix4fv(gl.getUniformLocation(program, 'm'), false,"
        "  new Float32Array([1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1]));"
        "glDisable(GL_LINE_SMOOTH); glDisable(GL_BLEND); gl.disable(gl.DEPTH_TEST);"
        "gl.clearColor(0, 0, 0, 1); gl.clear(gl.COLOR_BUFFER_BIT);"
        "glColor3ub(255, 0, 0);"
        "glBegin(GL_LINES); glVertex2f(-1, " + rowY(16) + "); glVertex2f(1, " + rowY(16) + ");"
        "glColor4f(0, 1, 0, 1); glVertex3f(-1, " + rowY(32) + ", 0); glVertex3f(1, " + rowY(32) + ", 0);"
        "glEnd();"
        // After glEnd the colour is opaque white again.
        "glBegin(GL_LINES); glVertex2f(-1, " + rowY(48) + "); glVertex2f(1, " + rowY(48) + "); glEnd();"
        "gl.getError()";
    // The script's last expression is gl.getError(), so "0" means no GL call in it failed.
    ASSERT_EQ(valueOf(script), "0");
    EXPECT_EQ(readPixel(40, 16), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(readPixel(40, 32), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(readPixel(40, 48), (Rgba{255, 255, 255, 255}));
    // Row 24 lies between the lines and keeps the black clear colour.
    EXPECT_EQ(readPixel(40, 24), (Rgba{0, 0, 0, 255}));
    // The batch is drawn once and emptied.
    const Mesh &mesh = *ScriptBindingState::getInstance().immediateModeMesh;
    // The immediate-mode mesh lives in ScriptBindingState and is reused by every batch.
    EXPECT_TRUE(mesh.getVertices().empty());
    // The draw type of the last glBegin stays on the mesh after glEnd.
    EXPECT_EQ(mesh.getFaceDrawType(), MESH_LINES);
}

// One glTexCoord2f for a batch of four vertices: the texture coordinates cannot be
// uploaded per vertex, so the batch draws with the attribute's current value instead.
TEST_F(LegacyFixedFunction, ABatchWithOneTextureCoordinateDrawsWithTheCurrentValue) {
    const char *const vertexShader =
        "'#version 330 core\\n"
        "layout(location = 0) in vec3 position;\\n"
        "layout(location = 1) in vec2 texCoord;\\n"
        "out vec2 uv;\\n"
        "void main() { uv = texCoord; gl_Position = vec4(position, 1.0); }\\n'";
    const char *const fragmentShader =
        "'#version 330 core\\nin vec2 uv;\\nout vec4 c;\\nvoid main() { c = vec4(uv, 1.0, 1.0); }\\n'";
    ASSERT_EQ(valueOf(webglProgramScript(vertexShader, fragmentShader) + "compileLog"), "");
    std::string log = logOf("glDisable(GL_BLEND); gl.disable(gl.DEPTH_TEST);"
                            "gl.clearColor(0, 0, 0, 1); gl.clear(gl.COLOR_BUFFER_BIT);"
                            "gl.vertexAttrib2f(1, 1, 0);"
                            "glBegin(GL_TRIANGLE_STRIP); glTexCoord2f(0, 1);"
                            "glVertex2f(-1, -1); glVertex2f(0, -1); glVertex2f(-1, 1); glVertex2f(0, 1); glEnd();");
    // x = 16 falls inside the left half of clip space, which the strip from -1 to 0 covers.
    EXPECT_EQ(readPixel(16, 32), (Rgba{255, 0, 255, 255}));
    // Nothing has drawn on the right half yet, so it still shows the clear colour.
    EXPECT_EQ(readPixel(48, 32), (Rgba{0, 0, 0, 255}));
    // Four vertices need 4 * 2 = 8 texture-coordinate floats, and only 2 were given.
    EXPECT_NE(log.find("left out:texCoords 2 of 8 floats"), std::string::npos) << log;
    // Said once for the mesh, though the immediate mode generates it at every batch.
    log = logOf("glBegin(GL_TRIANGLE_STRIP); glTexCoord2f(0, 1);"
                "glVertex2f(0, -1); glVertex2f(1, -1); glVertex2f(0, 1); glVertex2f(1, 1); glEnd();");
    // The second strip covers the right half and again draws with the current value.
    EXPECT_EQ(readPixel(48, 32), (Rgba{255, 0, 255, 255}));
    EXPECT_EQ(log.find("left out"), std::string::npos) << log;
    EXPECT_EQ(valueOf("gl.getError()"), "0");
}

TEST_F(LegacyFixedFunction, AttribStackRestoresTheSavedState) {
    ASSERT_EQ(valueOf(webglProgramScript(VERTEX_SHADER, FRAGMENT_SHADER) + "compileLog"), "");
    // The state is pushed while blending is off, the viewport is 0, 0, 64, 64 and no program is in
    // use; then all three change.
    ASSERT_EQ(valueOf("gl.useProgram(null); glDisable(GL_BLEND); gl.viewport(0, 0, 64, 64);"
                      "glPushAttrib(GL_CURRENT_BIT);"
                      "glEnable(GL_BLEND); gl.viewport(1, 2, 3, 4); gl.useProgram(program); gl.getError()"),
              "0");
    // One push leaves exactly one entry on GraphicsOpenGl's state stack.
    EXPECT_EQ(GraphicsOpenGl::getInstance().getStateStackSize(), 1u);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    ASSERT_EQ(valueOf("glPopAttrib(); gl.getError()"), "0");
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(std::vector<GLint>(viewport, viewport + 4), (std::vector<GLint>{0, 0, 64, 64}));
    // The program comes back as 0, as useProgram(null) left it before the push.
    EXPECT_EQ(glInteger(GL_CURRENT_PROGRAM), 0);
    EXPECT_EQ(GraphicsOpenGl::getInstance().getStateStackSize(), 0u);

    // Only the shared value 3553 saves anything.
    const std::string log = logOf("glPushAttrib(1)");
    // 1 is not 3553, so the push is refused with a log line and the stack stays empty.
    EXPECT_NE(log.find("Invalid attrib push 1"), std::string::npos) << log;
    EXPECT_EQ(GraphicsOpenGl::getInstance().getStateStackSize(), 0u);
}

TEST_F(LegacyFixedFunction, SwitchesIgnoreTheSharedValueAndPassTheRestToGl) {
    struct SwitchCase {
        const char *script;
        // A query of GL_NO_ERROR marks a case that checks only that gl.getError() reads 0.
        GLenum query;
        GLint expected;
    };
    const SwitchCase cases[] = {
        // GL_TEXTURE_2D and its aliases are no core capability: reaching GL would be an error.
        {"glEnable(GL_POINT_SMOOTH); glEnable(GL_TEXTURE_2D); glDisable(GL_LINE_STIPPLE)", GL_NO_ERROR, 0},
        {"glEnable(GL_BLEND)", GL_BLEND, 1},
        {"glDisable(GL_BLEND)", GL_BLEND, 0},
        {"glHint(GL_LINE_SMOOTH_HINT, GL_FASTEST)", GL_LINE_SMOOTH_HINT, GL_FASTEST},
        {"glHint(GL_TEXTURE_2D, GL_NICEST)", GL_LINE_SMOOTH_HINT, GL_FASTEST},
        {"glBindTexture(GL_TEXTURE_2D, gl.createTexture()._id)", GL_TEXTURE_BINDING_2D, 1},
        {"glBindTexture(GL_TEXTURE_2D, 0)", GL_TEXTURE_BINDING_2D, 0},
        {"glPointSize(3)", GL_POINT_SIZE, 3},
    };
    for (const SwitchCase &c : cases) {
        SCOPED_TRACE(c.script);
        ASSERT_EQ(valueOf(std::string(c.script) + "; gl.getError()"), "0");
        // Blending is a capability, so it is read with glIsEnabled; the other queries go through
        // glInteger.
        if (c.query == GL_BLEND) {
            EXPECT_EQ(glIsEnabled(GL_BLEND), c.expected);
        } else if (c.query != GL_NO_ERROR) {
            EXPECT_EQ(glInteger(c.query), c.expected);
        }
    }
}

TEST_F(LegacyFixedFunction, ColoursScaleAndMatricesTurnAboutTheNegatedAxis) {
    // Runs the script and reads the colour that GraphicsOpenGl now holds.
    auto color = [this](const std::string &script) {
        valueOf(script);
        const Color c = GraphicsOpenGl::getInstance().getColor();
        return std::vector<double>{c.r, c.g, c.b, c.a};
    };
    // The extra fourth argument, 7, is ignored, and alpha is 1.
    EXPECT_EQ(color("glColor3ub(255, 0, 0, 7)"), (std::vector<double>{1, 0, 0, 1}));
    // 51 / 255 = 0.2 and 102 / 255 = 0.4.
    EXPECT_EQ(color("glColor4ub(0, 51, 255, 102)"), (std::vector<double>{0, 0.2, 1, 0.4}));
    // Float components are not clamped: the 2 stays 2.
    EXPECT_EQ(color("glColor4f(0.5, 2, 0, 0.25)"), (std::vector<double>{0.5, 2, 0, 0.25}));
    EXPECT_EQ(color("glColor3f(0.1, 0.2, 0.3)"), (std::vector<double>{0.1, 0.2, 0.3, 1}));

    TransformationMatrixGlm &matrix = TransformationMatrixGlm::getInstance();
    auto current = [&matrix] { return std::vector<double>(matrix.getMatrix(), matrix.getMatrix() + 16); };
    struct RotationCase {
        const char *script;
        // A pointer to a member function, so each case can name the rotation it is compared with.
        void (TransformationMatrixGlm::*rotate)(double);
        double degrees;
    };
    // Each expected angle is the glRotatef angle times the negated axis component: 90 * -1 = -90,
    // 30 * -2 = -60 and 45 * 1 = 45.
    const RotationCase rotations[] = {
        {"glRotatef(90, 0, 0, 1)", &TransformationMatrixGlm::rotateZ, -90},
        {"glRotatef(30, 2, 0, 0)", &TransformationMatrixGlm::rotateX, -60},
        {"glRotatef(45, 0, -1, 0)", &TransformationMatrixGlm::rotateY, 45},
    };
    for (const RotationCase &r : rotations) {
        SCOPED_TRACE(r.script);
        // The expected matrix comes from a direct rotation of the identity; then the identity is
        // loaded again before the script runs.
        matrix.loadIdentity();
        (matrix.*r.rotate)(r.degrees);
        const std::vector<double> expected = current();
        matrix.loadIdentity();
        valueOf(r.script);
        EXPECT_EQ(current(), expected);
    }
    // A NaN component is not skipped.
    matrix.loadIdentity();
    valueOf("glRotatef(90, NaN, 0, 0)");
    // With a NaN component, index 5 of the 16 values becomes NaN.
    EXPECT_TRUE(std::isnan(current()[5]));

    matrix.loadIdentity();
    valueOf("glPushMatrix(); glTranslatef(1, 2, 3)");
    // The y translation of 2 lands at index 13 of the 16 values.
    EXPECT_EQ(current()[13], 2.0);
    valueOf("glPopMatrix()");
    // glPopMatrix restores the matrix saved by glPushMatrix, so the translation is gone.
    EXPECT_EQ(current()[13], 0.0);
}

TEST_F(LegacyFixedFunction, BeginMapsOpenGlPrimitivesToMeshDrawTypes) {
    // The names are used as they stand, including "TRIANGLE_STRIP" without the GL_ prefix and the
    // bare number 6, which maps to MESH_TRIANGLES.
    const std::pair<const char *, int32_t> primitives[] = {
        {"GL_POINTS", MESH_POINTS},          {"GL_LINES", MESH_LINES},         {"GL_LINE_LOOP", MESH_LINE_LOOP},
        {"GL_LINE_STRIP", MESH_LINE_STRIP},  {"GL_TRIANGLES", MESH_TRIANGLES}, {"TRIANGLE_STRIP", MESH_TRIANGLE_STRIP},
        {"6", MESH_TRIANGLES},
    };
    for (const auto &primitive : primitives) {
        SCOPED_TRACE(primitive.first);
        // No glEnd is called, so the batch is inspected while it is still open.
        valueOf(std::string("glBegin(") + primitive.first + "); glVertex2f(0, 0); glTexCoord2f(0, 0)");
        const Mesh &mesh = *ScriptBindingState::getInstance().immediateModeMesh;
        EXPECT_EQ(mesh.getFaceDrawType(), primitive.second);
        // One vertex gives 3 floats; the size does not grow from one case to the next, so each
        // glBegin starts a fresh batch.
        EXPECT_EQ(mesh.getVertices().size(), 3u);
        // The one vertex also stores 4 colour floats.
        EXPECT_EQ(mesh.getColors().size(), 4u);
    }
    // All four names read 3553, so the functions cannot tell them apart.
    EXPECT_EQ(valueOf("[GL_TEXTURE_2D, GL_POINT_SMOOTH, GL_LINE_STIPPLE, GL_CURRENT_BIT].join(' ')"),
              "3553 3553 3553 3553");
}

TEST_F(LegacyFixedFunction, Matrix4fvUploadsTheCanvasProjection) {
    ASSERT_EQ(valueOf(webglProgramScript(VERTEX_SHADER, FRAGMENT_SHADER) + "compileLog"), "");
    // The [1, 2, 3] given is not what gets uploaded; the log line reports a 16-value matrix upload
    // instead.
    const std::string log = logOf("MATRIX4FV(gl.getUniformLocation(program, 'm'), false, [1, 2, 3])");
    EXPECT_NE(log.find("MATRIXUNIFORM:0,0,16,0x"), std::string::npos) << log;
    const GLuint program = static_cast<GLuint>(glInteger(GL_CURRENT_PROGRAM));
    float m[16] = {};
    glGetUniformfv(program, glGetUniformLocation(program, "m"), m);
    // Scales x by 2 / 1920 and y by 2 / 1080, which fits a 1920 x 1080 canvas into the -1 to 1
    // range.
    EXPECT_FLOAT_EQ(m[0], 2.0f / 1920.0f);
    EXPECT_FLOAT_EQ(m[5], 2.0f / 1080.0f);
    // The values at 12 and 13 (-1, -1) move the canvas origin to the bottom-left corner, so x runs
    // from 0 to 1920 across clip space.
    EXPECT_EQ(std::vector<float>(m + 10, m + 16), (std::vector<float>{1, 0, -1, -1, 0, 1}));
}

TEST_F(LegacyFixedFunction, DrawTestDrawsItsLoopAndReleasesIt) {
    ASSERT_EQ(valueOf(webglProgramScript(VERTEX_SHADER, FRAGMENT_SHADER) + "compileLog"), "");
    const std::string log = logOf("drawTest(0); gl.getError()");
    EXPECT_NE(log.find("type:2) - VAO("), std::string::npos) << log;
    EXPECT_NE(log.find("Vertices("), std::string::npos) << log;
    EXPECT_NE(log.find("colors("), std::string::npos) << log;
    // The log of the draw has no ERROR line.
    EXPECT_EQ(log.find("ERROR"), std::string::npos) << log;
    // No GL error is left pending after the draw.
    EXPECT_EQ(valueOf("gl.getError()"), "0");
}

}  // namespace
