// Calls per second of gl.uniform1f and gl.drawArrays from script beside the same GL
// calls made directly from C++, and beside a bare native method that makes the same GL
// call with fixed values: the binding's overhead is the script call over the bare one,
// both of which pay for the interpreter and for GL running between script code. A
// scene of 1,000 small draws (a vertex array bound, a uniform set and an array or
// indexed draw for each) runs through `gl` beside the same GL calls from C++: the
// draw-call cost a demo pays, checks included. A script that threw or a call refused
// (gl.getError(), glGetError() on the C++ side) fails the benchmark.
#include "Logger.h"
#include "Settings.h"
#include "script/ScriptEngineDuktape.h"
#include "support/GlTestFixture.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

namespace {

constexpr int CALLS_PER_ITERATION = 1000;

GLint bareLocation = -1;

duk_ret_t duk_bareUniform1f(duk_context *) {
    glUniform1f(bareLocation, 0.5f);
    return 0;
}

duk_ret_t duk_bareDrawArrays(duk_context *) {
    glDrawArrays(GL_TRIANGLES, 0, 3);
    return 0;
}

const char *const SETUP = R"(
    var gl = new WebGL2RenderingContext();
    var bare = { uniform1f: bareUniform1f, drawArrays: bareDrawArrays };
    function compile(type, source) {
        var s = gl.createShader(type); gl.shaderSource(s, source); gl.compileShader(s); return s;
    }
    var program = gl.createProgram();
    gl.attachShader(program, compile(gl.VERTEX_SHADER, '#version 330 core\n' +
        'layout(location = 0) in vec2 position; uniform float scale;\n' +
        'void main() { gl_Position = vec4(position * scale, 0.0, 1.0); }\n'));
    gl.attachShader(program, compile(gl.FRAGMENT_SHADER, '#version 330 core\n' +
        'out vec4 c; void main() { c = vec4(1.0); }\n'));
    gl.linkProgram(program);
    gl.useProgram(program);
    var scale = gl.getUniformLocation(program, 'scale');
    var vertexArray = gl.createVertexArray();
    gl.bindVertexArray(vertexArray);
    gl.bindBuffer(gl.ARRAY_BUFFER, gl.createBuffer());
    gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([0, 0, 0.05, 0, 0, 0.05]), gl.STATIC_DRAW);
    gl.enableVertexAttribArray(0);
    gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, 0);
    gl.uniform1f(scale, 1);
    var TRIANGLES = gl.TRIANGLES;
    function loopUniform1f(n) { var g = gl, l = scale; for (var i = 0; i < n; i++) g.uniform1f(l, 0.5); }
    function loopBareUniform1f(n) { var g = bare, l = scale; for (var i = 0; i < n; i++) g.uniform1f(l, 0.5); }
    function loopDrawArrays(n) { var g = gl, t = TRIANGLES; for (var i = 0; i < n; i++) g.drawArrays(t, 0, 3); }
    function loopBareDrawArrays(n) { var g = bare, t = TRIANGLES; for (var i = 0; i < n; i++) g.drawArrays(t, 0, 3); }

    // The scene: a triangle drawn as an array and a quad drawn by index, each in its
    // own vertex array, placed by a uniform.
    var sceneVertexArrays = [];
    function sceneObject(vertices, indices) {
        var vao = gl.createVertexArray();
        gl.bindVertexArray(vao);
        gl.bindBuffer(gl.ARRAY_BUFFER, gl.createBuffer());
        gl.bufferData(gl.ARRAY_BUFFER, new Float32Array(vertices), gl.STATIC_DRAW);
        gl.enableVertexAttribArray(0);
        gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 8, 0);
        if (indices) {
            gl.bindBuffer(gl.ELEMENT_ARRAY_BUFFER, gl.createBuffer());
            gl.bufferData(gl.ELEMENT_ARRAY_BUFFER, new Uint16Array(indices), gl.STATIC_DRAW);
        }
        sceneVertexArrays.push(vao);
    }
    sceneObject([0, 0, 0.05, 0, 0, 0.05]);
    sceneObject([0, 0, 0.05, 0, 0, 0.05, 0.05, 0.05], [0, 1, 2, 2, 1, 3]);
    var sceneProgram = makeSceneProgram();
    var sceneOffset = gl.getUniformLocation(sceneProgram, 'offset');
    gl.useProgram(program);
    gl.bindVertexArray(vertexArray);
    function makeSceneProgram() {
        var p = gl.createProgram();
        gl.attachShader(p, compile(gl.VERTEX_SHADER, '#version 330 core\n' +
            'layout(location = 0) in vec2 position; uniform vec2 offset;\n' +
            'void main() { gl_Position = vec4(position + offset, 0.0, 1.0); }\n'));
        gl.attachShader(p, compile(gl.FRAGMENT_SHADER, '#version 330 core\n' +
            'out vec4 c; void main() { c = vec4(1.0); }\n'));
        gl.linkProgram(p);
        return p;
    }
    function drawScene(n) {
        var g = gl, t = TRIANGLES, s = g.UNSIGNED_SHORT, arrays = sceneVertexArrays, o = sceneOffset;
        g.useProgram(sceneProgram);
        for (var i = 0; i < n; i++) {
            g.bindVertexArray(arrays[i & 1]);
            g.uniform2f(o, (i % 40) / 20 - 1, ((i / 40) | 0) / 20 - 1);
            if (i & 1) g.drawElements(t, 6, s, 0); else g.drawArrays(t, 0, 3);
        }
    }
)";

