// The benchmark program: runs the benchmarks asked for on the command line, then closes
// what they kept open for the run while every static object still exists.
#include "support/BenchmarkSession.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

std::vector<std::function<void()>> &runEndActions() {
    static std::vector<std::function<void()>> actions;
    return actions;
}

}  // namespace

void atBenchmarkRunEnd(std::function<void()> close) {
    runEndActions().push_back(std::move(close));
}

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    std::vector<std::function<void()>> &actions = runEndActions();
    while (!actions.empty()) {
        std::function<void()> close = std::move(actions.back());
        actions.pop_back();
        close();
    }
    benchmark::Shutdown();
    return 0;
}
