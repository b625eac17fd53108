// Meshes on real OpenGL: uploads per attribute, whole and partial draws, indexed
// draws, vertex colours, the immediate-mode pair and refused inconsistent lists.
#include "support/GlTestFixture.h"
#include "support/GlTestProgram.h"
#include "support/TestSupport.h"

#include "Logger.h"
#include "Settings.h"
#include "graphics/GraphicsOpenGl.h"
#include "graphics/Material.h"
#include "graphics/Mesh.h"
#include "math/TransformationMatrixGlm.h"

#include <gtest/gtest.h>

#include <glm/gtc/type_ptr.hpp>

#include <functional>
#include <memory>
#include <string>

namespace {

// The clear colour is opaque black, so any pixel no primitive covers reads `black`. A pixel reads
// `white` where the test program draws with vertex colours off.
const Rgba black{0, 0, 0, 255};
const Rgba white{255, 255, 255, 255};

// Binds the given vertex array, reads one location's enabled flag, then binds 0 again so the query
// leaves nothing bound for the next draw. The result starts at -1, so a query that writes nothing
// is told apart from 0 and 1. Location 0 holds positions, 1 texture coordinates, 2 normals and 3
// colours, as the tests below check.
GLint attributeEnabled(GLuint vertexArray, GLuint location) {
    GLint enabled = -1;
    glBindVertexArray(vertexArray);
    glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
    glBindVertexArray(0);
    return enabled;
}

// Drawing into a 32 x 32 window with identity matrices: vertices are clip coordinates.
class MeshTest : public GlTestFixture {
protected:
    // With 32 pixels per side, pixel column x has its centre at clip x = -1 + (x + 0.5) / 16; for
    // example, pixel 4 is at -0.72 and pixel 16 is at 0.03, just right of the middle. Rows count
    // from the bottom in the same way.
    MeshTest() : GlTestFixture(32, 32) {}

    void SetUp() override {
        GlTestFixture::SetUp();
        // The lowest level, so the messages the tests look for in captured output are printed
        // whatever their level.
        LoggerSettings::getInstance().logLevel = LOG_LEVEL_TRACE;
        program = std::make_unique<GlTestProgram>();
        ASSERT_TRUE(program->isLinked());
        // Cleared to opaque black so undrawn pixels compare equal to `black`.
        GraphicsOpenGl::getInstance().setClearColor(Color(0, 0, 0, 1));
        GraphicsOpenGl::getInstance().clear();
        // All test geometry lies at z 0, so it draws whatever the depth buffer holds and in any
        // order.
        glDisable(GL_DEPTH_TEST);
    }

    // The left half of the window as two triangles: lower-left, then upper-left.
    static void addLeftHalf(Mesh &mesh) {
        // The four corners of x in [-1, 0]. As a strip they form triangles (0, 1, 2) and (1, 2,
        // 3), and indices can pick the same two. Pixel columns 0 to 15 lie inside; columns 16 and
        // up lie outside.
        mesh.addVertex(-1, -1, 0);
        mesh.addVertex(0, -1, 0);
        mesh.addVertex(-1, 1, 0);
        mesh.addVertex(0, 1, 0);
    }

    void TearDown() override {
        // Released before the fixture's teardown, while the GL context it was made in still
        // exists.
        program.reset();
        GlTestFixture::TearDown();
    }