// One GL window and one heap with the set-up above, for one benchmark.
class Bench {
public:
    Bench() {
        LoggerSettings::getInstance().logLevel = LOG_LEVEL_ERROR;
        window = std::make_unique<GlTestWindow>(64, 64);
        engine->init();
        ctx = static_cast<ScriptEngineDuktape *>(engine)->getContext();
        duk_push_c_function(ctx, duk_bareUniform1f, 2);
        duk_put_global_string(ctx, "bareUniform1f");
        duk_push_c_function(ctx, duk_bareDrawArrays, 3);
        duk_put_global_string(ctx, "bareDrawArrays");
        ok = window->isOpen() && engine->evalString(SETUP);
        glGetIntegerv(GL_CURRENT_PROGRAM, &program);
        location = glGetUniformLocation(static_cast<GLuint>(program), "scale");
        bareLocation = location;
    }
    ~Bench() {
        engine->exit();
        window.reset();
    }

    // False, with what the script threw in `error`, when the loop did not run through.
    bool runLoop(const char *loop, std::string &error) {
        duk_get_global_string(ctx, loop);
        duk_push_int(ctx, CALLS_PER_ITERATION);
        const bool ran = duk_pcall(ctx, 1) == DUK_EXEC_SUCCESS;
        if (!ran) {
            error = duk_safe_to_string(ctx, -1);
        }
        duk_pop(ctx);
        return ran;
    }

    // What gl.getError() answers the script: a call refused or failed since the set-up.
    uint32_t scriptGlError() {
        if (!engine->evalString("var benchmarkGlError = gl.getError();")) {
            return UINT32_MAX;
        }
        duk_get_global_string(ctx, "benchmarkGlError");
        const uint32_t error = duk_get_uint(ctx, -1);
        duk_pop(ctx);
        return error;
    }

    std::unique_ptr<GlTestWindow> window;
    ScriptEngine *engine = ScriptEngineDuktape::getInstance();
    duk_context *ctx = nullptr;
    bool ok = false;
    GLint program = 0;
    GLint location = -1;
};

// The vertex arrays, program and uniform of the scene, as the set-up script made them.
struct Scene {
    explicit Scene(Bench &bench) {
        ctx = bench.ctx;
        for (duk_uarridx_t i = 0; i < 2; i++) {
            duk_get_global_string(ctx, "sceneVertexArrays");
            duk_get_prop_index(ctx, -1, i);
            duk_get_prop_string(ctx, -1, "_id");
            vertexArrays[i] = static_cast<GLuint>(duk_get_uint(ctx, -1));
            duk_pop_3(ctx);
        }
        duk_get_global_string(ctx, "sceneProgram");
        duk_get_prop_string(ctx, -1, "_id");
        program = static_cast<GLuint>(duk_get_uint(ctx, -1));
        duk_pop_2(ctx);
        duk_get_global_string(ctx, "sceneOffset");
        duk_get_prop_string(ctx, -1, "_id");
        offset = duk_get_int(ctx, -1);
        duk_pop_2(ctx);
    }
    duk_context *ctx;
    GLuint vertexArrays[2] = {};
    GLuint program = 0;
    GLint offset = -1;
};

