// The renderer on real OpenGL (Mesa): defaults, error checks, driver debug output,
// the saved-state stack, the letterboxed canvas and the pixel read-back.
#include "support/GlTestFixture.h"

#include "Logger.h"
#include "Settings.h"
#include "graphics/GlCheck.h"
#include "graphics/GraphicsOpenGl.h"
#include "graphics/OpenGlState.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

// Used wherever a test needs glEnable to fail with GL_INVALID_ENUM.
constexpr GLenum NOT_A_CAPABILITY = 0x1234;

// The search restarts one character after each match, so overlapping matches count too: "aa" in
// "aaa" gives 2.
size_t countOf(const std::string &text, const std::string &part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        count++;
    }
    return count;
}

GLint getInt(GLenum name) {
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

// The program gives glUseProgram a real name to bind. Compile and link results are not checked,
// because the tests only need the name to exist.
GLuint makeProgram() {
    const char *vertex = "#version 330 core\nvoid main() { gl_Position = vec4(0.0); }\n";
    const char *fragment = "#version 330 core\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n";
    GLuint program = glCreateProgram();
    for (auto [type, source] : {std::pair<GLenum, const char *>{GL_VERTEX_SHADER, vertex}, {GL_FRAGMENT_SHADER, fragment}}) {
        GLuint shader = glCreateShader(type);
        glShaderSource(shader, 1, &source, nullptr);
        glCompileShader(shader);
        glAttachShader(program, shader);
        // Deleting a shader right after attaching it is allowed: GL keeps the shader until it is
        // detached or the program is deleted.
        glDeleteShader(shader);
    }
    glLinkProgram(program);
    return program;
}

using GraphicsOpenGlTest = GlTestFixture;

// These are the defaults that the fixture's window opening applies. The final check shows that
// applying them raised no GL error.
TEST_F(GraphicsOpenGlTest, OpeningAWindowAppliesTheDefaults) {
    GraphicsOpenGl &graphics = GraphicsOpenGl::getInstance();
    EXPECT_TRUE(graphics.isInitialized());
    EXPECT_TRUE(graphics.isRunning());
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(getInt(GL_BLEND_SRC_RGB), GL_SRC_ALPHA);
    EXPECT_EQ(getInt(GL_BLEND_DST_RGB), GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_EQ(getInt(GL_DEPTH_FUNC), GL_LEQUAL);
    EXPECT_TRUE(glIsEnabled(GL_LINE_SMOOTH));
    EXPECT_EQ(getInt(GL_LINE_SMOOTH_HINT), GL_NICEST);
    EXPECT_EQ(getInt(GL_POLYGON_SMOOTH_HINT), GL_NICEST);
    EXPECT_EQ(getInt(GL_FRONT_FACE), GL_CCW);
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GraphicsOpenGlTest, SecondInitReappliesDefaultsWithoutLoadingAgain) {
    GraphicsOpenGl &graphics = GraphicsOpenGl::getInstance();
    // Depth testing is switched off first, so finding it on again after init shows that the second
    // init reapplies the defaults. The missing "Renderer:" and "GL_MAX_TEXTURE_SIZE" lines at
    // trace level show that it does not repeat the first init's driver queries.
    graphics.setDepthTest(false);
    LoggerSettings::getInstance().logLevel = LOG_LEVEL_TRACE;
    CaptureStdout();
    EXPECT_TRUE(graphics.init());
    std::string log = GetCapturedStdout();
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_EQ(log.find("Renderer:"), std::string::npos) << log;
    EXPECT_EQ(log.find("GL_MAX_TEXTURE_SIZE"), std::string::npos) << log;
}

TEST_F(GraphicsOpenGlTest, ErrorsAreCheckedOnlyWhileRunningAndIdentityIsLoggedOnce) {
    GraphicsOpenGl &graphics = GraphicsOpenGl::getInstance();
    LoggerSettings::getInstance().logLevel = LOG_LEVEL_TRACE;

    // While stopped, handleErrors refuses to read the queue, so the GL_INVALID_ENUM from the next
    // glEnable stays pending in GL.
    ASSERT_TRUE(graphics.exit());
    glEnable(NOT_A_CAPABILITY);
    CaptureStdout();
    EXPECT_FALSE(graphics.handleErrors());
    std::string log = GetCapturedStdout();
    EXPECT_NE(log.find("OpenGL errors not checked, graphics not initialized"), std::string::npos) << log;

    // The error raised while stopped is still pending once the renderer runs again.
    ASSERT_TRUE(graphics.init());
    CaptureStdout();
    // The first call drains the error left pending while stopped and returns true; the second
    // finds nothing and returns false.
    EXPECT_TRUE(graphics.handleErrors());
    EXPECT_FALSE(graphics.handleErrors());
    // Binding a texture name never produced by glGenTextures fails with GL_INVALID_OPERATION,
    // which the log check below expects.
    glBindTexture(GL_TEXTURE_2D, 987654);
    EXPECT_TRUE(graphics.handleErrors());
    log = GetCapturedStdout();
    EXPECT_NE(log.find("OpenGL Error: GL_INVALID_ENUM"), std::string::npos) << log;
    EXPECT_NE(log.find("OpenGL Error: GL_INVALID_OPERATION"), std::string::npos) << log;
    // "Renderer:" appears exactly once, and after the first error entry, so the identity is
    // written with the first error reported after init and not with each later one.
    EXPECT_EQ(countOf(log, "Renderer:"), 1u) << log;
    EXPECT_LT(log.find("OpenGL Error: GL_INVALID_ENUM"), log.find("Renderer:"));
}

TEST_F(GraphicsOpenGlTest, GlCheckNamesTheFailingCallAndTheError) {
    CaptureStdout();
    // GL_CHECK returns whether the call left no error. Its message quotes the call as written in
    // the source, NOT_A_CAPABILITY included, and a succeeding call logs nothing.
    EXPECT_TRUE(GL_CHECK(glEnable(GL_BLEND)));
    EXPECT_FALSE(GL_CHECK(glEnable(NOT_A_CAPABILITY)));
    std::string log = GetCapturedStdout();
    EXPECT_NE(log.find("glEnable(NOT_A_CAPABILITY) failed: GL_INVALID_ENUM"), std::string::npos) << log;
    EXPECT_EQ(log.find("glEnable(GL_BLEND)"), std::string::npos) << log;
}

TEST(GlErrorNameTest, NamesKnownCodesAndPrintsOthersAsDecimal) {
    const std::pair<GLenum, const char *> cases[] = {
        {GL_INVALID_ENUM, "GL_INVALID_ENUM"},
        {GL_INVALID_VALUE, "GL_INVALID_VALUE"},
        {GL_INVALID_OPERATION, "GL_INVALID_OPERATION"},
        {GL_STACK_OVERFLOW, "GL_STACK_OVERFLOW"},
        {GL_STACK_UNDERFLOW, "GL_STACK_UNDERFLOW"},
        {GL_OUT_OF_MEMORY, "GL_OUT_OF_MEMORY"},
        {GL_INVALID_FRAMEBUFFER_OPERATION, "GL_INVALID_FRAMEBUFFER_OPERATION"},
        {1234, "1234"},
    };
    // Each named code maps to its constant's name; the last case, a code outside that set, comes
    // back as its decimal digits.
    for (const auto &[code, name] : cases) {
        EXPECT_EQ(glErrorName(code), name);
    }
}

TEST_F(GraphicsOpenGlTest, NoDebugCallbackAboveTraceLevel) {
    // The pointer starts non-null, so reading null shows the query really wrote it: at the
    // fixture's default log level no debug callback is installed.
    void *callback = reinterpret_cast<void *>(1);
    glGetPointerv(GL_DEBUG_CALLBACK_FUNCTION, &callback);
    EXPECT_EQ(callback, nullptr);
}

class GraphicsDebugOutputTest : public GlTestFixture {
protected:
    // The level is set in the constructor so it is already trace before gtest calls SetUp; the
    // next test expects the callback to be installed at that level.
    GraphicsDebugOutputTest() { LoggerSettings::getInstance().logLevel = LOG_LEVEL_TRACE; }
};

TEST_F(GraphicsDebugOutputTest, DriverMessagesReachTheLogAsDebugEntries) {
    void *callback = nullptr;
    glGetPointerv(GL_DEBUG_CALLBACK_FUNCTION, &callback);
    EXPECT_EQ(callback, reinterpret_cast<void *>(&openGlDebugLogProcess));

    CaptureStdout();
    // Four messages from four paths: a driver error, an application marker with id 42, a debug
    // group with id 7, and a direct call with values outside the enums the logger knows.
    glEnable(NOT_A_CAPABILITY);
    glDebugMessageInsert(GL_DEBUG_SOURCE_APPLICATION, GL_DEBUG_TYPE_MARKER, 42, GL_DEBUG_SEVERITY_NOTIFICATION, -1,
                         "frame marker");
    glPushDebugGroup(GL_DEBUG_SOURCE_APPLICATION, 7, -1, "group");
    glPopDebugGroup();
    openGlDebugLogProcess(0x1, 0x2, 3, 0x4, 0, "unknown enums", nullptr);
    std::string log = GetCapturedStdout();
    // A driver error arrives as a DEBUG entry reading source/type/severity, here API/ERROR/HIGH.
    // For the other messages the id in parentheses comes before the text, and unknown values print
    // as OTHER!.
    EXPECT_NE(log.find("DEBUG:\nOpenGL LOG API/ERROR/HIGH"), std::string::npos) << log;
    EXPECT_NE(log.find("OpenGL LOG APPLICATION/MARKER/NOTIFICATION (42): frame marker"), std::string::npos) << log;
    EXPECT_NE(log.find("OpenGL LOG APPLICATION/GROUP/NOTIFICATION (7): group"), std::string::npos) << log;
    EXPECT_NE(log.find("OpenGL LOG OTHER!/OTHER!/OTHER! (3): unknown enums"), std::string::npos) << log;
}

TEST_F(GraphicsOpenGlTest, PopStateRestoresEveryRecordedFieldButNotTheScissorBox) {
    GraphicsOpenGl &graphics = GraphicsOpenGl::getInstance();
    GLuint program = makeProgram();
    GLuint textures[2];
    glGenTextures(2, textures);
    GLuint framebuffers[2];
    glGenFramebuffers(2, framebuffers);
    GLuint renderbuffer = 0;
    glGenRenderbuffers(1, &renderbuffer);
    GLuint arrays[2];
    glGenVertexArrays(2, arrays);
    GLuint buffers[3];
    glGenBuffers(3, buffers);

    // A saved state that differs from the defaults in every field.
    glUseProgram(program);
    glActiveTexture(GL_TEXTURE3);
    glBindTexture(GL_TEXTURE_2D, textures[0]);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffers[0]);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffers[1]);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    glBindVertexArray(arrays[0]);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    // The RGB and alpha equations differ here (subtract and max), so the restore must keep the two
    // apart.
    glBlendEquationSeparate(GL_FUNC_SUBTRACT, GL_MAX);
    glBlendFunc(GL_ONE, GL_DST_COLOR);
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_SCISSOR_TEST);
    glViewport(1, 2, 30, 40);
    // Viewport and scissor box are given different rectangles so that each restore can be told
    // apart.
    glScissor(3, 4, 5, 6);
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // pushState records the current state on the renderer's stack, which now holds one entry.
    graphics.pushState();
    EXPECT_EQ(graphics.getStateStackSize(), 1u);

    glUseProgram(0);
    glActiveTexture(GL_TEXTURE0);
    // The texture is bound on unit 0 and the active unit then moves to unit 1. The pop must
    // therefore reselect unit 3 before its binding textures[0] can read back.
    glBindTexture(GL_TEXTURE_2D, textures[1]);
    glActiveTexture(GL_TEXTURE1);
    // The GL_FRAMEBUFFER target resets both the draw and the read binding at once.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindVertexArray(arrays[1]);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[2]);
    // The element buffer binding is stored in the bound vertex array, so this one lands in
    // arrays[1].
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[2]);
    glBlendEquation(GL_FUNC_ADD);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_SCISSOR_TEST);
    glViewport(0, 0, 64, 64);
    // The scissor box is changed after the push; after the pop it still reads 7, 8, 9, 10, because
    // the box is not part of what popState restores.
    glScissor(7, 8, 9, 10);

    // The pop empties the stack. Every check below then compares against the values set before the
    // push.
    graphics.popState();
    EXPECT_EQ(graphics.getStateStackSize(), 0u);

    EXPECT_EQ(getInt(GL_CURRENT_PROGRAM), static_cast<GLint>(program));
    EXPECT_EQ(getInt(GL_ACTIVE_TEXTURE), GL_TEXTURE3);
    EXPECT_EQ(getInt(GL_TEXTURE_BINDING_2D), static_cast<GLint>(textures[0]));
    EXPECT_EQ(getInt(GL_DRAW_FRAMEBUFFER_BINDING), static_cast<GLint>(framebuffers[0]));
    EXPECT_EQ(getInt(GL_READ_FRAMEBUFFER_BINDING), static_cast<GLint>(framebuffers[1]));
    EXPECT_EQ(getInt(GL_RENDERBUFFER_BINDING), static_cast<GLint>(renderbuffer));
    EXPECT_EQ(getInt(GL_VERTEX_ARRAY_BINDING), static_cast<GLint>(arrays[0]));
    EXPECT_EQ(getInt(GL_ARRAY_BUFFER_BINDING), static_cast<GLint>(buffers[0]));
    EXPECT_EQ(getInt(GL_ELEMENT_ARRAY_BUFFER_BINDING), static_cast<GLint>(buffers[1]));
    EXPECT_EQ(getInt(GL_BLEND_EQUATION_RGB), GL_FUNC_SUBTRACT);
    EXPECT_EQ(getInt(GL_BLEND_EQUATION_ALPHA), GL_MAX);
    EXPECT_EQ(getInt(GL_BLEND_SRC_RGB), GL_ONE);
    EXPECT_EQ(getInt(GL_BLEND_DST_RGB), GL_DST_COLOR);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(std::vector<GLint>(viewport, viewport + 4), (std::vector<GLint>{1, 2, 30, 40}));
    GLint scissor[4];
    glGetIntegerv(GL_SCISSOR_BOX, scissor);
    EXPECT_EQ(std::vector<GLint>(scissor, scissor + 4), (std::vector<GLint>{7, 8, 9, 10}));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // The element buffer went back into the restored vertex array, not the other one.
    glBindVertexArray(arrays[1]);
    // arrays[1] still holds buffers[2]. The restored element buffer therefore went into arrays[0],
    // which means it was bound after arrays[0] had been restored.
    EXPECT_EQ(getInt(GL_ELEMENT_ARRAY_BUFFER_BINDING), static_cast<GLint>(buffers[2]));
}

