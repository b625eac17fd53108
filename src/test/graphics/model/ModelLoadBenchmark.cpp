// Cost of importing a large sample model from Debian's assimp-testmodels: the engine's
// whole load (import, meshes and materials built and uploaded to GL) beside Assimp's own
// aiImportFile with the same post-processing flags.
#include "../../support/GlTestFixture.h"

#include "Settings.h"
#include "graphics/model/ModelAssimp.h"

#include <assimp/cimport.h>
#include <assimp/scene.h>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

const char *const LARGE_MODEL = "/usr/share/assimp/models/OBJ/WusonOBJ.obj";

struct Loader {
    std::unique_ptr<GlTestWindow> window;
    ModelAssimp *model = nullptr;
};

Loader &loader() {
    static Loader instance = [] {
        Loader result;
        LoggerSettings::getInstance().logLevel = LOG_LEVEL_WARNING;
        result.window = std::make_unique<GlTestWindow>(64, 64);
        if (result.window->isOpen()) {
            result.model = dynamic_cast<ModelAssimp *>(MemoryManager<Model>::getInstance().getResource(LARGE_MODEL, false));
        }
        return result;
    }();
    return instance;
}

void BM_ModelAssimpLoad(benchmark::State &state) {
    ModelAssimp *model = loader().model;
    if (!model) {
        state.SkipWithError("no GL window, or the sample model is missing (package assimp-testmodels)");
        return;
    }
    for (auto _ : state) {
        if (!model->load()) {
            state.SkipWithError("the model did not load");
            return;
        }
    }
    state.counters["meshes"] = static_cast<double>(model->getMeshCount());
}

void BM_AssimpImportFileReference(benchmark::State &state) {
    const unsigned int flags = ModelAssimp::getImportFlags();
    for (auto _ : state) {
        const aiScene *scene = aiImportFile(LARGE_MODEL, flags);
        if (!scene) {
            state.SkipWithError("the model did not import");
            return;
        }
        benchmark::DoNotOptimize(scene->mNumMeshes);
        aiReleaseImport(scene);
    }
}

BENCHMARK(BM_ModelAssimpLoad)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_AssimpImportFileReference)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace
