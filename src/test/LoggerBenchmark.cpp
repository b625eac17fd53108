// Logger cost per entry: one dropped below the log level, one printed with the demo
// clock running, and beside them a bare fprintf+fflush of a finished entry's text to
// the same kind of file.
#include "Logger.h"
#include "Settings.h"
#include "support/TestSupport.h"
#include "time/Timer.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

// Standard output goes to a scratch file while a benchmark runs, as it goes to the log
// file in the engine; the report itself still reaches the console.
class OutputToScratchFile {
public:
    OutputToScratchFile() {
        fflush(stdout);
        saved = dup(STDOUT_FILENO);
        char path[] = "/tmp/engine-logger-benchmark-XXXXXX";
        int fd = mkstemp(path);
        unlink(path);
        dup2(fd, STDOUT_FILENO);
        close(fd);
    }
    ~OutputToScratchFile() {
        fflush(stdout);
        dup2(saved, STDOUT_FILENO);
        close(saved);
    }

private:
    int saved;
};

const char ENTRY_TEXT[] =
    "[00:01:02.345] RUN 6139e408 LoggerBenchmark.cpp:BM_LoggerPrintedEntry():56 WARNING:\n"
    "Shader uniform not found. program:'Default', uniform:'frame 12345'\n";

void BM_LoggerDroppedEntry(benchmark::State &state) {
    resetEngineState();
    for (auto _ : state) {
        LOG_DEBUG("Shader uniform not found. program:'%s', uniform:'%s %d'", "Default", "frame", 12345);
    }
}
BENCHMARK(BM_LoggerDroppedEntry);

void BM_LoggerPrintedEntry(benchmark::State &state) {
    resetEngineState();
    fakeclock::set(fakeclock::START);
    Timer timer(fakeclock::now);
    timer.start();
    fakeclock::advance(62345);
    timer.update();
    useAsLoggerClock(timer);
    setLoggerPrintState("RUN");
    OutputToScratchFile output;
    int frame = 10000;
    for (auto _ : state) {
        // A new text each time: a repeat would be dropped by the repeat check.
        LOG_WARNING("Shader uniform not found. program:'%s', uniform:'%s %d'", "Default", "frame", frame++);
    }
    setLoggerClock(nullptr, nullptr);
}
BENCHMARK(BM_LoggerPrintedEntry);

void BM_BareFprintfFflush(benchmark::State &state) {
    OutputToScratchFile output;
    for (auto _ : state) {
        fprintf(stdout, "%s", ENTRY_TEXT);
        fflush(stdout);
    }
}
BENCHMARK(BM_BareFprintfFflush);

}  // namespace