// Drawing between push and pop may delete what was bound at the push (a quad rebuilt
// for 3D deletes its buffers): those bindings come back as none, as GL leaves a binding
// whose object is deleted, and the pop raises no GL error. What still exists comes back.
TEST_F(GraphicsOpenGlTest, PopStateBindsNothingInPlaceOfObjectsDeletedSinceThePush) {
    GraphicsOpenGl &graphics = GraphicsOpenGl::getInstance();
    GLuint program = makeProgram();
    GLuint texture = 0;
    glGenTextures(1, &texture);
    GLuint framebuffers[2];
    glGenFramebuffers(2, framebuffers);
    GLuint renderbuffer = 0;
    glGenRenderbuffers(1, &renderbuffer);
    GLuint array = 0;
    glGenVertexArrays(1, &array);
    GLuint buffers[2];
    glGenBuffers(2, buffers);
    glUseProgram(program);
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, texture);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffers[0]);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffers[1]);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    glBindVertexArray(array);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // Each row names a binding query, the name bound at the push and whether that object is
    // deleted before the pop. The element buffer has no row because its binding lived in the
    // vertex array that gets deleted.
    struct Binding {
        const char *name;
        GLenum query;
        GLint atPush;
        bool deleted;
    };
    // The read framebuffer is the one kept alive.
    const Binding bindings[] = {
        {"program", GL_CURRENT_PROGRAM, static_cast<GLint>(program), true},
        {"texture", GL_TEXTURE_BINDING_2D, static_cast<GLint>(texture), true},
        {"draw framebuffer", GL_DRAW_FRAMEBUFFER_BINDING, static_cast<GLint>(framebuffers[0]), true},
        {"read framebuffer", GL_READ_FRAMEBUFFER_BINDING, static_cast<GLint>(framebuffers[1]), false},
        {"renderbuffer", GL_RENDERBUFFER_BINDING, static_cast<GLint>(renderbuffer), true},
        {"vertex array", GL_VERTEX_ARRAY_BINDING, static_cast<GLint>(array), true},
        {"array buffer", GL_ARRAY_BUFFER_BINDING, static_cast<GLint>(buffers[0]), true},
    };
    graphics.pushState();

    // Everything else is unbound and deleted, as a quad's rebuild and a program's
    // relink do.
    glUseProgram(0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glDeleteProgram(program);
    glDeleteTextures(1, &texture);
    glDeleteFramebuffers(1, &framebuffers[0]);
    glDeleteRenderbuffers(1, &renderbuffer);
    glDeleteVertexArrays(1, &array);
    glDeleteBuffers(1, &buffers[0]);
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // The pop must not rebind deleted names, which would raise a GL error. The error check and the
    // loop show that deleted objects read back as 0 while the read framebuffer comes back as
    // itself.
    graphics.popState();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    for (const Binding &binding : bindings) {
        EXPECT_EQ(getInt(binding.query), binding.deleted ? 0 : binding.atPush) << binding.name;
    }
    // The active texture unit is restored even though the texture bound on it is gone.
    EXPECT_EQ(getInt(GL_ACTIVE_TEXTURE), GL_TEXTURE2);
    // Cleanup removes the objects that survived, so the next test starts from none of them bound.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffers[1]);
    glDeleteBuffers(1, &buffers[1]);
    glActiveTexture(GL_TEXTURE0);
}

