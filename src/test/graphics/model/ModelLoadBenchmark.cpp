// Cost of importing large sample models from Debian's assimp-testmodels: the engine's
// whole load (for COLLADA the hierarchy scan first, then import, meshes and materials
// built and uploaded to GL) beside Assimp's own aiImportFile of the same file with the
// same post-processing flags. Argument 0 is an OBJ file, 1 a COLLADA file.
#include "../../support/GlTestFixture.h"

#include "Settings.h"
#include "graphics/model/ModelAssimp.h"

#include <assimp/cimport.h>
#include <assimp/scene.h>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

const char *const LARGE_MODELS[] = {
    "/usr/share/assimp/models/OBJ/WusonOBJ.obj",
    "/usr/share/assimp/models/Collada/COLLADA.dae",
};

struct Loader {
    std::unique_ptr<GlTestWindow> window;
    ModelAssimp *models[2] = {nullptr, nullptr};
};

Loader &loader() {
    static Loader instance = [] {
        Loader result;
        LoggerSettings::getInstance().logLevel = LOG_LEVEL_WARNING;
        result.window = std::make_unique<GlTestWindow>(64, 64);
        if (result.window->isOpen()) {
            for (size_t i = 0; i < 2; i++) {
                result.models[i] =
                    dynamic_cast<ModelAssimp *>(MemoryManager<Model>::getInstance().getResource(LARGE_MODELS[i], false));
            }
        }
        return result;
    }();
    return instance;
}

void BM_ModelAssimpLoad(benchmark::State &state) {
    ModelAssimp *model = loader().models[state.range(0)];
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
        const aiScene *scene = aiImportFile(LARGE_MODELS[state.range(0)], flags);
        if (!scene) {
            state.SkipWithError("the model did not import");
            return;
        }
        benchmark::DoNotOptimize(scene->mNumMeshes);
        aiReleaseImport(scene);
    }
}

BENCHMARK(BM_ModelAssimpLoad)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_AssimpImportFileReference)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace
