// What `gl` answers about its state, on real GL: the canvas's attributes, the
// framebuffer bindings as the wrappers the script bound, queries on a shader deleted
// while still attached, and transform feedback with chosen varyings counted by a query.
#include "script/webgl/WebGlTestSupport.h"

#include "graphics/FboOpenGl.h"

#include <memory>

namespace {

using WebGlStateQuery = WebGlTest;

// The demo draws into the engine's framebuffer: colour with alpha and a depth texture,
// no stencil, no multisampling, and laid over the window with straight alpha.
TEST_F(WebGlStateQuery, ContextAttributesDescribeTheCanvas) {
    std::unique_ptr<FboOpenGl> canvas(FboOpenGl::newInstance("canvas"));
    ASSERT_TRUE(canvas->generate());
    canvas->bind();
    GLuint scripts = 0;
    glGenFramebuffers(1, &scripts);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, scripts);
    EXPECT_EQ(valueOf("var a = gl.getContextAttributes();"
                      "[a.alpha, a.depth, a.stencil, a.antialias, a.premultipliedAlpha, a.preserveDrawingBuffer,"
                      " a.powerPreference, a.failIfMajorPerformanceCaveat].join(' ')"),
              "true true false false false false default false");
    // Asking leaves the bindings as they were.
    EXPECT_EQ(static_cast<GLuint>(glInteger(GL_DRAW_FRAMEBUFFER_BINDING)), scripts);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, canvas->getFramebufferId());
    glDeleteFramebuffers(1, &scripts);
    canvas->unbind();
}

TEST_F(WebGlStateQuery, FramebufferBindingsAnswerTheWrapperTheScriptBound) {
    std::unique_ptr<FboOpenGl> canvas(FboOpenGl::newInstance("canvas"));
    ASSERT_TRUE(canvas->generate());
    canvas->bind();
    EXPECT_EQ(valueOf("var a = gl.createFramebuffer(), b = gl.createFramebuffer();"
                      "function bindings() {"
                      "  var p = [gl.FRAMEBUFFER_BINDING, gl.DRAW_FRAMEBUFFER_BINDING, gl.READ_FRAMEBUFFER_BINDING];"
                      "  return p.map(function (n) { var f = gl.getParameter(n);"
                      "    return f === null ? 'null' : f === a ? 'a' : f === b ? 'b' : 'other'; }).join(',');"
                      "}"
                      "var seen = [bindings()];"
                      "gl.bindFramebuffer(gl.FRAMEBUFFER, a); seen.push(bindings());"
                      "gl.bindFramebuffer(gl.READ_FRAMEBUFFER, b); seen.push(bindings());"
                      "gl.bindFramebuffer(gl.DRAW_FRAMEBUFFER, null); seen.push(bindings());"
                      "gl.deleteFramebuffer(b); seen.push(bindings());"
                      "seen.join(' ')"),
              "null,null,null a,a,a a,a,b null,null,b null,null,null");
    // A framebuffer bound behind the script's back is answered by its name.
    GLuint engine = 0;
    glGenFramebuffers(1, &engine);
    glBindFramebuffer(GL_FRAMEBUFFER, engine);
    EXPECT_EQ(valueOf("gl.getParameter(gl.FRAMEBUFFER_BINDING)._id"), std::to_string(engine));
    glBindFramebuffer(GL_FRAMEBUFFER, canvas->getFramebufferId());
    glDeleteFramebuffers(1, &engine);
    canvas->unbind();
}

