// Shader programs: default shaders for missing stages, link failures, the bind stack
// with the default program underneath, and shaders deleted under their programs.
#include "graphics/ShaderTestSupport.h"

namespace {

// Reads GL's own current program, so the tests check GL state and not only the class's bind stack.
GLuint glCurrentProgram() {
    GLint id = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &id);
    return static_cast<GLuint>(id);
}

// Matches shaders by file path; it returns false for a program with no shaders.
bool listsShader(ShaderProgramOpenGl *p, const std::string &path) {
    for (ShaderOpenGl *s : p->getShaders()) {
        if (s->getFilePath() == path) {
            return true;
        }
    }
    return false;
}

TEST_F(ShaderProgramTest, MissingStagesAreFilledWithTheDefaultShaders) {
    // The default shaders must be loaded before linking, so that missing stages can be filled from
    // them.
    ASSERT_TRUE(loadDefaultShaders());
    ShaderProgramOpenGl *empty = linkProgram("empty", {});
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->getShaders().size(), 2u);
    EXPECT_TRUE(listsShader(empty, "_embedded/default.vs"));
    EXPECT_TRUE(listsShader(empty, "_embedded/default.fs"));

    // Only the missing vertex stage is filled; the given fragment shader takes the place of the
    // default one.
    ShaderProgramOpenGl *fragmentOnly = linkProgram("fragmentOnly", {writeShader("solid.fs", SOLID_FRAGMENT_SHADER)});
    ASSERT_NE(fragmentOnly, nullptr);
    EXPECT_EQ(fragmentOnly->getShaders().size(), 2u);
    EXPECT_TRUE(listsShader(fragmentOnly, "_embedded/default.vs"));
    EXPECT_FALSE(listsShader(fragmentOnly, "_embedded/default.fs"));
}

TEST_F(ShaderProgramTest, TheSameShaderTwiceFailsToLink) {
    ShaderOpenGl *vertex = writeShader("quad.vs", QUAD_VERTEX_SHADER);
    ShaderOpenGl *fragment = writeShader("solid.fs", SOLID_FRAGMENT_SHADER);
    ShaderProgramOpenGl *twice = program("twice");
    ASSERT_TRUE(twice->addShader(vertex));
    ASSERT_TRUE(twice->addShader(fragment));
    // addShader accepts the duplicate, but GL refuses to attach the same shader twice. Only 2 of
    // the 3 listed shaders are attached, and the link fails on the count.
    ASSERT_TRUE(twice->addShader(fragment));
    bool linked = true;
    std::string log = captureLog([&] { linked = twice->link(); });
    EXPECT_FALSE(linked);
    EXPECT_FALSE(twice->isLinked());
    EXPECT_NE(log.find("Could not attach shader to program. program:'twice', shader:'solid.fs'"), std::string::npos);
    EXPECT_NE(log.find("Program expected to have 3 attached shaders but only 2 were attached."), std::string::npos);
    // The fragment shader lists the program once per addShader call, so twice.
    EXPECT_EQ(fragment->getShaderPrograms().size(), 2u);
}

