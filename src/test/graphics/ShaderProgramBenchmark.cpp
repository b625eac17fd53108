// Cost of binding a program with its automatic uniforms, in binds per second: the
// compiled-in "Default" program and a Shadertoy program, beside a bare glUseProgram of
// the same program as the reference.
#include "../support/GlTestFixture.h"

#include "Settings.h"
#include "graphics/LightManager.h"
#include "graphics/ShaderOpenGl.h"
#include "graphics/ShaderProgramOpenGl.h"
#include "io/EmbeddedResourceManager.h"
#include "io/MemoryManager.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>

namespace {

// iDate and iFrame are multiplied by zero, so the shader reads them without changing the colour.
// The program then has all five Shadertoy inputs to bind.
const char *const SHADERTOY_SOURCE = R"(void mainImage( out vec4 fragColor, in vec2 fragCoord )
{
    vec2 uv = fragCoord / iResolution.xy;
    fragColor = vec4(uv, 0.5 + 0.5 * sin(iTime), 1.0) * texture(iChannel0, uv) + iDate * 0.0 + float(iFrame) * 0.0;
}
)";

// The window keeps the GL context for the whole run. Each program pointer stays null if the window
// did not open or linking failed.
struct Programs {
    std::unique_ptr<GlTestWindow> window;
    ShaderProgramOpenGl *defaultProgram = nullptr;
    ShaderProgramOpenGl *shadertoy = nullptr;
};

// Gets or makes the program by name, then loads and adds each shader in turn. It returns null at
// the first shader that is missing, fails to load or is not added, and also when linking fails.
ShaderProgramOpenGl *linkProgram(const std::string &name, std::initializer_list<const char *> shaderNames) {
    auto *program =
        dynamic_cast<ShaderProgramOpenGl *>(MemoryManager<ShaderProgram>::getInstance().getResource(name, true));
    for (const char *shaderName : shaderNames) {
        Shader *shader = MemoryManager<Shader>::getInstance().getResource(shaderName, true);
        if (shader == nullptr || !shader->load(false) || !program->addShader(shader)) {
            return nullptr;
        }
    }
    return program->link() ? program : nullptr;
}

Programs &programs() {
    // Built once, on first use, and shared by all four benchmarks, so the window and programs are
    // set up a single time.
    static Programs instance = [] {
        Programs result;
        LoggerSettings::getInstance().logLevel = LOG_LEVEL_WARNING;
        addEmbeddedResources(EmbeddedResourceManager::getInstance());
        result.window = std::make_unique<GlTestWindow>(64, 64);
        if (!result.window->isOpen()) {
            return result;
        }
        const std::string toyPath = std::string(P_tmpdir) + "/engine_benchmark_shadertoy.fs";
        // The Shadertoy fragment shader is written to a temporary file because shaders are loaded
        // by path.
        std::ofstream(toyPath) << SHADERTOY_SOURCE;
        // Two lights on, so the lit program's light members are written too.
        LightManager::getInstance().getLight(0);
        LightManager::getInstance().getLight(1);
        LightManager::getInstance().setActiveLightCount(2);
        result.defaultProgram = linkProgram("Default", {"_embedded/default.vs", "_embedded/default.fs"});
        result.shadertoy = linkProgram("Shadertoy", {"_embedded/default.vs", toyPath.c_str()});
        // Removed only after both links, once the shader has been loaded from it.
        std::remove(toyPath.c_str());
        return result;
    }();
    return instance;
}

// With `automaticUniforms`, each iteration is a full bind and unbind. Without it, each is a bare
// glUseProgram pair on the same id, which is the reference cost.
void runBinds(benchmark::State &state, ShaderProgramOpenGl *program, bool automaticUniforms) {
    if (program == nullptr) {
        state.SkipWithError("no GL window or the program did not link");
        return;
    }
    for (auto _ : state) {
        if (automaticUniforms) {
            program->bind();
            program->unbind();
        } else {
            glUseProgram(program->getId());
            glUseProgram(0);
        }
    }
    // Waits for the GL to finish the queued calls before the counters are set.
    glFinish();
    // One item per iteration, so the reported rate is binds per second.
    state.SetItemsProcessed(state.iterations());
    // The number of uniform functions the program runs on bind, shown beside the rate.
    state.counters["uniforms"] = static_cast<double>(program->getUniformFunctions().size());
}

void BM_BareUseProgram_Default(benchmark::State &state) {
    runBinds(state, programs().defaultProgram, false);
}
void BM_Bind_Default(benchmark::State &state) {
    runBinds(state, programs().defaultProgram, true);
}
void BM_BareUseProgram_Shadertoy(benchmark::State &state) {
    runBinds(state, programs().shadertoy, false);
}
void BM_Bind_Shadertoy(benchmark::State &state) {
    runBinds(state, programs().shadertoy, true);
}

BENCHMARK(BM_BareUseProgram_Default);
BENCHMARK(BM_Bind_Default);
BENCHMARK(BM_BareUseProgram_Shadertoy);
BENCHMARK(BM_Bind_Shadertoy);

}  // namespace