// A layer that gives "no framebuffer" a meaning of its own (the script context's null)
// lends it: a framebuffer deleted since the push comes back as the framebuffer the
// fallback names at the pop, one still there as itself, and the window as the window.
// Without a fallback, GL's own answer again: the window.
GLuint fallbackFramebuffer = 0;
GLuint fallback() { return fallbackFramebuffer; }

TEST_F(GraphicsOpenGlTest, PopStateBindsTheFallbackInPlaceOfAFramebufferDeletedSinceThePush) {
    GraphicsOpenGl &graphics = GraphicsOpenGl::getInstance();
    GLuint framebuffers[3];
    glGenFramebuffers(3, framebuffers);
    const GLuint kept = framebuffers[0];
    const GLuint inside = framebuffers[1];  // bound inside the bracket
    fallbackFramebuffer = framebuffers[2];

    // Window stands for name 0, the default framebuffer. Deleted is a fresh name that the case
    // deletes inside the bracket.
    enum class Bound { Deleted, Kept, Window, Fallback };
    struct Case {
        const char *name;
        Bound draw;  // at the push
        Bound read;
        bool withFallback;
        Bound drawAfter;  // after the pop
        Bound readAfter;
    };
    // Tracing the first case: the draw binding is deleted and the read binding kept, with a
    // fallback set. After the pop, draw holds fallbackFramebuffer and read still holds kept.
    const Case cases[] = {
        {"draw framebuffer deleted", Bound::Deleted, Bound::Kept, true, Bound::Fallback, Bound::Kept},
        {"both deleted", Bound::Deleted, Bound::Deleted, true, Bound::Fallback, Bound::Fallback},
        {"none deleted", Bound::Kept, Bound::Kept, true, Bound::Kept, Bound::Kept},
        {"window", Bound::Window, Bound::Window, true, Bound::Window, Bound::Window},
        {"deleted without a fallback", Bound::Deleted, Bound::Kept, false, Bound::Window, Bound::Kept},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        GLuint deleted = 0;
        // A new name is generated for each case, because each case deletes the one it used.
        glGenFramebuffers(1, &deleted);
        const auto nameOf = [&](Bound bound) {
            switch (bound) {
            case Bound::Deleted:
                return deleted;
            case Bound::Kept:
                return kept;
            case Bound::Fallback:
                return fallbackFramebuffer;
            case Bound::Window:
                break;
            }
            return 0u;
        };
        // The fallback is chosen per case; nullptr means none is set, so a deleted framebuffer
        // comes back as the window.
        setDeletedFramebufferFallback(c.withFallback ? fallback : nullptr);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, nameOf(c.draw));
        glBindFramebuffer(GL_READ_FRAMEBUFFER, nameOf(c.read));
        graphics.pushState();
        // Another framebuffer is bound to both targets inside the bracket, so the pop has to
        // change both bindings back.
        glBindFramebuffer(GL_FRAMEBUFFER, inside);
        glDeleteFramebuffers(1, &deleted);
        ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        graphics.popState();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        EXPECT_EQ(getInt(GL_DRAW_FRAMEBUFFER_BINDING), static_cast<GLint>(nameOf(c.drawAfter)));
        EXPECT_EQ(getInt(GL_READ_FRAMEBUFFER_BINDING), static_cast<GLint>(nameOf(c.readAfter)));
    }
    // The fallback is process-wide, so it is cleared here and later tests see none.
    setDeletedFramebufferFallback(nullptr);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(3, framebuffers);
}

