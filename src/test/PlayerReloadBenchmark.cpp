// Hot reload as a demo maker sees it: the engine program runs a demo in tool mode with
// the default poll pause and grace period, and "Demo.js" is saved again and again in
// the four ways editors save: renamed over with the same size, renamed over with another
// size, deleted and renamed in, and rewritten in place (same size). Each save's latency
// runs from the moment the save is done (the rename or the last write) to the end of
// the swap that shows the new version: the demo pass that draws it logs "shown <version>
// <demo time>", and the engine's recording timeline gives each presented frame's demo
// time and the moment its swap ended; the frame of that demo time is the one that showed
// the version (the first of them whose swap ended after the save, should the clock
// stand still over several). Saves fall at every phase of the poll: after each one shows,
// the next waits a spread of delays. The counters give, per kind, the median, 95th
// percentile and largest latency and the saves never shown, beside the goal: poll
// pause + grace period + two frames, with the frame time (swap to swap) the engine
// showed in the same run.
#include "Settings.h"
#include "audio/RecordingTimeline.h"
#include "support/BuildPaths.h"
#include "support/TestSupport.h"
#include "support/TinyProject.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <sstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;

// A line of the engine's output and when it arrived.
struct Line {
    std::string text;
    Clock::time_point at;
};

// The engine program with its standard output read line by line on a thread.
class EngineProcess {
public:
    explicit EngineProcess(const std::vector<std::string> &arguments) {
        int pipeFds[2];
        if (pipe2(pipeFds, O_CLOEXEC) != 0) {
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
        std::vector<char *> argv;
        for (const std::string &argument : arguments) {
            argv.push_back(const_cast<char *>(argument.c_str()));
        }
        argv.push_back(nullptr);
        int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(pipeFds[1]);
        if (spawned != 0) {
            pid = -1;
            close(pipeFds[0]);
            return;
        }
        reader = std::thread([this, fd = pipeFds[0]] { readLines(fd); });
    }

    ~EngineProcess() {
        if (pid > 0 && !waitForExit(std::chrono::seconds(10))) {
            kill(pid, SIGKILL);
            waitForExit(std::chrono::seconds(10));
        }
        if (reader.joinable()) {
            reader.join();
        }
    }

    bool isRunning() const { return pid > 0; }

    // The first line starting with `prefix` that arrives before `deadline`, taking it and
    // every line before it off the queue.
    bool waitForLine(const std::string &prefix, Clock::time_point deadline, Line &found) {
        std::unique_lock<std::mutex> lock(mutex);
        while (true) {
            while (!lines.empty()) {
                Line line = std::move(lines.front());
                lines.pop_front();
                if (line.text.compare(0, prefix.size(), prefix) == 0) {
                    found = std::move(line);
                    return true;
                }
            }
            if (ended || arrived.wait_until(lock, deadline) == std::cv_status::timeout) {
                return false;
            }
        }
    }

private:
    void readLines(int fd) {
        std::string pending;
        char buffer[4096];
        ssize_t count;
        while ((count = read(fd, buffer, sizeof(buffer))) > 0) {
            const Clock::time_point now = Clock::now();
            pending.append(buffer, static_cast<size_t>(count));
            size_t end;
            std::lock_guard<std::mutex> lock(mutex);
            while ((end = pending.find('\n')) != std::string::npos) {
                lines.push_back({pending.substr(0, end), now});
                pending.erase(0, end + 1);
            }
            arrived.notify_all();
        }
        close(fd);
        std::lock_guard<std::mutex> lock(mutex);
        ended = true;
        arrived.notify_all();
    }

    bool waitForExit(std::chrono::seconds limit) {
        const Clock::time_point deadline = Clock::now() + limit;
        int status = 0;
        while (waitpid(pid, &status, WNOHANG) == 0) {
            if (Clock::now() > deadline) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        pid = -1;
        return true;
    }

    pid_t pid = -1;
    std::thread reader;
    std::mutex mutex;
    std::condition_variable arrived;
    std::deque<Line> lines;
    bool ended = false;
};

// Version numbers of fixed width, so that a save keeps the size when it should.
std::string demoScript(int version, const std::string &padding, bool exit) {
    char number[8];
    snprintf(number, sizeof(number), "%04d", version % 10000);
    return std::string("var VERSION = '") +
           number +
           "';\n"
           "Demo.prototype.init = function() { this.shown = false; };\n"
           "Demo.prototype.postInit = function() {};\n"
           "Demo.prototype.run = function() {\n"
           "    if (!this.shown) { this.shown = true; loggerInfo('shown ' + VERSION + ' ' + getSceneTimeFromStart()); }\n" +
           (exit ? "    inputSetUserExit(true);\n" : "") +
           "};\n"
           "Demo.prototype.deinit = function() {};\n" +
           padding;
}

void writeAll(const std::string &path, const std::string &text, int flags) {
    int fd = open(path.c_str(), flags | O_WRONLY | O_CLOEXEC, 0644);
    if (fd >= 0) {
        if (write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
            perror("write");
        }
        close(fd);
    }
}

enum SaveKind { SAME_SIZE, OTHER_SIZE, DELETE_AND_RENAME, IN_PLACE, KIND_COUNT };
const char *const KIND_NAMES[] = {"same_size", "other_size", "delete_and_rename", "in_place"};

// Saves `text` as editors do; returns when the save is complete.
void save(SaveKind kind, const std::string &path, const std::string &text) {
    const std::string saving = path + ".saving";
    switch (kind) {
    case SAME_SIZE:
    case OTHER_SIZE:
        writeAll(saving, text, O_CREAT | O_TRUNC);
        std::rename(saving.c_str(), path.c_str());
        break;
    case DELETE_AND_RENAME:
        writeAll(saving, text, O_CREAT | O_TRUNC);
        std::remove(path.c_str());
        std::rename(saving.c_str(), path.c_str());
        break;
    default:
        writeAll(path, text, O_TRUNC);
        break;
    }
}

double percentile(std::vector<double> values, double share) {
    if (values.empty()) {
        return -1.0;
    }
    std::sort(values.begin(), values.end());
    size_t index = static_cast<size_t>(share * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(index, values.size() - 1)];
}

// The demo time in milliseconds of the pass that logged a "shown" line, as the timeline
// writes a frame's: the clock's whole milliseconds.
int64_t demoMillisecondsOf(const Line &line) {
    const double seconds = std::atof(line.text.c_str() + line.text.rfind(' ') + 1);
    return static_cast<int64_t>(std::floor(seconds * 1000.0 + 1e-6));
}

int64_t wallMicroseconds() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// A frame of the engine's recording timeline: the wall-clock microseconds at which its
// swap ended and the demo time it showed.
struct PresentedFrame {
    int64_t swapEnd;
    int64_t demoMilliseconds;
};

std::vector<PresentedFrame> presentedFrames(const std::string &path) {
    std::vector<PresentedFrame> frames;
    std::ifstream lines(path);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string word;
        long number = 0;
        int64_t start = 0;
        PresentedFrame frame{};
        if (words >> word && word == "frame" && words >> number >> start >> frame.swapEnd >> frame.demoMilliseconds) {
            frames.push_back(frame);
        }
    }
    return frames;
}

// One save that was shown: its kind, when it was done, and the demo time of the pass
// that showed it.
struct ShownSave {
    int kind;
    int64_t savedAt;
    int64_t demoMilliseconds;
};

// The frame that showed a save: of the frames of its pass's demo time, the first whose
// swap ended after the save; null when the timeline has none.
const PresentedFrame *frameShowing(const std::vector<PresentedFrame> &frames, const ShownSave &saved) {
    for (const PresentedFrame &frame : frames) {
        if (frame.demoMilliseconds == saved.demoMilliseconds && frame.swapEnd >= saved.savedAt) {
            return &frame;
        }
    }
    return nullptr;
}

// Runs the engine on the project in `directory` (its "Demo.js" at version 0) and saves
// the demo `savesPerKind` times in each way, then once more with a version that ends the
// program; returns when the engine has ended. The saves shown go to `shown`, the others
// are counted in `lost`. False when the engine did not show its first frame.
bool saveAndWatch(const std::string &directory, int savesPerKind, double poll, std::vector<ShownSave> &shown,
                  std::map<int, int> &lost) {
    const std::string demoPath = directory + "/Demo.js";
    EngineProcess engine({engineBinary, "--log-file=", "--log-level=2", "--fullscreen=false", "--vertical-sync=false",
                          "--resolution=64x36", "--show-menu=false", "--tool=true", "--project-path=" + directory});
    Line line;
    if (!engine.isRunning() || !engine.waitForLine("shown 0000", Clock::now() + std::chrono::seconds(60), line)) {
        return false;
    }
    // A spread of waits over two poll pauses, the same in every run.
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> wait(0, static_cast<int>(2 * poll));
    int version = 0;
    for (int round = 0; round < savesPerKind; round++) {
        // Same size and in place follow a save of the plain length; other size adds to it.
        for (SaveKind kind : {OTHER_SIZE, DELETE_AND_RENAME, SAME_SIZE, IN_PLACE}) {
            version++;
            const std::string padding = kind == OTHER_SIZE ? "// " + std::string(1 + round % 7, '.') + "\n" : "";
            save(kind, demoPath, demoScript(version, padding, false));
            const int64_t savedAt = wallMicroseconds();
            char expected[32];
            snprintf(expected, sizeof(expected), "shown %04d", version % 10000);
            if (engine.waitForLine(expected, Clock::now() + std::chrono::seconds(5), line)) {
                shown.push_back({kind, savedAt, demoMillisecondsOf(line)});
            } else {
                lost[kind]++;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(wait(random)));
        }
    }
    save(IN_PLACE, demoPath, demoScript(version + 1, "", true));
    return true;
}

void BM_HotReloadLatency(benchmark::State &state) {
    const bool brief = getenv("ENGINE_BENCHMARK_BRIEF") != nullptr;
    const int savesPerKind = brief ? 3 : static_cast<int>(state.range(0));
    const GuiSettings defaults;
    const double poll = defaults.fileRefreshThreadSleep;
    const double grace = defaults.fileModifyGracePeriod;

    ScratchDirectory directory;
    TinyProject project;
    project.length = 100000.0;
    project.demo = demoScript(0, "", false);
    writeTinyProject(directory.path(), project);
    writeTextFile("settings.json", R"({"logger": {"showMessageBox": false}})");
    // The frames the engine presented, with their demo times.
    const std::string timelinePath = directory.path() + "/presented.txt";
    setenv(RecordingTimeline::ENVIRONMENT_VARIABLE, timelinePath.c_str(), 1);

    for (auto _ : state) {
        std::vector<ShownSave> shown;
        std::map<int, int> lost;
        if (!saveAndWatch(directory.path(), savesPerKind, poll, shown, lost)) {
            state.SkipWithError("the engine did not show its first frame");
            break;
        }
        // The engine has ended: its timeline is whole.
        const std::vector<PresentedFrame> frames = presentedFrames(timelinePath);
        std::map<int, std::vector<double>> latencies;
        int unmatched = 0;
        for (const ShownSave &saved : shown) {
            const PresentedFrame *frame = frameShowing(frames, saved);
            if (!frame) {
                unmatched++;
                continue;
            }
            latencies[saved.kind].push_back(static_cast<double>(frame->swapEnd - saved.savedAt) / 1000.0);
        }
        if (unmatched > 0) {
            state.SkipWithError("a save's pass logged a demo time that no presented frame showed");
            break;
        }
        std::vector<double> frameMilliseconds;
        for (size_t i = 1; i < frames.size(); i++) {
            frameMilliseconds.push_back(static_cast<double>(frames[i].swapEnd - frames[i - 1].swapEnd) / 1000.0);
        }
        const double frame = percentile(frameMilliseconds, 0.5);
        state.counters["goal_ms"] = poll + grace + 2.0 * frame;
        state.counters["frame_ms"] = frame;
        for (int kind = 0; kind < KIND_COUNT; kind++) {
            const std::string name = KIND_NAMES[kind];
            state.counters[name + "_p50_ms"] = percentile(latencies[kind], 0.5);
            state.counters[name + "_p95_ms"] = percentile(latencies[kind], 0.95);
            state.counters[name + "_max_ms"] = percentile(latencies[kind], 1.0);
            state.counters[name + "_lost"] = lost[kind];
        }
    }
    unsetenv(RecordingTimeline::ENVIRONMENT_VARIABLE);
}
BENCHMARK(BM_HotReloadLatency)->Arg(40)->ArgName("savesPerKind")->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
