// A real script heap with `gl` on a real OpenGL context (Mesa through SDL's offscreen
// driver), and the small GL fixtures the WebGL tests share: a compiled program and
// reading GL state back in C++, independent of the binding under test.
#pragma once

#include "Logger.h"
#include "Settings.h"
#include "script/ScriptEngineDuktape.h"
#include "support/GlTestFixture.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class WebGlTest : public GlTestFixture {
protected:
    void SetUp() override {
        resetEngineState();
        LoggerSettings::getInstance().logLevel = LOG_LEVEL_INFO;
        GlTestFixture::SetUp();
        engine = ScriptEngineDuktape::getInstance();
        ASSERT_TRUE(engine->init());
        ctx = static_cast<ScriptEngineDuktape *>(engine)->getContext();
        ASSERT_EQ(valueOf("var gl = new WebGL2RenderingContext(); typeof gl.clear"), "function");
    }

    void TearDown() override {
        engine->exit();
        GlTestFixture::TearDown();
    }

    // The value of `code` as text ("<error: ...>" when it throws).
    std::string valueOf(const std::string &code) {
        std::string result;
        if (duk_peval_string(ctx, code.c_str()) != 0) {
            result = std::string("<error: ") + duk_safe_to_string(ctx, -1) + ">";
        } else {
            result = duk_safe_to_string(ctx, -1);
        }
        duk_pop(ctx);
        return result;
    }

    // Runs `code`, which must not throw, and returns what it logged.
    std::string logOf(const std::string &code) {
        std::string value;
        std::string log = captureStandardOutput([&] { value = valueOf(code); });
        EXPECT_EQ(value.rfind("<error", 0), std::string::npos) << code << " threw " << value;
        return log;
    }

    ScriptEngine *engine = nullptr;
    duk_context *ctx = nullptr;
};

// A script that defines `program` from a vertex and a fragment shader source, and
// `compileLog` with what failed, in the GLSL 3.30 core dialect the engine's context has.
inline std::string webglProgramScript(const std::string &vertex, const std::string &fragment) {
    return "function compile(type, source) {\n"
           "  var s = gl.createShader(type); gl.shaderSource(s, source); gl.compileShader(s);\n"
           "  if (!gl.getShaderParameter(s, gl.COMPILE_STATUS)) compileLog += gl.getShaderInfoLog(s);\n"
           "  return s;\n"
           "}\n"
           "var compileLog = '';\n"
           "var program = gl.createProgram();\n"
           "gl.attachShader(program, compile(gl.VERTEX_SHADER, " +
           vertex + "));\n" + "gl.attachShader(program, compile(gl.FRAGMENT_SHADER, " + fragment +
           "));\n"
           "gl.linkProgram(program);\n"
           "if (!gl.getProgramParameter(program, gl.LINK_STATUS)) compileLog += gl.getProgramInfoLog(program);\n"
           "gl.useProgram(program);\n";
}

inline GLint glInteger(GLenum name) {
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

// The first `size` bytes of the buffer bound to GL_ARRAY_BUFFER.
inline std::vector<uint8_t> arrayBufferBytes(size_t size) {
    std::vector<uint8_t> bytes(size, 0);
    glGetBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(size), bytes.data());
    return bytes;
}

// A 16 x 16 framebuffer of the script's own, cleared blue, bound with a viewport over it;
// `drawn()` counts its red pixels. Shaders draw red, so a count above 0 means a draw
// reached it. `link(vertex, fragment)` makes a program from two sources.
inline const char *webglDrawTargetScript() {
    return R"(
        var size = 16;
        var targetTexture = gl.createTexture();
        gl.bindTexture(gl.TEXTURE_2D, targetTexture);
        gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA8, size, size, 0, gl.RGBA, gl.UNSIGNED_BYTE, null);
        var target = gl.createFramebuffer();
        gl.bindFramebuffer(gl.FRAMEBUFFER, target);
        gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_2D, targetTexture, 0);
        gl.viewport(0, 0, size, size);
        gl.disable(gl.SCISSOR_TEST);
        gl.disable(gl.DEPTH_TEST);
        gl.disable(gl.BLEND);
        gl.clearColor(0, 0, 1, 1);
        gl.clear(gl.COLOR_BUFFER_BIT);
        var targetPixels = new Uint8Array(size * size * 4);
        function drawn() {
            gl.readPixels(0, 0, size, size, gl.RGBA, gl.UNSIGNED_BYTE, targetPixels);
            var count = 0;
            for (var i = 0; i < targetPixels.length; i += 4) if (targetPixels[i] === 255) count++;
            return count;
        }
        function link(vertex, fragment) {
            function compile(type, source) {
                var s = gl.createShader(type); gl.shaderSource(s, '#version 330 core\n' + source);
                gl.compileShader(s);
                if (!gl.getShaderParameter(s, gl.COMPILE_STATUS)) throw new Error(gl.getShaderInfoLog(s));
                return s;
            }
            var p = gl.createProgram();
            gl.attachShader(p, compile(gl.VERTEX_SHADER, vertex));
            gl.attachShader(p, compile(gl.FRAGMENT_SHADER, fragment));
            gl.linkProgram(p);
            if (!gl.getProgramParameter(p, gl.LINK_STATUS)) throw new Error(gl.getProgramInfoLog(p));
            return p;
        }
        var RED = 'out vec4 c; void main() { c = vec4(1.0, 0.0, 0.0, 1.0); }';
    )";
}