// Each pop restores the viewport saved by the push that matches it: the width goes from 30 to 20,
// then to 10.
TEST_F(GraphicsOpenGlTest, NestedStatesPopInReverseOrder) {
    GraphicsOpenGl &graphics = GraphicsOpenGl::getInstance();
    glViewport(0, 0, 10, 10);
    graphics.pushState();
    glViewport(0, 0, 20, 20);
    graphics.pushState();
    glViewport(0, 0, 30, 30);
    graphics.popState();
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 20);
    graphics.popState();
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 10);
}

TEST_F(GraphicsOpenGlTest, PoppingAnEmptyStackOrRestoringAnUnsavedRecordOnlyWarns) {
    GraphicsOpenGl &graphics = GraphicsOpenGl::getInstance();
    glViewport(5, 6, 7, 8);
    // The level is lowered to debug before the capture starts, so the print output and the
    // warnings all land in the captured log.
    LoggerSettings::getInstance().logLevel = LOG_LEVEL_DEBUG;
    CaptureStdout();
    graphics.popState();
    OpenGlState unsaved;
    unsaved.restore();
    unsaved.print();
    OpenGlState saved;
    saved.capture();
    saved.print();
    std::string log = GetCapturedStdout();
    EXPECT_NE(log.find("WARNING:\nAttempting to pop empty stack"), std::string::npos) << log;
    EXPECT_NE(log.find("WARNING:\nState has not been saved yet, can't load"), std::string::npos) << log;
    EXPECT_NE(log.find("WARNING:\nState has not been saved yet, can't print"), std::string::npos) << log;
    // Only the captured record prints its fields. The scissor test prints as 1 because the window
    // defaults switch it on.
    EXPECT_NE(log.find("viewport: x:5, y:6, w:7, h:8"), std::string::npos) << log;
    EXPECT_NE(log.find("scissorTest: 1"), std::string::npos) << log;
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    // The warnings change nothing: the viewport and the depth test are still as the test set them.
    EXPECT_EQ(std::vector<GLint>(viewport, viewport + 4), (std::vector<GLint>{5, 6, 7, 8}));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
}

