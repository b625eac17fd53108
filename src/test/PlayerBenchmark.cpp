// The player measured against a minimal SDL + OpenGL program (support/
// MinimalGlRenderer) in one run:
// - frame overhead: frames per second of an empty demo on a small canvas without a
//   frame-rate limit, beside the reference's clear-framebuffer, draw-quad, swap frame;
//   the engine's main output filtered linearly like the reference's, and with the
//   default filter, whose mip levels are built only for a window smaller than the
//   canvas;
// - start-up: time from process start to the first frame on the screen, the engine and
//   the reference program (engine_reference_gl, bare and with the engine's steps)
//   started in turn; the engine's shares of both and its own preload and load times are
//   reported as counters.
#include "EnginePlayer.h"
#include "Settings.h"
#include "audio/RecordingTimeline.h"
#include "graphics/Fbo.h"
#include "graphics/FboOpenGl.h"
#include "graphics/Texture.h"
#include "support/BenchmarkPlayer.h"
#include "support/BenchmarkSession.h"
#include "support/BuildPaths.h"
#include "support/MinimalGlRenderer.h"
#include "support/TestSupport.h"
#include "support/TinyProject.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

constexpr int CANVAS_WIDTH = 320;
constexpr int CANVAS_HEIGHT = 180;

TinyProject emptyDemo(double length) {
    TinyProject project;
    project.length = length;
    project.settings = {{"targetFps", 0}, {"graphics", {{"canvasWidth", CANVAS_WIDTH}, {"canvasHeight", CANVAS_HEIGHT}}}};
    return project;
}

// The player of this process on an empty demo.
bool startEmptyDemo() {
    static ScratchDirectory project;
    static bool written = (writeTinyProject(project.path(), emptyDemo(-1.0)), true);
    return written && playBenchmarkProject(project.path(), CANVAS_WIDTH, CANVAS_HEIGHT);
}

// The main output's colour texture filter: the reference draws a linear texture; the
// engine's default (MIPMAP) has mip levels, which a window of the canvas's size never
// needs built.
void setOutputFilter(int32_t filter) {
    Fbo *fbo = MemoryManager<Fbo>::getInstance().getResource("mainOutputFbo", false);
    Texture *texture = fbo ? fbo->getColorTexture() : nullptr;
    if (texture) {
        texture->bind(0);
        texture->setFilter(filter);
        texture->applyFilterProperties();
        texture->unbind(0);
    }
}

// Opened once for the run and closed at its end, before the player (registered before
// it) exits.
MinimalGlRenderer *openForTheRun(MinimalGlRenderer &renderer) {
    if (!renderer.open(CANVAS_WIDTH, CANVAS_HEIGHT)) {
        return nullptr;
    }
    atBenchmarkRunEnd([&renderer] { renderer.close(); });
    return &renderer;
}

MinimalGlRenderer *openReference() {
    static MinimalGlRenderer renderer;
    static MinimalGlRenderer *opened = openForTheRun(renderer);
    return opened;
}

// The bare program taking the steps every engine frame is bound to take: the wait for
// GL before the swap, the window cleared before the main pass, depth buffers cleared
// with colour and the output quad drawn with depth test and blending. Beside it the
// engine's share shows its own overhead apart from what those steps cost.
MinimalGlRenderer *openReferenceWithEngineSteps() {
    static MinimalGlRenderer renderer(MinimalGlRenderer::Steps::ofEngine());
    static MinimalGlRenderer *opened = openForTheRun(renderer);
    return opened;
}

// Frames per second of the loops, measured in alternating blocks of frames: the load
// of this shared machine drifts, and alternating lets every loop see the same drift.
// Each block is timed until its last frame is rendered, so that no loop is billed for
// work another left queued on the shared rasterizer threads; within a block each loop
// overlaps its frames as far as it does on its own.
constexpr int FRAMES_PER_BLOCK = 25;

