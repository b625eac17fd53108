// What a profiler block costs while the profiler is off, beside the same call without
// a block as the reference: each iteration calls a small function that cannot be
// inlined, as the engine's drawing operations are called.
#include "profiler/Profiler.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

__attribute__((noinline)) int withoutBlock(int value) {
    benchmark::DoNotOptimize(value);
    return value + 1;
}

__attribute__((noinline)) int withBlock(int value) {
    PROFILER_BLOCK("ProfilerBenchmark::withBlock");
    benchmark::DoNotOptimize(value);
    return value + 1;
}

// The two calls alternate in blocks of calls, so both see the same load of the machine.
void BM_BlockWhileDisabled(benchmark::State &state) {
    profiler::setEnabled(false);
    constexpr int CALLS = 1000;
    double referenceNs = 0.0;
    double blockNs = 0.0;
    int value = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < CALLS; i++) {
            value = withoutBlock(value);
        }
        auto middle = std::chrono::steady_clock::now();
        for (int i = 0; i < CALLS; i++) {
            value = withBlock(value);
        }
        auto end = std::chrono::steady_clock::now();
        referenceNs += std::chrono::duration<double, std::nano>(middle - start).count();
        blockNs += std::chrono::duration<double, std::nano>(end - middle).count();
    }
    benchmark::DoNotOptimize(value);
    const double calls = static_cast<double>(state.iterations()) * CALLS;
    state.counters["reference_ns_per_call"] = referenceNs / calls;
    state.counters["block_ns_per_call"] = blockNs / calls;
    state.counters["block_extra_ns"] = (blockNs - referenceNs) / calls;
}
BENCHMARK(BM_BlockWhileDisabled)->MinTime(1.0);

}  // namespace