struct LetterboxCase {
    const char *name;
    uint32_t windowWidth;
    uint32_t windowHeight;
    // The canvas rectangle expected inside the window.
    GLint x, y, width, height;
};

// gtest uses this overload to print the parameter in failure messages, showing only the case name.
void PrintTo(const LetterboxCase &c, std::ostream *out) {
    *out << c.name;
}

class LetterboxTest : public GlTestFixture, public testing::WithParamInterface<LetterboxCase> {
protected:
    // The canvas is always 64 x 64 and the window size comes from the case, so only the letterbox
    // placement changes between cases.
    LetterboxTest() : GlTestFixture(64, 64, GetParam().windowWidth, GetParam().windowHeight) {}
};

// Blue is cleared over the whole window, then the viewport is reset to the canvas and red is
// cleared. Tracing the Wider case: a 96 x 48 window scales the 64 x 64 canvas to 48 x 48, and (96
// - 48) / 2 puts it at x = 24.
TEST_P(LetterboxTest, ClearStaysInsideTheCanvasRectangle) {
    const LetterboxCase &c = GetParam();
    GraphicsOpenGl &graphics = GraphicsOpenGl::getInstance();
    const Rgba blue{0, 0, 255, 255};
    const Rgba red{255, 0, 0, 255};

    graphics.setViewport(0, 0, c.windowWidth, c.windowHeight);
    graphics.setClearColor(Color(0, 0, 1, 1));
    graphics.clear();
    graphics.resetViewport();
    graphics.setClearColor(Color(1, 0, 0, 1));
    graphics.clear();

    const WindowSettings &settings = WindowSettings::getInstance();
    EXPECT_EQ(settings.width, c.windowWidth);
    EXPECT_EQ(settings.height, c.windowHeight);
    EXPECT_EQ(static_cast<GLint>(settings.canvasX), c.x);
    EXPECT_EQ(static_cast<GLint>(settings.canvasY), c.y);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(std::vector<GLint>(viewport, viewport + 4), (std::vector<GLint>{c.x, c.y, c.width, c.height}));

    EXPECT_EQ(readPixel(c.x, c.y), red);
    EXPECT_EQ(readPixel(c.x + c.width - 1, c.y + c.height - 1), red);
    // The window's corner pixel is red only when the canvas has no offset, as in the Exact case.
    EXPECT_EQ(readPixel(0, 0), c.x > 0 || c.y > 0 ? blue : red);
    if (c.x > 0) {
        EXPECT_EQ(readPixel(c.x - 1, c.y), blue);
        EXPECT_EQ(readPixel(c.x + c.width, c.y), blue);
    }
    if (c.y > 0) {
        EXPECT_EQ(readPixel(c.x, c.y - 1), blue);
        EXPECT_EQ(readPixel(c.x, c.y + c.height), blue);
    }
}

