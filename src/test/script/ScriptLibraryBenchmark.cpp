// Frames of a scene of 1,000 image definitions with animated positions, drawn by the
// script library's player, beside the same 1,000 quads moved and drawn by a plain script
// loop through the global texture functions: the difference is the library's overhead
// (keyframes, sync and shader checks, the wrappers, the per-definition error check).
#include "../support/GlTestFixture.h"

#include "Logger.h"
#include "Settings.h"
#include "graphics/ImageStb.h"
#include "graphics/ShaderOpenGl.h"
#include "graphics/ShaderProgramOpenGl.h"
#include "io/EmbeddedResourceManager.h"
#include "script/ScriptEngineDuktape.h"

#include <benchmark/benchmark.h>

#include <epoxy/gl.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr int IMAGES = 1000;

const char *const LIBRARY_FILES[] = {
    "polyfill.js", "Core.js",   "Settings.js", "Utils.js", "Graphics.js", "Image.js",  "Video.js",
    "Text.js",     "Fbo.js",    "Model.js",    "Mesh.js",  "CatmullRomSpline.js",     "Light.js",
    "Camera.js",   "Effect.js", "Shader.js",   "Sync.js",  "Scene.js",    "Audio.js",  "Loader.js",
    "Player.js",   "Socket.js",
};

// Both sides move every quad along the same path: from the left to the right of the
// canvas over a second, each a little ahead of the one before, and held at the right
// edge once there as the position keyframes hold their last value. Where the quads lie
// matters to the rasterizer, so the two sides draw the same frames (checked before timing).
const char *const SCENES = R"js(
var IMAGE = "_embedded/defaultWhite.png";
function pathX(i, t) {
    var p = t % 1 + i * 0.001;
    return 100 + (p < 1 ? p : 1) * 1700;
}
var plainQuads = [];
for (var i = 0; i < 1000; i++) {
    plainQuads.push(imageLoadImage(IMAGE));
}
function drawPlain(t) {
    for (var i = 0; i < plainQuads.length; i++) {
        var ptr = plainQuads[i].ptr;
        setTexturePerspective3d(ptr, 0);
        setTextureScale(ptr, 0.05, 0.05, 1);
        setTexturePosition(ptr, pathX(i, t), 200 + (i % 20) * 35, 0);
        setTextureColor(ptr, 255, 255, 255, 255);
        drawTexture(ptr);
    }
}
var loader = new Loader();
// No player runs here, so there is no loading bar to count resources for and to draw.
loader.addNotifyResource = function() { return false; };
loader.notifyResourceLoaded = function() { return false; };
loader.setScene("bench", {"useFbo": false});
var definitions = [];
for (var i = 0; i < 1000; i++) {
    definitions.push({"start": 0, "image": IMAGE, "scale": [{"uniform2d": 0.05}],
        "position": [{"x": 100, "y": 200 + (i % 20) * 35, "start": -i * 0.001, "duration": 0},
                     {"x": 1800, "start": -i * 0.001, "duration": 1}]});
}
loader.addAnimation(definitions);
loader.processAnimation();
var player = new Player();
var scene = loader.scenes["bench"];
function drawLibrary(t) { player.drawSceneAnimation(scene, t % 1); }
)js";

// The player draws quads through its "Default" program; without one bound every draw of
// both sides fails with a GL error that only the library checks and logs, per quad.
bool bindDefaultProgram() {
    ShaderProgram *program = MemoryManager<ShaderProgram>::getInstance().getResource("Default", true);
    if (!program) {
        return false;
    }
    for (const char *name : {"_embedded/default.vs", "_embedded/default.fs"}) {
        Shader *shader = MemoryManager<Shader>::getInstance().getResource(name, true);
        if (!shader) {
            return false;
        }
        if (!shader->isLoaded()) {
            shader->load(false);
        }
        program->addShader(shader);
    }
    if (!program->link()) {
        return false;
    }
    ShaderProgram::useCurrentBind();
    return true;
}

// Each benchmark has its own GL context: the program, its shaders and the image's texture
// go with it, or the next run draws with names its context does not know.
void releaseGlResources() {
    MemoryManager<Image>::getInstance().removeResource("_embedded/defaultWhite.png");
    MemoryManager<ShaderProgram>::getInstance().removeResource("Default");
    for (const char *name : {"_embedded/default.vs", "_embedded/default.fs"}) {
        MemoryManager<Shader>::getInstance().removeResource(name);
    }
}

