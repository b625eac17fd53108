// Cost of a shadow-casting spot light: one frame of 50 lit boxes on a ground plane
// drawn with the default program, with the light's shadow capture and lookup beside the
// same frame without shadows.
#include "../support/BenchmarkSession.h"
#include "../support/GlTestFixture.h"

#include "Settings.h"
#include "graphics/FboOpenGl.h"
#include "graphics/GraphicsOpenGl.h"
#include "graphics/LightManager.h"
#include "graphics/Mesh.h"
#include "graphics/ShaderOpenGl.h"
#include "graphics/ShaderProgramOpenGl.h"
#include "graphics/Shadow.h"
#include "io/EmbeddedResourceManager.h"
#include "io/MemoryManager.h"
#include "math/TransformationMatrixGlm.h"

#include <benchmark/benchmark.h>

#include <glm/glm.hpp>

namespace {

// A unit cube, each face with its own normal: the normal and two axes across it.
void addCube(Mesh &mesh) {
    // Each corner of a face is its centre (normal times 0.5) moved half a unit along both axes,
    // with the signs taken from the corner number's two low bits.
    struct Face {
        glm::vec3 normal, across, up;
    };
    const Face faces[] = {
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},  {{-1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},
    };
    // Index of the current face's first vertex: each face adds 4 vertices, so face 2's indices
    // start at 8.
    uint32_t base = 0;
    for (const Face &face : faces) {
        for (int corner = 0; corner < 4; corner++) {
            // Bit 0 picks the sign along across and bit 1 the sign along up, so corners 0 to 3 are
            // (-,-), (+,-), (-,+), (+,+); on the +x face corner 3 is (0.5, 0.5, 0.5).
            const glm::vec3 p = face.normal * 0.5f + face.across * ((corner & 1) ? 0.5f : -0.5f) +
                                face.up * ((corner & 2) ? 0.5f : -0.5f);
            mesh.addVertex(p.x, p.y, p.z);
            mesh.addNormal(face.normal.x, face.normal.y, face.normal.z);
            mesh.addTexCoord(0, 0);
        }
        // Two triangles per face, 0-1-2 and 2-1-3, which share the diagonal from corner 1 to
        // corner 2.
        for (uint32_t index : {0u, 1u, 2u, 2u, 1u, 3u}) {
            mesh.addIndex(base + index);
        }
        base += 4;
    }
}

// State shared by both benchmarks and built once by scene(); ready is set only after every setup
// step has succeeded, and lit points at a program held by the shader program manager, not by the
// scene.
struct Scene {
    std::unique_ptr<GlTestWindow> window;
    std::unique_ptr<Mesh> cube;
    std::unique_ptr<Mesh> ground;
    std::unique_ptr<Shadow> shadow;
    ShaderProgramOpenGl *lit = nullptr;
    bool ready = false;
};

// Fetches the named program, then loads (if not yet loaded) and attaches each shader in order; the
// first shader that is missing, fails to load or cannot be added returns nullptr before linking,
// and a failed link also gives nullptr.
ShaderProgramOpenGl *linkProgram(const std::string &name, std::initializer_list<const char *> shaderNames) {
    auto *program =
        dynamic_cast<ShaderProgramOpenGl *>(MemoryManager<ShaderProgram>::getInstance().getResource(name, true));
    for (const char *shaderName : shaderNames) {
        Shader *shader = MemoryManager<Shader>::getInstance().getResource(shaderName, true);
        if (shader == nullptr || (!shader->isLoaded() && !shader->load(false)) || !program->addShader(shader)) {
            return nullptr;
        }
    }
    return program->link() ? program : nullptr;
}

Scene &scene() {
    // Built by this lambda on the first call only; a setup that failed part-way is kept as it is,
    // with ready false, and no later call retries it.
    static Scene instance = [] {
        Scene result;
        LoggerSettings::getInstance().logLevel = LOG_LEVEL_WARNING;
        // Registered before any program is linked, since the shader paths below all start with
        // "_embedded/".
        addEmbeddedResources(EmbeddedResourceManager::getInstance());
        result.window = std::make_unique<GlTestWindow>(320, 180);
        // Without a window there is no GL context, so nothing GL-related is made and runFrames
        // skips with an error.
        if (!result.window->isOpen()) {
            return result;
        }
        // Everything on GL goes while the window's context still exists: the managers
        // that hold the programs and the shadow's framebuffer outlive this scene.
        atBenchmarkRunEnd([] {
            Scene &s = scene();
            s.shadow.reset();
            s.cube.reset();
            s.ground.reset();
            MemoryManager<Fbo>::getInstance().clear();
            MemoryManager<ShaderProgram>::getInstance().clear();
            MemoryManager<Shader>::getInstance().clear();
            s.window.reset();
        });
        // DefaultPlain is not kept in the scene, but setup stops if it cannot be linked, before
        // any mesh or the shadow is made.
        result.lit = linkProgram("Default", {"_embedded/default.vs", "_embedded/default.fs"});
        if (!result.lit || !linkProgram("DefaultPlain", {"_embedded/defaultPlain.vs", "_embedded/defaultPlain.fs"})) {
            return result;
        }
        result.cube = std::make_unique<Mesh>();
        addCube(*result.cube);
        result.ground = std::make_unique<Mesh>();
        // Corners at x and z of -20 and 20, in the order (-20,-20), (20,-20), (-20,20), (20,20),
        // so the strip's two triangles cover a 40 by 40 square at y 0.
        for (float z : {-20.0f, 20.0f}) {
            for (float x : {-20.0f, 20.0f}) {
                result.ground->addVertex(x, 0, z);
                result.ground->addNormal(0, 1, 0);
                result.ground->addTexCoord(0, 0);
            }
        }
        result.ground->setFaceDrawType(MESH_TRIANGLE_STRIP);
        result.shadow = std::make_unique<Shadow>();
        // Unit 10 is the unit the program's "shadow10" sampler is pointed at below.
        result.shadow->setTextureUnit(10);
        // Generation and the shadow's init run only once the context and both programs exist; any
        // failure leaves ready false.
        if (!result.cube->generate() || !result.ground->generate() || !result.shadow->init()) {
            return result;
        }
        Shadow::setActive(result.shadow.get());

        LightManager &lights = LightManager::getInstance();
        Light &spot = lights.getLight(0);
        spot.setType(LIGHT_TYPE_SPOT);
        // The direction is the negated position, so the light aims from (-6, 12, 6) at the origin.
        spot.setPosition(-6, 12, 6);
        spot.setDirection(6, -12, -6);
        spot.setGenerateShadowMap(true);
        lights.setActiveLightCount(1);
        result.lit->bind();
        // A sampler uniform is program state in GL, so setting it once here holds for every later
        // bind of the program.
        glUniform1i(glGetUniformLocation(result.lit->getId(), "shadow10"), 10);
        result.lit->unbind();
        result.ready = true;
        return result;
    }();
    return instance;
}

// The ground and 50 boxes in a 10 x 5 grid.
void drawBoxes(Scene &s) {
    TransformationMatrixGlm &matrix = TransformationMatrixGlm::getInstance();
    s.ground->drawAll();
    for (int row = 0; row < 5; row++) {
        for (int column = 0; column < 10; column++) {
            matrix.push();
            // Columns give x from -7.2 to 7.2 and rows give z from -3.2 to 3.2, 1.6 apart; even
            // rows sit at y 0.5, resting the unit cubes on the ground, and odd rows at y 1.0, half
            // a unit above it.
            matrix.translate(column * 1.6 - 7.2, 0.5 + (row % 2) * 0.5, row * 1.6 - 3.2);
            s.cube->drawAll();
            matrix.pop();
        }
    }
}

void runFrames(benchmark::State &state, bool shadows) {
    Scene &s = scene();
    if (!s.ready) {
        state.SkipWithError("no GL window, or the scene could not be set up");
        return;
    }
    TransformationMatrixGlm &matrix = TransformationMatrixGlm::getInstance();
    // An eye above and in front of the grid, further back than the light.
    CameraView eye = CameraView::defaultView();
    eye.position = Vector3(0, 8, 14);
    const Light &spot = LightManager::getInstance().getLight(0);
    for (auto _ : state) {
        if (shadows) {
            // The light's camera is recomputed every frame, so a frame with shadows also pays for
            // that and for a second pass over every mesh.
            s.shadow->setCameraFromLight(spot);
            s.shadow->captureStart();
            drawBoxes(s);
            s.shadow->captureEnd();
        }
        s.lit->bind();
        glUniform1i(glGetUniformLocation(s.lit->getId(), "drawShadows"), shadows ? 1 : 0);
        // Set after the capture, so the main pass draws from the eye and not from the light's
        // camera.
        matrix.perspective3d(eye);
        if (shadows) {
            s.shadow->bindDepthTexture();
        }
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        drawBoxes(s);
        if (shadows) {
            s.shadow->unbindDepthTexture();
        }
        s.lit->unbind();
        // Waits for the GPU, so with real time each iteration measures the whole frame and not
        // just the queued commands.
        glFinish();
    }
    // kIsRate divides the iteration count by the elapsed time: 500 frames in 2 seconds report 250.
    state.counters["frames_per_second"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                             benchmark::Counter::kIsRate);
}

void BM_FiftyBoxesWithoutShadows(benchmark::State &state) { runFrames(state, false); }
void BM_FiftyBoxesWithShadowSpotLight(benchmark::State &state) { runFrames(state, true); }

// Milliseconds per frame, measured in wall time.
BENCHMARK(BM_FiftyBoxesWithoutShadows)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FiftyBoxesWithShadowSpotLight)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