// The lambda names each instance after its case, so the runs show up as Wider, Taller and Exact.
INSTANTIATE_TEST_SUITE_P(Windows, LetterboxTest,
                         testing::Values(LetterboxCase{"Wider", 96, 48, 24, 0, 48, 48},
                                         LetterboxCase{"Taller", 48, 96, 0, 24, 48, 48},
                                         LetterboxCase{"Exact", 64, 64, 0, 0, 64, 64}),
                         [](const testing::TestParamInfo<LetterboxCase> &info) { return info.param.name; });

class ReadBackTest : public GlTestFixture {
protected:
    // With 5 RGB pixels per row, each row is 15 bytes, which is not a multiple of the pack
    // alignment set below.
    ReadBackTest() : GlTestFixture(5, 3) {}
};

TEST_F(ReadBackTest, RowsOfAnOddWidthArriveTightlyPackedBottomRowFirst) {
    GraphicsOpenGl &graphics = GraphicsOpenGl::getInstance();
    graphics.setViewport(0, 0, 5, 3);
    graphics.setClearColor(Color(1, 0, 0, 1));
    graphics.clear();
    // Each clear covers only the rectangle set just before it: all red, then green on row 2 (the
    // top row, since GL counts from the bottom), then blue on the single pixel at (4, 0).
    graphics.setViewport(0, 2, 5, 1);
    graphics.setClearColor(Color(0, 1, 0, 1));
    graphics.clear();
    graphics.setViewport(4, 0, 1, 1);
    graphics.setClearColor(Color(0, 0, 1, 1));
    graphics.clear();

    // With an alignment of 8, GL would pad each 15-byte row to 16. A size of exactly 45 shows that
    // readPixelsRgb returns rows packed tightly, and the last check shows the alignment is left at
    // 8.
    glPixelStorei(GL_PACK_ALIGNMENT, 8);
    std::vector<uint8_t> pixels;
    ASSERT_TRUE(graphics.readPixelsRgb(5, 3, pixels));
    ASSERT_EQ(pixels.size(), 5u * 3u * 3u);
    auto pixel = [&](int x, int y) {
        // Row y = 0 is the bottom row, because the read returns rows bottom first. Pixel (4, 0) is
        // therefore the blue one, and row 2 is green.
        size_t at = (static_cast<size_t>(y) * 5 + x) * 3;
        return std::vector<uint8_t>{pixels[at], pixels[at + 1], pixels[at + 2]};
    };
    EXPECT_EQ(pixel(0, 0), (std::vector<uint8_t>{255, 0, 0}));
    EXPECT_EQ(pixel(4, 0), (std::vector<uint8_t>{0, 0, 255}));
    EXPECT_EQ(pixel(3, 1), (std::vector<uint8_t>{255, 0, 0}));
    EXPECT_EQ(pixel(0, 2), (std::vector<uint8_t>{0, 255, 0}));
    EXPECT_EQ(pixel(4, 2), (std::vector<uint8_t>{0, 255, 0}));
    EXPECT_EQ(getInt(GL_PACK_ALIGNMENT), 8);
}

}  // namespace
