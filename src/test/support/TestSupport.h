// Shared test helpers: a hand-driven millisecond clock, a scratch directory that is
// the working directory for one test, file helpers, and running build/engine as a
// child process.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// A clock that moves only when told. It starts well above 0, because a clock value of
// 0 means "no pause" to the demo clock.
namespace fakeclock {
constexpr uint64_t START = 1000000;
uint64_t now();
void set(uint64_t milliseconds);
void advance(uint64_t milliseconds);
}  // namespace fakeclock

// Puts every settings record back to its defaults and detaches the logger from any
// clock and handler, so tests that run in one process do not see each other's changes.
void resetEngineState();

// Stamps log entries with `timer` and lets them pause it, as the player does while it runs.
class Timer;
void useAsLoggerClock(Timer &timer);

// A fresh directory that becomes the working directory until the object goes away;
// the directory and everything in it are removed then.
class ScratchDirectory {
public:
    ScratchDirectory();
    ~ScratchDirectory();
    ScratchDirectory(const ScratchDirectory &) = delete;
    ScratchDirectory &operator=(const ScratchDirectory &) = delete;

    const std::string &path() const { return directory; }

private:
    std::string directory;
    std::string previous;
};

// What `body` writes to standard output (the log, when no log file is set).
std::string captureStandardOutput(const std::function<void()> &body);

void writeTextFile(const std::string &path, const std::string &text);
std::string readTextFile(const std::string &path);
bool fileExists(const std::string &path);

// The threads of this process that the engine and the test made: a ThreadSanitizer
// build's runtime keeps one of its own, which is left out.
int countEngineThreads();

struct ProcessResult {
    int status = -1;  // exit status, or -1 when the process did not exit normally
    std::string out;
    std::string err;
};

// Runs build/engine with the arguments in the current working directory, killed
// after `timeoutSeconds` (a guard against a hang, long enough for a loaded machine). Standard output and error are collected. The start menu is
// off unless the arguments turn it on.
ProcessResult runEngine(const std::vector<std::string> &arguments, int timeoutSeconds = 600);
