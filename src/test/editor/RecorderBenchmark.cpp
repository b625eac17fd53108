// The editor's raw video export against the same demo rendered on its own, in one run:
// blocks of exported frames (the recorder at 60 frames per second of demo time, raw
// RGB24 into a scratch file) alternate with blocks of frames the player renders with no
// frame limit. Both draw the same demo from the same demo time on; the demo records the
// wall-clock time of each frame it draws (one entry per demo time, so a shadow pass does
// not count twice), and a block's frame period runs from its first frame to its last,
// which leaves out what a capture does once before its first frame (opening the file,
// feeding the spectrum). Two demos: a light one on a small canvas, and the example of
// examples/ as it is. The counters give both frame rates and the export's share of the
// render-only rate, the median over the pairs of blocks.
#include "EnginePlayer.h"
#include "editor/Recorder.h"
#include "graphics/FboOpenGl.h"
#include "io/MemoryManager.h"
#include "script/ScriptEngineDuktape.h"
#include "support/BenchmarkPlayer.h"
#include "support/TestSupport.h"
#include "support/TinyProject.h"

#include <benchmark/benchmark.h>

#include <duktape.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr double EXPORT_FPS = 60.0;

// Appended to the demo's script: the wall-clock time of every drawn demo time, taken
// where every pass of the demo starts.
const char *const FRAME_CLOCK = R"(
var frameTimes = [];
var lastFrameSceneTime = -1;
(function() {
    var run = Effect.run;
    Effect.run = function() {
        var sceneTime = getSceneTimeFromStart();
        if (sceneTime !== lastFrameSceneTime) {
            lastFrameSceneTime = sceneTime;
            frameTimes.push(Date.now());
        }
        return run.apply(this, arguments);
    };
})();
)";

const char *const LIGHT_DEMO = R"(
Demo.prototype.init = function() {};
Demo.prototype.postInit = function() {};
Demo.prototype.run = function() {
    var t = getSceneTimeFromStart();
    gl.clearColor(0.5 + 0.5 * Math.sin(t), 0.5 + 0.5 * Math.cos(t), 0.25, 1);
    gl.clear(gl.COLOR_BUFFER_BIT);
};
Demo.prototype.deinit = function() {};
)";

std::string evaluate(const std::string &code) {
    duk_context *ctx = static_cast<ScriptEngineDuktape *>(ScriptEngineDuktape::getInstance())->getContext();
    std::string result;
    if (duk_peval_string(ctx, code.c_str()) == 0) {
        result = duk_safe_to_string(ctx, -1);
    }
    duk_pop(ctx);
    return result;
}

// Milliseconds per frame of the frames the demo drew since the last call; negative
// when fewer than two were drawn.
double framePeriod() {
    std::stringstream times(evaluate("var t = frameTimes.join(' '); frameTimes = []; t"));
    std::vector<double> values;
    double value;
    while (times >> value) {
        values.push_back(value);
    }
    if (values.size() < 2) {
        return -1.0;
    }
    return (values.back() - values.front()) / static_cast<double>(values.size() - 1);
}

double median(std::vector<double> values) {
    if (values.empty()) {
        return 0.0;
    }
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

// The light demo, or a copy of examples/, each with the frame clock after its script.
std::string prepareProject(bool example, ScratchDirectory &directory) {
    if (example) {
        std::filesystem::copy(std::string(ENGINE_SOURCE_DIR) + "/examples", directory.path(),
                              std::filesystem::copy_options::recursive);
        std::ofstream(directory.path() + "/Demo.js", std::ios::app) << FRAME_CLOCK;
    } else {
        TinyProject project;
        project.length = 1000.0;
        project.demo = std::string(LIGHT_DEMO) + FRAME_CLOCK;
        project.settings = {{"graphics", {{"canvasWidth", 320}, {"canvasHeight", 180}}}};
        writeTinyProject(directory.path(), project);
    }
    return directory.path();
}

void BM_ExportAgainstRenderOnly(benchmark::State &state) {
    const bool example = state.range(0) == 1;
    const bool brief = getenv("ENGINE_BENCHMARK_BRIEF") != nullptr;
    const int frames = example ? (brief ? 4 : 16) : (brief ? 10 : 400);
    static ScratchDirectory lightProject;
    static ScratchDirectory exampleProject;
    ScratchDirectory &directory = example ? exampleProject : lightProject;
    static std::string prepared[2];
    if (prepared[example].empty()) {
        prepared[example] = prepareProject(example, directory);
    }
    const int width = example ? 640 : 320;
    const int height = example ? 360 : 180;
    // Export is a tool of the editor: the player runs in tool mode, which also keeps the
    // spectrum's history that the export draws from.
    if (!playBenchmarkProject(prepared[example], width, height, true)) {
        state.SkipWithError("the player could not start");
        return;
    }
    EnginePlayer &player = EnginePlayer::getInstance();
    Fbo *output = MemoryManager<Fbo>::getInstance().getResource("mainOutputFbo", false);
    if (!output) {
        state.SkipWithError("no main output");
        return;
    }
    // The export writes into the working directory: a scratch one, emptied after each block.
    ScratchDirectory exportDirectory;
    char previousDirectory[4096];
    if (!getcwd(previousDirectory, sizeof(previousDirectory)) || chdir(exportDirectory.path().c_str()) != 0) {
        state.SkipWithError("no scratch directory for the export");
        return;
    }
    player.getFps().setTargetFps(0.0);

    std::vector<double> renderPeriods;
    std::vector<double> exportPeriods;
    std::vector<double> shares;
    const double start = 1.0;
    for (auto _ : state) {
        // Render-only: the player's frames with the clock running from the same time.
        player.getTimer().setTime(start);
        framePeriod();
        for (int frame = 0; frame < frames; frame++) {
            player.processFrame();
        }
        const double render = framePeriod();

        Recorder recorder;
        recorder.setEncodeOutput(false);
        recorder.setFps(EXPORT_FPS);
        recorder.setStartTime(start);
        recorder.setEndTime(start + frames / EXPORT_FPS);
        framePeriod();
        const bool captured = recorder.capture(*output);
        const double exported = framePeriod();
        for (const auto &entry : std::filesystem::directory_iterator(exportDirectory.path())) {
            std::filesystem::remove_all(entry.path());
        }
        if (!captured || render <= 0.0 || exported <= 0.0) {
            state.SkipWithError("a block drew no frames, or the export failed");
            break;
        }
        renderPeriods.push_back(render);
        exportPeriods.push_back(exported);
        shares.push_back(render / exported);
    }
    if (chdir(previousDirectory) != 0) {
        state.SkipWithError("could not return to the working directory");
    }
    state.counters["render_only_fps"] = 1000.0 / median(renderPeriods);
    state.counters["export_fps"] = 1000.0 / median(exportPeriods);
    state.counters["export_share"] = median(shares);
}
BENCHMARK(BM_ExportAgainstRenderOnly)
    ->ArgName("example")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(7)
    ->Unit(benchmark::kSecond);

}  // namespace
