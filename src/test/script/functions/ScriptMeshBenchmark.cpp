// Meshes of 10,000 coloured vertices built and uploaded from script (meshNew, one
// meshAddVertex and one meshAddColor per vertex, meshGenerate, meshDelete) beside the
// same mesh built and uploaded by native code: the difference is the script layer.
#include "../../support/GlTestFixture.h"

#include "Logger.h"
#include "Settings.h"
#include "graphics/Mesh.h"
#include "script/ScriptEngineDuktape.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

// Both benchmarks build this many vertices, so their times per iteration compare directly and the
// gap between them is the cost of the script layer.
constexpr int VERTICES = 10000;

// Defined once in the heap before timing, so each iteration only calls it. Each vertex makes two
// native calls, so one call of buildMesh(10000) crosses into native code 20,000 times before
// meshGenerate and meshDelete.
const char *const BUILD_MESH = "function buildMesh(n) {\n"
                               "    var m = meshNew();\n"
                               "    for (var i = 0; i < n; i++) {\n"
                               "        meshAddVertex(m.ptr, Math.cos(i), Math.sin(i), i * 0.001);\n"
                               "        meshAddColor(m.ptr, 1, 0.5, 0.25, 1);\n"
                               "    }\n"
                               "    meshGenerate(m.ptr);\n"
                               "    meshDelete(m.ptr);\n"
                               "}\n";

void BM_ScriptMeshOf10000Vertices(benchmark::State &state) {
    // Messages below error level are dropped, so per-mesh log output does not add to the measured
    // time.
    LoggerSettings::getInstance().logLevel = LOG_LEVEL_ERROR;
    GlTestWindow window;
    ScriptEngine *engine = ScriptEngineDuktape::getInstance();
    // Without a GL context or a working heap, the run is marked as skipped instead of timing calls
    // that cannot succeed.
    if (!window.isOpen() || !engine->init() || !engine->evalString(BUILD_MESH)) {
        state.SkipWithError("no GL window or script heap");
        return;
    }
    duk_context *ctx = static_cast<ScriptEngineDuktape *>(engine)->getContext();
    for (auto _ : state) {
        // duk_pcall replaces the function and its argument with one value, either the result or
        // the error, and the pop removes it, so the value stack stays the same size however many
        // iterations run.
        duk_get_global_string(ctx, "buildMesh");
        duk_push_int(ctx, VERTICES);
        duk_pcall(ctx, 1);
        duk_pop(ctx);
    }
    // One item is one whole mesh, so the items-per-second figure counts meshes, not vertices.
    state.SetItemsProcessed(state.iterations());
    engine->exit();
}

void BM_NativeMeshOf10000Vertices(benchmark::State &state) {
    LoggerSettings::getInstance().logLevel = LOG_LEVEL_ERROR;
    GlTestWindow window;
    if (!window.isOpen()) {
        state.SkipWithError("no GL window");
        return;
    }
    for (auto _ : state) {
        // Declared inside the loop, so both building and destroying the mesh are part of each
        // timed iteration.
        Mesh mesh;
        for (int i = 0; i < VERTICES; i++) {
            mesh.addVertex(static_cast<float>(std::cos(i)), static_cast<float>(std::sin(i)), i * 0.001f);
            mesh.addColor(1, 0.5f, 0.25f, 1);
        }
        mesh.generate();
        mesh.print();
    }
    state.SetItemsProcessed(state.iterations());
}

// Reported in milliseconds, because one iteration covers 10,000 vertices.
BENCHMARK(BM_ScriptMeshOf10000Vertices)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NativeMeshOf10000Vertices)->Unit(benchmark::kMillisecond);

}  // namespace