TEST_F(ShaderProgramTest, BindStackWithTheDefaultProgramUnderneath) {
    ShaderOpenGl *vertex = writeShader("quad.vs", QUAD_VERTEX_SHADER);
    ShaderOpenGl *fragment = writeShader("solid.fs", SOLID_FRAGMENT_SHADER);

    std::string log = captureLog([&] {
        // With nothing bound and no default program, the lookup returns -1 and logs.
        EXPECT_EQ(ShaderProgramOpenGl::getUniformLocation("color"), -1);
        ShaderProgramOpenGl::useCurrentBind();
    });
    EXPECT_NE(log.find("Requested uniform 'color' but no shader is bind!"), std::string::npos);
    EXPECT_NE(log.find("Shader program is empty"), std::string::npos);

    ShaderProgramOpenGl *a = linkProgram("A", {vertex, fragment});
    ShaderProgramOpenGl *b = linkProgram("B", {vertex, fragment});
    // Linking a program named "Default" makes it the default program, current while the stack is
    // empty.
    ShaderProgramOpenGl *fallback = linkProgram("Default", {vertex, fragment});
    ASSERT_TRUE(a && b && fallback);
    EXPECT_EQ(ShaderProgramOpenGl::getDefaultProgram(), fallback);
    EXPECT_EQ(ShaderProgramOpenGl::getCurrentBindId(), fallback->getId());

    a->bind();
    b->bind();
    EXPECT_EQ(glCurrentProgram(), b->getId());
    // unbind pops whatever is on top, not the program it is called on: here b goes, leaving a
    // bound.
    a->unbind();  // pops the top, whichever program it is
    ASSERT_EQ(ShaderProgramOpenGl::getBindStack().size(), 1u);
    EXPECT_EQ(ShaderProgramOpenGl::getBindStack().back(), a);
    EXPECT_EQ(glCurrentProgram(), a->getId());
    a->unbind();
    EXPECT_EQ(glCurrentProgram(), fallback->getId());
    a->unbind();  // one more than bound: the stack stays empty
    EXPECT_TRUE(ShaderProgramOpenGl::getBindStack().empty());
    EXPECT_EQ(glCurrentProgram(), fallback->getId());
}

TEST_F(ShaderProgramTest, RelinkingKeepsTheStackAsItWas) {
    ShaderOpenGl *vertex = writeShader("quad.vs", QUAD_VERTEX_SHADER);
    ShaderOpenGl *fragment = writeShader("solid.fs", SOLID_FRAGMENT_SHADER);
    ShaderProgramOpenGl *fallback = linkProgram("Default", {vertex, fragment});
    ShaderProgramOpenGl *other = linkProgram("other", {vertex, fragment});
    ASSERT_TRUE(fallback && other);

    // The default program, current under an empty stack.
    ShaderProgramOpenGl::useCurrentBind();
    // Relinking the default program while the stack is empty keeps it current.
    ASSERT_TRUE(fallback->link());
    EXPECT_TRUE(ShaderProgramOpenGl::getBindStack().empty());
    EXPECT_EQ(ShaderProgramOpenGl::getDefaultProgram(), fallback);
    EXPECT_EQ(glCurrentProgram(), fallback->getId());

    // A program on top of the stack is bound again with its new id.
    other->bind();
    // A relinked program on top of the stack is bound again under its new id.
    ASSERT_TRUE(other->link());
    ASSERT_EQ(ShaderProgramOpenGl::getBindStack().size(), 1u);
    EXPECT_EQ(ShaderProgramOpenGl::getBindStack().back(), other);
    EXPECT_EQ(glCurrentProgram(), other->getId());
    other->unbind();

    // Freeing the default program with an empty stack: no default, stack untouched.
    fallback->free();
    EXPECT_TRUE(ShaderProgramOpenGl::getBindStack().empty());
    EXPECT_EQ(ShaderProgramOpenGl::getDefaultProgram(), nullptr);
    EXPECT_EQ(ShaderProgramOpenGl::getCurrentBindId(), 0u);
    EXPECT_EQ(glCurrentProgram(), 0u);
}

TEST_F(ShaderProgramTest, ADeletedShaderLeavesItsPrograms) {
    ShaderOpenGl *vertex = writeShader("quad.vs", QUAD_VERTEX_SHADER);
    ShaderOpenGl *fragment = writeShader("solid.fs", SOLID_FRAGMENT_SHADER);
    ShaderProgramOpenGl *p = linkProgram("p", {vertex, fragment});
    ASSERT_NE(p, nullptr);
    // Removing the shader resource takes it out of every program's list, leaving only the vertex
    // shader.
    ASSERT_TRUE(MemoryManager<Shader>::getInstance().removeResource("solid.fs"));
    EXPECT_EQ(p->getShaders().size(), 1u);
    EXPECT_FALSE(listsShader(p, "solid.fs"));

    // And a deleted program leaves its shaders.
    ASSERT_TRUE(MemoryManager<ShaderProgram>::getInstance().removeResource("p"));
    EXPECT_TRUE(vertex->getShaderPrograms().empty());
}

}  // namespace
