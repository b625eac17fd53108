// The benchmark program: runs the benchmarks asked for on the command line, then closes
// what they kept open for the run while every static object still exists.
#include "support/BenchmarkSession.h"

#include <benchmark/benchmark.h>

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    endBenchmarkRun();
    benchmark::Shutdown();
    return 0;
}