// A loop that threw or calls that gl refused would be timed as a fast loop doing
// nothing: either fails the benchmark.
void runScript(benchmark::State &state, const char *loop, bool finish) {
    Bench bench;
    if (!bench.ok) {
        state.SkipWithError("no GL window or the set-up script failed");
        return;
    }
    std::string error;
    for (auto _ : state) {
        if (!bench.runLoop(loop, error)) {
            state.SkipWithError(("the script threw: " + error).c_str());
            break;
        }
        if (finish) {
            glFinish();
        }
    }
    if (error.empty()) {
        if (const uint32_t glError = bench.scriptGlError()) {
            state.SkipWithError(("gl.getError() is " + std::to_string(glError)).c_str());
        }
    }
    state.SetItemsProcessed(state.iterations() * CALLS_PER_ITERATION);
}

// The C++ side's calls checked as the script's are.
void failOnGlError(benchmark::State &state) {
    if (const GLenum error = glGetError()) {
        state.SkipWithError(("glGetError() is " + std::to_string(error)).c_str());
    }
}

void BM_Uniform1fFromScript(benchmark::State &state) {
    runScript(state, "loopUniform1f", false);
}

void BM_Uniform1fFromCpp(benchmark::State &state) {
    Bench bench;
    for (auto _ : state) {
        for (int i = 0; i < CALLS_PER_ITERATION; i++) {
            glUniform1f(bench.location, 0.5f);
        }
    }
    failOnGlError(state);
    state.SetItemsProcessed(state.iterations() * CALLS_PER_ITERATION);
}

void BM_Uniform1fFromBareNativeMethod(benchmark::State &state) {
    runScript(state, "loopBareUniform1f", false);
}

void BM_DrawArraysFromScript(benchmark::State &state) {
    runScript(state, "loopDrawArrays", true);
}

void BM_DrawArraysFromCpp(benchmark::State &state) {
    Bench bench;
    for (auto _ : state) {
        for (int i = 0; i < CALLS_PER_ITERATION; i++) {
            glDrawArrays(GL_TRIANGLES, 0, 3);
        }
        glFinish();
    }
    failOnGlError(state);
    state.SetItemsProcessed(state.iterations() * CALLS_PER_ITERATION);
}

void BM_DrawArraysFromBareNativeMethod(benchmark::State &state) {
    runScript(state, "loopBareDrawArrays", true);
}

void BM_SceneOf1000DrawsFromScript(benchmark::State &state) {
    runScript(state, "drawScene", true);
}

// The same GL calls in the same order, made directly.
void BM_SceneOf1000DrawsFromCpp(benchmark::State &state) {
    Bench bench;
    if (!bench.ok) {
        state.SkipWithError("no GL window or the set-up script failed");
        return;
    }
    const Scene scene(bench);
    for (auto _ : state) {
        glUseProgram(scene.program);
        for (int i = 0; i < CALLS_PER_ITERATION; i++) {
            glBindVertexArray(scene.vertexArrays[i & 1]);
            glUniform2f(scene.offset, static_cast<float>(i % 40) / 20.0f - 1.0f,
                        static_cast<float>(i / 40) / 20.0f - 1.0f);
            if (i & 1) {
                glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
            } else {
                glDrawArrays(GL_TRIANGLES, 0, 3);
            }
        }
        glFinish();
    }
    failOnGlError(state);
    state.SetItemsProcessed(state.iterations() * CALLS_PER_ITERATION);
}

BENCHMARK(BM_Uniform1fFromScript);
BENCHMARK(BM_Uniform1fFromCpp);
BENCHMARK(BM_Uniform1fFromBareNativeMethod);
BENCHMARK(BM_DrawArraysFromScript);
BENCHMARK(BM_DrawArraysFromCpp);
BENCHMARK(BM_DrawArraysFromBareNativeMethod);
BENCHMARK(BM_SceneOf1000DrawsFromScript);
BENCHMARK(BM_SceneOf1000DrawsFromCpp);

}  // namespace