// GL keeps a deleted shader until it is detached, and answers queries on it; once it
// is gone, its name may be GL's to give to anyone, and the wrapper reaches nothing.
TEST_F(WebGlStateQuery, AShaderDeletedWhileAttachedAnswersUntilDetached) {
    const std::string log = logOf(
        "var shader = gl.createShader(gl.FRAGMENT_SHADER);"
        "gl.shaderSource(shader, '#version 330 core\\nvoid main() { undeclared = 1.0; }\\n');"
        "gl.compileShader(shader);"
        "var program = gl.createProgram(); gl.attachShader(program, shader); gl.deleteShader(shader);"
        "gl.linkProgram(program);"
        "var answers = [gl.getShaderParameter(shader, gl.COMPILE_STATUS),"
        " gl.getShaderParameter(shader, gl.DELETE_STATUS), gl.getShaderParameter(shader, gl.SHADER_TYPE),"
        " gl.getShaderInfoLog(shader).length > 0, gl.getShaderSource(shader).indexOf('undeclared') > 0];");
    EXPECT_EQ(log.find("WebGL call refused"), std::string::npos) << log;
    EXPECT_EQ(valueOf("answers.join(' ')"), "false true 35632 true true");

    EXPECT_EQ(valueOf("gl.detachShader(program, shader); gl.getError()"), "0");
    const GLuint reused = glCreateShader(GL_VERTEX_SHADER);
    const std::string after = logOf("var late = gl.getShaderParameter(shader, gl.SHADER_TYPE);");
    EXPECT_NE(after.find("WebGL call refused: argument 1 is no live shader created by gl"), std::string::npos)
        << after;
    EXPECT_EQ(valueOf("late"), "undefined");
    glDeleteShader(reused);
}

// Varyings chosen before linking are captured into the bound buffer, and a query counts
// the primitives written.
TEST_F(WebGlStateQuery, TransformFeedbackCapturesTheChosenVaryingsAndAQueryCountsThem) {
    const std::string script = R"(
        function compile(type, source) {
            var s = gl.createShader(type); gl.shaderSource(s, source); gl.compileShader(s); return s;
        }
        var program = gl.createProgram();
        gl.attachShader(program, compile(gl.VERTEX_SHADER, '#version 330 core\n' +
            'layout(location = 0) in float value;\nout float doubled;\nout float ignored;\n' +
            'void main() { doubled = value * 2.0; ignored = 7.0; gl_Position = vec4(0.0); }\n'));
        gl.attachShader(program, compile(gl.FRAGMENT_SHADER,
            '#version 330 core\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n'));
        gl.transformFeedbackVaryings(program, ['doubled'], gl.INTERLEAVED_ATTRIBS);
        gl.linkProgram(program);
        gl.useProgram(program);
        var values = gl.createBuffer();
        gl.bindBuffer(gl.ARRAY_BUFFER, values);
        gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([1, 2, 3]), gl.STATIC_DRAW);
        gl.enableVertexAttribArray(0);
        gl.vertexAttribPointer(0, 1, gl.FLOAT, false, 0, 0);
        var captured = gl.createBuffer();
        gl.bindBuffer(gl.TRANSFORM_FEEDBACK_BUFFER, captured);
        gl.bufferData(gl.TRANSFORM_FEEDBACK_BUFFER, 12, gl.STATIC_READ);
        gl.bindBufferBase(gl.TRANSFORM_FEEDBACK_BUFFER, 0, captured);
        var query = gl.createQuery();
        gl.enable(gl.RASTERIZER_DISCARD);
        gl.beginQuery(gl.TRANSFORM_FEEDBACK_PRIMITIVES_WRITTEN, query);
        gl.beginTransformFeedback(gl.POINTS);
        gl.drawArrays(gl.POINTS, 0, 3);
        gl.endTransformFeedback();
        gl.endQuery(gl.TRANSFORM_FEEDBACK_PRIMITIVES_WRITTEN);
        gl.disable(gl.RASTERIZER_DISCARD);
        gl.finish();
        [gl.getProgramParameter(program, gl.LINK_STATUS),
         gl.getProgramParameter(program, gl.TRANSFORM_FEEDBACK_VARYINGS),
         gl.getQueryParameter(query, gl.QUERY_RESULT_AVAILABLE), gl.getQueryParameter(query, gl.QUERY_RESULT),
         gl.getQueryParameter(query, gl.CURRENT_QUERY), gl.getError()].join(' ');
    )";
    EXPECT_EQ(valueOf(script), "true 1 true 3  0");
    std::vector<float> captured(3, 0.0f);
    glGetBufferSubData(GL_TRANSFORM_FEEDBACK_BUFFER, 0, 12, captured.data());
    EXPECT_EQ(captured, (std::vector<float>{2, 4, 6}));

    EXPECT_EQ(valueOf("try { gl.transformFeedbackVaryings(program, 'doubled', gl.INTERLEAVED_ATTRIBS); 'no error' }"
                      " catch (e) { e.name }"),
              "TypeError");
}

}  // namespace