template <typename Frame>
double secondsForBlock(Frame frame) {
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < FRAMES_PER_BLOCK; i++) {
        frame();
    }
    glFinish();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> values) {
    if (values.empty()) {
        return 0.0;
    }
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

void BM_FrameOverhead(benchmark::State &state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    bool started = startEmptyDemo();
    MinimalGlRenderer *reference = openReference();
    const auto filter = static_cast<int32_t>(state.range(0));
    MinimalGlRenderer *stepsReference = openReferenceWithEngineSteps();
    if (!started || !reference || !stepsReference) {
        state.SkipWithError("the player or the references could not start");
        return;
    }
    setOutputFilter(filter);
    EnginePlayer &player = EnginePlayer::getInstance();
    double referenceSeconds = 0.0;
    double stepsSeconds = 0.0;
    double engineSeconds = 0.0;
    // Each block's own shares as well: their medians stay put when the machine's load
    // jumps during a few blocks, which moves the totals.
    std::vector<double> shares;
    std::vector<double> stepsShares;
    for (auto _ : state) {
        double referenceBlock = secondsForBlock([reference] { reference->frame(); });
        double stepsBlock = secondsForBlock([stepsReference] { stepsReference->frame(); });
        double engineBlock = secondsForBlock([&player] { player.processFrame(); });
        referenceSeconds += referenceBlock;
        stepsSeconds += stepsBlock;
        engineSeconds += engineBlock;
        shares.push_back(referenceBlock / engineBlock);
        stepsShares.push_back(stepsBlock / engineBlock);
    }
    double frames = static_cast<double>(state.iterations()) * FRAMES_PER_BLOCK;
    state.counters["reference_fps"] = frames / referenceSeconds;
    state.counters["reference_steps_fps"] = frames / stepsSeconds;
    state.counters["engine_fps"] = frames / engineSeconds;
    state.counters["engine_share"] = median(shares);
    state.counters["engine_share_of_steps"] = median(stepsShares);
}
BENCHMARK(BM_FrameOverhead)
    ->ArgName("outputFilter")
    ->Arg(TEXTURE_FILTER_LINEAR)
    ->Arg(TEXTURE_FILTER_MIPMAP)
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(3.0)
    ->UseRealTime();

// Seconds from spawning the program until `marker` appears in what it writes: on its
// standard output, or, when `timeline` names a FIFO, in the recording timeline the
// program writes there (the engine names each frame it presented, after its swap).
// Negative when the marker never appears. The standard output is collected into `output`
// to its end, and the program has ended on return.
double secondsUntilMarker(const std::vector<std::string> &arguments, const std::string &timeline,
                          const std::string &marker, std::string &output) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        return -1.0;
    }
    // Opened for reading and writing, the FIFO never blocks this open nor the program's,
    // and reports no end of its own: the standard output's end is the program's.
    const int timelineFd = timeline.empty() ? -1 : open(timeline.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (!timeline.empty() && timelineFd < 0) {
        close(pipeFds[0]);
        close(pipeFds[1]);
        return -1.0;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    std::vector<char *> argv;
    for (const std::string &argument : arguments) {
        argv.push_back(const_cast<char *>(argument.c_str()));
    }
    argv.push_back(nullptr);
    std::vector<std::string> environment;
    for (char **variable = environ; *variable; variable++) {
        environment.emplace_back(*variable);
    }
    if (!timeline.empty()) {
        environment.push_back(std::string(RecordingTimeline::ENVIRONMENT_VARIABLE) + "=" + timeline);
    }
    std::vector<char *> envp;
    for (std::string &variable : environment) {
        envp.push_back(variable.data());
    }
    envp.push_back(nullptr);

    auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    if (spawned != 0) {
        close(pipeFds[0]);
        if (timelineFd >= 0) {
            close(timelineFd);
        }
        return -1.0;
    }
    double seconds = -1.0;
    std::string timelineText;
    std::string &watched = timeline.empty() ? output : timelineText;
    char buffer[4096];
    bool outputOpen = true;
    while (outputOpen) {
        pollfd fds[2] = {{pipeFds[0], POLLIN, 0}, {timelineFd, POLLIN, 0}};
        if (poll(fds, timelineFd >= 0 ? 2 : 1, -1) < 0) {
            break;
        }
        for (int i = 0; i < 2; i++) {
            if (!(fds[i].revents & (POLLIN | POLLHUP))) {
                continue;
            }
            ssize_t count = read(fds[i].fd, buffer, sizeof(buffer));
            if (count > 0) {
                (i == 0 ? output : timelineText).append(buffer, static_cast<size_t>(count));
            } else if (i == 0 && count == 0) {
                outputOpen = false;
            }
        }
        if (seconds < 0.0 && watched.find(marker) != std::string::npos) {
            seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
    }
    close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (timelineFd >= 0) {
        close(timelineFd);
    }
    return seconds;
}

// The number after `prefix` in the log, or -1.
double loggedMilliseconds(const std::string &log, const std::string &prefix) {
    size_t at = log.find(prefix);
    return at == std::string::npos ? -1.0 : std::atof(log.c_str() + at + prefix.size());
}

// Start-up, the engine and the reference program started in turn, so that all see the
// same load of this shared machine; each iteration is one engine start. The reference
// runs twice: bare, and taking the steps of an engine frame (among them the first mip
// rebuild of the output texture, whose first run compiles GL's own drawing code). Every
// side is timed to its first frame on the screen: the reference says so after its swap,
// the engine's recording timeline names its first frame after the swap (drawing the
// frame's number into a corner of the window as it does, a few small clears). The order
// of the three turns round from one iteration to the next, so that none always runs
// first or after the same one. The engine's shares are the medians of its time over
// each reference's in each round.
void BM_Startup(benchmark::State &state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ScratchDirectory directory;
    // A demo a millisecond long started a second in ends by itself soon after its first
    // frame, with "Demo finished."; only its way to the first frame is timed.
    writeTinyProject(directory.path(), emptyDemo(0.001));
    writeTextFile("settings.json", R"({"logger": {"showMessageBox": false}})");
    const std::string timeline = directory.path() + "/timeline.fifo";
    if (mkfifo(timeline.c_str(), 0600) != 0) {
        state.SkipWithError("no FIFO for the engine's recording timeline");
        return;
    }
    const std::vector<std::string> engine = {engineBinary,           "--log-file=",
                                             "--log-level=1",         "--fullscreen=false",
                                             "--vertical-sync=false", "--resolution=320x180",
                                             "--show-menu=false",     "--start-position=1",
                                             "--project-path=" + directory.path()};
    std::vector<double> referenceSeconds;
    std::vector<double> stepsSeconds;
    std::vector<double> engineSeconds;
    std::vector<double> shares;
    std::vector<double> stepsShares;
    double preload = 0.0;
    double load = 0.0;
    int round = 0;
    for (auto _ : state) {
        double reference = -1.0;
        double steps = -1.0;
        double seconds = -1.0;
        std::string log;
        const std::function<void()> sides[] = {
            [&] {
                std::string output;
                reference = secondsUntilMarker({engineReferenceBinary}, "", "First frame drawn", output);
            },
            [&] {
                std::string output;
                steps = secondsUntilMarker({engineReferenceBinary, "--engine-steps"}, "", "First frame drawn", output);
            },
            [&] { seconds = secondsUntilMarker(engine, timeline, "frame 0 ", log); },
        };
        for (int side = 0; side < 3; side++) {
            sides[(round + side) % 3]();
        }
        round++;
        if (reference < 0.0 || steps < 0.0 || seconds < 0.0) {
            state.SkipWithError(seconds < 0.0 ? "the engine showed no frame" : "the reference program drew no frame");
            return;
        }
        state.SetIterationTime(seconds);
        referenceSeconds.push_back(reference);
        stepsSeconds.push_back(steps);
        engineSeconds.push_back(seconds);
        shares.push_back(seconds / reference);
        stepsShares.push_back(seconds / steps);
        preload += loggedMilliseconds(log, "Preloading time ");
        load += loggedMilliseconds(log, "Loading time ");
    }
    state.counters["reference_ms"] = 1000.0 * median(referenceSeconds);
    state.counters["reference_steps_ms"] = 1000.0 * median(stepsSeconds);
    state.counters["engine_ms"] = 1000.0 * median(engineSeconds);
    state.counters["engine_share"] = median(shares);
    state.counters["engine_share_of_steps"] = median(stepsShares);
    state.counters["preload_ms"] = benchmark::Counter(preload, benchmark::Counter::kAvgIterations);
    state.counters["load_ms"] = benchmark::Counter(load, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_Startup)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

}  // namespace
