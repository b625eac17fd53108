// The editor's raw video export against the same demo rendered on its own, in one run:
// blocks of exported frames (the recorder at 60 frames per second of demo time, raw
// RGB24 into a scratch file) alternate with blocks of frames the player renders with no
// frame limit. Both draw the same demo from the same demo time on, and every frame of
// both ends with the main window's swap; the recording timeline notes the moment each
// swap ended, and a block's frame period runs from its first frame's swap to its last
// one's, which leaves out what a capture does once before its first frame (opening the
// file, feeding the spectrum). Two demos: a light one on a small canvas, and the example
// of examples/ as it is. The counters give both frame rates and the export's share of
// the render-only rate, the median over the pairs of blocks.
#include "EnginePlayer.h"
#include "audio/RecordingTimeline.h"
#include "editor/Recorder.h"
#include "graphics/FboOpenGl.h"
#include "io/MemoryManager.h"
#include "support/BenchmarkPlayer.h"
#include "support/BuildPaths.h"
#include "support/TestSupport.h"
#include "support/TinyProject.h"

#include <benchmark/benchmark.h>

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

// The swaps of the player's main window, read from the recording timeline it writes.
class Swaps {
public:
    explicit Swaps(const std::string &path) : timeline(RecordingTimeline::getInstance()) {
        timeline.open(path, false);
        lines.open(path);
    }
    ~Swaps() { timeline.close(); }
    Swaps(const Swaps &) = delete;
    Swaps &operator=(const Swaps &) = delete;

    // Milliseconds per frame from the first to the last swap since the last call;
    // negative when fewer than two frames were swapped.
    double period() {
        std::vector<int64_t> ends;
        std::string line;
        while (std::getline(lines, line)) {
            std::istringstream words(line);
            std::string word;
            int64_t number = 0;
            int64_t start = 0;
            int64_t end = 0;
            if (words >> word && word == "frame" && words >> number >> start >> end) {
                ends.push_back(end);
            }
        }
        // The timeline grows on: read on from here next time.
        lines.clear();
        if (ends.size() < 2) {
            return -1.0;
        }
        return static_cast<double>(ends.back() - ends.front()) / 1000.0 / static_cast<double>(ends.size() - 1);
    }

private:
    RecordingTimeline &timeline;
    std::ifstream lines;
};

double median(std::vector<double> values) {
    if (values.empty()) {
        return 0.0;
    }
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

// The light demo, or a copy of examples/.
std::string prepareProject(bool example, ScratchDirectory &directory) {
    if (example) {
        std::filesystem::copy(std::string(engineSourceDir) + "/examples", directory.path(),
                              std::filesystem::copy_options::recursive);
    } else {
        TinyProject project;
        project.length = 1000.0;
        project.demo = LIGHT_DEMO;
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
    Swaps swaps(prepared[example] + "/presented.txt");

    std::vector<double> renderPeriods;
    std::vector<double> exportPeriods;
    std::vector<double> shares;
    const double start = 1.0;
    for (auto _ : state) {
        // Render-only: the player's frames with the clock running from the same time.
        player.getTimer().setTime(start);
        swaps.period();
        for (int frame = 0; frame < frames; frame++) {
            player.processFrame();
        }
        const double render = swaps.period();

        Recorder recorder;
        recorder.setEncodeOutput(false);
        recorder.setFps(EXPORT_FPS);
        recorder.setStartTime(start);
        recorder.setEndTime(start + frames / EXPORT_FPS);
        swaps.period();
        const bool captured = recorder.capture(*output);
        const double exported = swaps.period();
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