// A window and a heap with the library and both scenes; false with the reason when the
// build cannot draw them.
bool prepareHeap(GlTestWindow &window, duk_context *&ctx, std::string &error) {
    LoggerSettings::getInstance().logLevel = LOG_LEVEL_ERROR;
    ScriptEngine *engine = ScriptEngineDuktape::getInstance();
    if (!window.isOpen() || !engine->init()) {
        error = "no GL window or script heap";
        return false;
    }
    ctx = static_cast<ScriptEngineDuktape *>(engine)->getContext();
    duk_get_global_string(ctx, "drawTexture");
    bool hasQuads = duk_is_function(ctx, -1);
    duk_pop(ctx);
    if (!hasQuads) {
        error = "skipped: needs drawTexture";
        return false;
    }
    EmbeddedResourceManager &resources = EmbeddedResourceManager::getInstance();
    if (!resources.getResource("_embedded/polyfill.js", false)) {
        addEmbeddedResources(resources);
    }
    if (!bindDefaultProgram()) {
        error = "default program failed";
        return false;
    }
    for (const char *name : LIBRARY_FILES) {
        const EmbeddedResource *file = resources.getResource(std::string("_embedded/") + name, false);
        if (!file || !engine->evalString(reinterpret_cast<const char *>(file->getData()))) {
            error = std::string("library file failed: ") + name;
            return false;
        }
    }
    if (!engine->evalString(SCENES)) {
        error = "scenes failed";
        return false;
    }
    return true;
}

// One frame of `function` at time `t`, finished on the GPU; false with the script's error.
bool drawFrame(duk_context *ctx, const char *function, double t, std::string &error) {
    duk_get_global_string(ctx, function);
    duk_push_number(ctx, t);
    const bool drawn = duk_pcall(ctx, 1) == 0;
    if (!drawn) {
        error = duk_safe_to_string(ctx, -1);
    }
    duk_pop(ctx);
    glFinish();
    return drawn;
}

// The canvas as drawn by `function` at time `t`, from a cleared screen.
std::vector<uint8_t> frameAt(duk_context *ctx, const char *function, double t, std::string &error) {
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    std::vector<uint8_t> pixels(static_cast<size_t>(viewport[2]) * viewport[3] * 4);
    if (drawFrame(ctx, function, t, error)) {
        glReadPixels(viewport[0], viewport[1], viewport[2], viewport[3], GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    }
    return pixels;
}

// Both sides must draw the same picture for their times to compare: the same quads at the
// same places (a few pixels may differ in rounding at quad edges).
bool drawSameFrames(duk_context *ctx, std::string &error) {
    for (double t : {0.0, 0.25, 0.7}) {
        const std::vector<uint8_t> plain = frameAt(ctx, "drawPlain", t, error);
        const std::vector<uint8_t> library = frameAt(ctx, "drawLibrary", t, error);
        if (!error.empty()) {
            return false;
        }
        size_t lit = 0;
        size_t differing = 0;
        for (size_t i = 0; i < plain.size(); i += 4) {
            lit += plain[i] > 128 ? 1 : 0;
            differing += (plain[i] > 128) != (library[i] > 128) ? 1 : 0;
        }
        if (lit == 0 || differing * 100 > lit) {
            error = "the two sides draw different frames at t=" + std::to_string(t) + ": " +
                    std::to_string(differing) + " of " + std::to_string(lit) + " lit pixels differ";
            return false;
        }
    }
    return true;
}

void drawFrames(benchmark::State &state, const char *function) {
    GlTestWindow window(1920, 1080, 320, 180);
    duk_context *ctx = nullptr;
    std::string error;
    if (!prepareHeap(window, ctx, error)) {
        state.SkipWithError(error.c_str());
        releaseGlResources();
        ScriptEngineDuktape::getInstance()->exit();
        return;
    }
    // The first frame pays for the GL driver's first draws; it is not counted. A side whose
    // draws fail would be measured doing something else than drawing.
    double t = 0.0;
    if (!drawSameFrames(ctx, error) || !drawFrame(ctx, function, t, error) || glGetError() != GL_NO_ERROR) {
        state.SkipWithError(error.empty() ? "the first frame left a GL error" : error.c_str());
    }
    for (auto _ : state) {
        t += 1.0 / 60.0;
        if (!drawFrame(ctx, function, t, error)) {
            state.SkipWithError(error.c_str());
            break;
        }
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["quads"] = IMAGES;
    releaseGlResources();
    ScriptEngineDuktape::getInstance()->exit();
}

void BM_LibrarySceneOf1000Images(benchmark::State &state) { drawFrames(state, "drawLibrary"); }

void BM_PlainLoopOf1000Quads(benchmark::State &state) { drawFrames(state, "drawPlain"); }

BENCHMARK(BM_LibrarySceneOf1000Images)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainLoopOf1000Quads)->Unit(benchmark::kMillisecond);

}  // namespace