    std::unique_ptr<GlTestProgram> program;
};

TEST_F(MeshTest, PositionsOnlyDrawOneTriangle) {
    Mesh mesh;
    mesh.addVertex(-1, -1, 0);
    mesh.addVertex(1, -1, 0);
    mesh.addVertex(-1, 1, 0);
    ASSERT_TRUE(mesh.generate());
    EXPECT_NE(mesh.getVertexBuffer(), 0u);
    // The OR is zero only when all four buffer ids are zero, so no buffer was made for the lists
    // left empty.
    EXPECT_EQ(mesh.getTexCoordBuffer() | mesh.getNormalBuffer() | mesh.getColorBuffer() | mesh.getIndexBuffer(), 0u);
    EXPECT_EQ(attributeEnabled(mesh.getVertexArray(), 0), 1);
    for (GLuint location : {1u, 2u, 3u}) {
        EXPECT_EQ(attributeEnabled(mesh.getVertexArray(), location), 0) << location;
    }
    mesh.drawAll();
    EXPECT_EQ(program->getEnableVertexColor(), 0);
    // (4, 4) is below the diagonal x + y = 0 that bounds the triangle; (28, 28) is above it.
    EXPECT_EQ(readPixel(4, 4), white);
    EXPECT_EQ(readPixel(28, 28), black);
}

TEST_F(MeshTest, PartialIndexedDrawStopsAtTheFraction) {
    Mesh mesh;
    addLeftHalf(mesh);
    // Two triangles, (0, 1, 2) then (2, 1, 3); the second covers the upper-left part of the left
    // half.
    for (uint32_t index : {0u, 1u, 2u, 2u, 1u, 3u}) {
        mesh.addIndex(index);
    }
    ASSERT_TRUE(mesh.generate());
    EXPECT_NE(mesh.getIndexBuffer(), 0u);
    // Half of 6 indices is 3, so only the first triangle is drawn. (13, 29) sits at clip (-0.16,
    // 0.84), inside only the second triangle.
    mesh.draw(0, 0.5);
    EXPECT_EQ(readPixel(2, 2), white);
    EXPECT_EQ(readPixel(13, 29), black) << "the second triangle was drawn";
    mesh.drawAll();
    EXPECT_EQ(readPixel(13, 29), white);
    EXPECT_EQ(readPixel(20, 16), black);
}

TEST_F(MeshTest, PartialArrayDrawCountsWholeVertices) {
    Mesh mesh;
    // The second triangle is the first moved right by 1. Pixel (18, 2) at clip (0.16, -0.84) lies
    // only in it.
    for (float x0 : {-1.0f, 0.0f}) {
        mesh.addVertex(x0, -1, 0);
        mesh.addVertex(x0 + 1, -1, 0);
        mesh.addVertex(x0, 1, 0);
    }
    ASSERT_TRUE(mesh.generate());
    // Half of the 6 vertices is 3: the first triangle alone.
    mesh.draw(0, 0.5);
    EXPECT_EQ(readPixel(2, 2), white);
    EXPECT_EQ(readPixel(18, 2), black);
    // Fractions above 1 (scripts pass them) draw the whole mesh and no further.
    mesh.draw(0, 3);
    EXPECT_EQ(readPixel(18, 2), white);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(MeshTest, VertexColoursReachTheShader) {
    Mesh mesh;
    addLeftHalf(mesh);
    for (int i = 0; i < 4; i++) {
        // One colour per vertex, so the colour list matches the four vertices and the colour
        // attribute is used.
        mesh.addColor(0, 1, 0, 1);
    }
    mesh.setFaceDrawType(MESH_TRIANGLE_STRIP);
    ASSERT_TRUE(mesh.generate());
    mesh.drawAll();
    EXPECT_EQ(program->getEnableVertexColor(), 1);
    EXPECT_EQ(readPixel(8, 16), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(readPixel(24, 16), black);
}

// Lists changed after generate reach GL only with the next generate.
TEST_F(MeshTest, ListsAddedAfterGenerateAreNotDrawn) {
    // The generate below uploads only these three vertices. The three added after it stay in the
    // lists, and the draw count keeps to what was uploaded, so no GL error follows.
    Mesh mesh;
    mesh.addVertex(-1, -1, 0);
    mesh.addVertex(0, -1, 0);
    mesh.addVertex(-1, 1, 0);
    ASSERT_TRUE(mesh.generate());
    mesh.addVertex(0, -1, 0);
    mesh.addVertex(1, -1, 0);
    mesh.addVertex(0, 1, 0);
    mesh.drawAll();
    EXPECT_EQ(readPixel(2, 2), white);
    EXPECT_EQ(readPixel(18, 2), black);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(MeshTest, ImmediateModeDrawsAtOnceAndEmptiesTheLists) {
    Mesh mesh;
    // `end` generates, draws and empties the lists. The mesh then counts as generated with no
    // vertices left.
    mesh.begin(MESH_LINE_STRIP);
    // An open strip: bottom, right and top edges, with no closing left edge. The centre (16, 16)
    // lies inside the outline but is never lit.
    mesh.addVertex(-0.5f, -0.95f, 0);
    mesh.addVertex(0.5f, -0.95f, 0);
    mesh.addVertex(0.5f, 0.5f, 0);
    mesh.addVertex(-0.5f, 0.5f, 0);
    mesh.end();
    EXPECT_TRUE(mesh.getVertices().empty());
    EXPECT_TRUE(mesh.isGenerated());
    EXPECT_EQ(mesh.getDrawElementsMode(), static_cast<GLenum>(GL_LINE_STRIP));
    // Lines are smoothed: the line's pixels are lit, not necessarily full white.
    EXPECT_GT(readPixel(16, 0).r, 100);
    EXPECT_GT(readPixel(24, 16).r, 100);
    EXPECT_EQ(readPixel(16, 16), black);
}

TEST_F(MeshTest, DrawsThatCannotHappenOnlyLog) {
    Mesh mesh;
    // Nothing is drawn before generate; the attempt is only logged.
    std::string log = captureStandardOutput([&] { mesh.drawAll(); });
    EXPECT_NE(log.find("Mesh not generated before draw attempt!"), std::string::npos) << log;

    addLeftHalf(mesh);
    ASSERT_TRUE(mesh.generate());
    // A nonzero begin is refused. Pixel (8, 8) lies in the left half and stays black, which shows
    // nothing was drawn.
    log = captureStandardOutput([&] { mesh.draw(0.5, 1); });
    EXPECT_NE(log.find("Setting of begin not supported at the moment... begin:0.50, end:1.00"), std::string::npos)
        << log;
    EXPECT_EQ(readPixel(8, 8), black);

    // 9 is not a known face type. Asking for the draw mode logs this and falls back to
    // GL_TRIANGLES.
    mesh.setFaceDrawType(9);
    log = captureStandardOutput([&] { EXPECT_EQ(mesh.getDrawElementsMode(), static_cast<GLenum>(GL_TRIANGLES)); });
    EXPECT_NE(log.find("Mesh face draw type not recognized! faceDrawType:9"), std::string::npos) << log;
}

// `name` labels the trace and also picks the set-up below; `fill` makes the mesh bad; `message`
// must appear in the captured log.
struct RefusedCase {
    const char *name;
    std::function<void(Mesh &)> fill;
    const char *message;
};

// A mesh without vertices, or with an index past its last vertex, is refused before
// any GL object is made.
TEST_F(MeshTest, MeshesGlCannotDrawAreRefused) {
    const RefusedCase cases[] = {
        {"empty", [](Mesh &) {}, "Mesh has no vertices, can't generate."},
        {"index past the last vertex", [](Mesh &m) { m.addIndex(3); }, "Mesh index out of range, can't generate."},
    };
    for (const RefusedCase &c : cases) {
        SCOPED_TRACE(c.name);
        Mesh mesh;
        // Every case but "empty" starts from three vertices, so index 3 is exactly one past the
        // last valid index, 2.
        if (std::string(c.name) != "empty") {
            mesh.addVertex(-1, -1, 0);
            mesh.addVertex(1, -1, 0);
            mesh.addVertex(-1, 1, 0);
        }
        c.fill(mesh);
        // Starts true, so a false can only come from generate.
        bool generated = true;
        std::string log = captureStandardOutput([&] { generated = mesh.generate(); });
        EXPECT_FALSE(generated);
        EXPECT_FALSE(mesh.isGenerated());
        EXPECT_NE(log.find(c.message), std::string::npos) << log;
    }
}

// Lists shorter than the vertices would have GL read past their buffers: they are left
// out, their attributes read the current value, and the rest of the mesh draws. Which
// lists is said once per combination.
TEST_F(MeshTest, ShortListsAreLeftOutAndTheRestDraws) {
    Mesh mesh;
    addLeftHalf(mesh);
    // Four vertices need 4 × 2 = 8 texture floats and 4 × 4 = 16 colour floats. One of each gives
    // 2 of 8 and 4 of 16, so both lists are left out. The four normals give 12 of 12 and are kept.
    mesh.addTexCoord(0, 0);
    for (int i = 0; i < 4; i++) {
        mesh.addNormal(0, 0, 1);
    }
    mesh.addColor(1, 0, 0, 1);
    mesh.setFaceDrawType(MESH_TRIANGLE_STRIP);
    bool generated = false;
    std::string log = captureStandardOutput([&] { generated = mesh.generate(); });
    ASSERT_TRUE(generated);
    EXPECT_NE(log.find("vertices:4, left out:texCoords 2 of 8 floats, colors 4 of 16 floats"), std::string::npos)
        << log;
    EXPECT_EQ(mesh.getTexCoordBuffer() | mesh.getColorBuffer(), 0u);
    EXPECT_NE(mesh.getNormalBuffer(), 0u);
    EXPECT_EQ(attributeEnabled(mesh.getVertexArray(), 1), 0);
    EXPECT_EQ(attributeEnabled(mesh.getVertexArray(), 2), 1);
    EXPECT_EQ(attributeEnabled(mesh.getVertexArray(), 3), 0);
    mesh.drawAll();
    EXPECT_EQ(program->getEnableVertexColor(), 0);
    // The one red colour is left out with the colour list, so vertex colours stay off and the half
    // draws white.
    EXPECT_EQ(readPixel(8, 16), white);
    EXPECT_EQ(readPixel(24, 16), black);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // The same lists again: that combination was already reported, so nothing is logged.
    log = captureStandardOutput([&] { EXPECT_TRUE(mesh.generate()); });
    EXPECT_EQ(log.find("left out"), std::string::npos) << log;
    mesh.clear();
    addLeftHalf(mesh);
    // A new combination (only normals short, 3 of 12) is reported again.
    mesh.addNormal(0, 0, 1);
    log = captureStandardOutput([&] { EXPECT_TRUE(mesh.generate()); });
    EXPECT_NE(log.find("left out:normals 3 of 12 floats"), std::string::npos) << log;
}

// The mesh leaves its transform on the current matrix: callers bracket with push/pop.
TEST_F(MeshTest, DrawAppliesTheTransformToTheCurrentMatrix) {
    TransformationMatrixGlm &matrix = TransformationMatrixGlm::getInstance();
    matrix.setModeModel();
    Mesh mesh;
    addLeftHalf(mesh);
    mesh.setPosition(0.25, 0, 0);
    ASSERT_TRUE(mesh.generate());
    // Each draw adds the 0.25 translation to the model matrix without restoring it. Two draws
    // leave 0.5 in the x translation, which is element [3][0] of the column-major glm matrix.
    mesh.drawAll();
    mesh.drawAll();
    EXPECT_DOUBLE_EQ(glm::make_mat4(matrix.getMatrix())[3][0], 0.5);
}

TEST_F(MeshTest, MaterialIsCurrentOnlyDuringTheDraw) {
    // Declared before the mesh, so it is destroyed after the mesh that points at it.
    Material material;
    Mesh mesh;
    addLeftHalf(mesh);
    mesh.setMaterial(&material, false);
    ASSERT_TRUE(mesh.generate());
    mesh.drawAll();
    EXPECT_EQ(Material::getCurrent(), nullptr);
    EXPECT_EQ(mesh.getMaterial(), &material);

    Mesh owner;
    // With true, the material is left to the mesh; the test itself frees nothing.
    owner.setMaterial(new Material(), true);
}

}  // namespace
