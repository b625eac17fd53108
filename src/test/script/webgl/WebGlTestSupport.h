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
