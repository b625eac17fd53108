// GL objects a script may destroy: only those `gl` created and has not deleted. The
// engine's own objects share GL's namespace, so a wrapper a script builds ({_id: n})
// may name them for use (sampling an engine texture by its id) but never delete them;
// a deleted wrapper whose name GL has handed out again, or a wrapper `gl` made for
// another kind, reaches nothing.
#include "script/webgl/WebGlTestSupport.h"
#include "support/GlTestProgram.h"

namespace {

using WebGlObjectOwnership = WebGlTest;

const char *const VERTEX_SHADER = "'#version 330 core\\nvoid main() { gl_Position = vec4(0.0); }\\n'";
const char *const FRAGMENT_SHADER = "'#version 330 core\\nout vec4 c;\\nvoid main() { c = vec4(1.0); }\\n'";

struct EngineObjects {
    GLuint program = 0;
    GLuint texture = 0;
    GLuint framebuffer = 0;
    GLuint buffer = 0;
};

struct ForeignCall {
    const char *method;
    const char *script;  // @PROGRAM, @TEXTURE, @FRAMEBUFFER and @BUFFER are the engine's names
    const char *reason;
};

const ForeignCall FOREIGN_CALLS[] = {
    {"deleteProgram", "gl.deleteProgram({_id: @PROGRAM})", "argument 1 is no live program created by gl"},
    {"deleteTexture", "gl.deleteTexture({_id: @TEXTURE})", "argument 1 is no live texture created by gl"},
    {"deleteFramebuffer", "gl.deleteFramebuffer({_id: @FRAMEBUFFER})",
     "argument 1 is no live framebuffer created by gl"},
    {"deleteBuffer", "gl.deleteBuffer({_id: @BUFFER})", "argument 1 is no live buffer created by gl"},
    // A wrapper of the right name but the wrong kind.
    {"useProgram", "gl.useProgram(gl.createShader(gl.FRAGMENT_SHADER))",
     "argument 1 is no live program created by gl"},
    {"bindTexture", "gl.bindTexture(gl.TEXTURE_2D, gl.createBuffer())", "argument 2 is no live texture created by gl"},
    // getParameter hands out a wrapper of the engine's bound program: it names no object of the script's.
    {"deleteProgram", "gl.deleteProgram(gl.getParameter(gl.CURRENT_PROGRAM))",
     "argument 1 is no live program created by gl"},
};

std::string withNames(std::string script, const EngineObjects &engine) {
    const std::pair<const char *, GLuint> names[] = {{"@PROGRAM", engine.program},
                                                     {"@TEXTURE", engine.texture},
                                                     {"@FRAMEBUFFER", engine.framebuffer},
                                                     {"@BUFFER", engine.buffer}};
    for (const auto &name : names) {
        for (size_t at = script.find(name.first); at != std::string::npos; at = script.find(name.first)) {
            script.replace(at, std::string(name.first).size(), std::to_string(name.second));
        }
    }
    return script;
}

TEST_F(WebGlObjectOwnership, EngineObjectsCannotBeDestroyedByScripts) {
    GlTestProgram engineProgram;
    ASSERT_TRUE(engineProgram.isLinked());
    EngineObjects engine;
    engine.program = engineProgram.getId();
    glGenTextures(1, &engine.texture);
    glBindTexture(GL_TEXTURE_2D, engine.texture);
    glGenFramebuffers(1, &engine.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, engine.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glGenBuffers(1, &engine.buffer);
    glBindBuffer(GL_ARRAY_BUFFER, engine.buffer);
    engineProgram.use();
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    for (const ForeignCall &call : FOREIGN_CALLS) {
        const std::string script = withNames(call.script, engine);
        SCOPED_TRACE(script);
        const std::string log = logOf(script);
        EXPECT_NE(log.find(std::string("WebGL call refused: ") + call.reason), std::string::npos) << log;
        EXPECT_NE(log.find(std::string("duk_webgl_") + call.method), std::string::npos) << log;
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
    EXPECT_EQ(glIsProgram(engine.program), GL_TRUE);
    EXPECT_EQ(glIsTexture(engine.texture), GL_TRUE);
    EXPECT_EQ(glIsFramebuffer(engine.framebuffer), GL_TRUE);
    EXPECT_EQ(glIsBuffer(engine.buffer), GL_TRUE);
    EXPECT_EQ(static_cast<GLuint>(glInteger(GL_CURRENT_PROGRAM)), engine.program);
    EXPECT_EQ(static_cast<GLuint>(glInteger(GL_TEXTURE_BINDING_2D)), engine.texture);
    EXPECT_EQ(static_cast<GLuint>(glInteger(GL_ARRAY_BUFFER_BINDING)), engine.buffer);
    EXPECT_EQ(glInteger(GL_FRAMEBUFFER_BINDING), 0);
    // Named by id, they are there to be used: a script samples the engine's texture.
    EXPECT_EQ(valueOf(withNames("[gl.isProgram({_id: @PROGRAM}), gl.isTexture({_id: @TEXTURE})].join(' ')", engine)),
              "true true");
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_EQ(logOf(withNames("gl.bindTexture(gl.TEXTURE_2D, {_id: @TEXTURE})", engine)), "");
    EXPECT_EQ(static_cast<GLuint>(glInteger(GL_TEXTURE_BINDING_2D)), engine.texture);
}

// A deleted wrapper stays dead, while a new one, and wrappers getParameter returns for
// the script's own objects, work.
TEST_F(WebGlObjectOwnership, DeletedWrappersStayDeadAndLiveOnesWork) {
    ASSERT_EQ(valueOf(webglProgramScript(VERTEX_SHADER, FRAGMENT_SHADER) + "compileLog"), "");
    std::string log;
    const std::string value = valueOf(R"(
        var old = gl.createTexture();
        gl.deleteTexture(old);
        var fresh = gl.createTexture();
        gl.bindTexture(gl.TEXTURE_2D, fresh);
        gl.useProgram(program);
        var current = gl.getParameter(gl.CURRENT_PROGRAM);
        gl.useProgram(null);
        gl.useProgram(current);
        [gl.isTexture(old), gl.isTexture(fresh), gl.getParameter(gl.CURRENT_PROGRAM)._id === program._id,
         gl.getError()].join(' ')
    )");
    EXPECT_EQ(value, "false true true 0");
    log = logOf("gl.bindTexture(gl.TEXTURE_2D, old); gl.deleteTexture(old)");
    EXPECT_NE(log.find("duk_webgl_bindTexture"), std::string::npos) << log;
    EXPECT_NE(log.find("duk_webgl_deleteTexture"), std::string::npos) << log;
    EXPECT_EQ(static_cast<GLuint>(glInteger(GL_TEXTURE_BINDING_2D)), static_cast<GLuint>(std::stoul(valueOf("fresh._id"))));
    EXPECT_EQ(valueOf("gl.isTexture(fresh)"), "true");
}

}  // namespace
