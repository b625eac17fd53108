// Helpers of the benchmarks that measure the engine beside a reference tool in one run.
#pragma once

#include "support/TimedProcess.h"

#include <benchmark/benchmark.h>

#include <vector>

// One iteration's measures of the engine and of its reference, in an order that
// alternates from one iteration to the next, so that neither always runs on a machine
// the other has just warmed (page cache, CPU clock) or loaded.
template <typename Engine, typename Reference>
void measureInTurns(bool &engineFirst, Engine engine, Reference reference) {
    if (engineFirst) {
        engine();
        reference();
    } else {
        reference();
        engine();
    }
    engineFirst = !engineFirst;
}

// The spread of the engine's ratios to its reference, one per iteration, as counters.
inline void setRatioCounters(benchmark::State &state, const std::vector<double> &ratios) {
    const Spread ratio = spreadOf(ratios);
    state.counters["ratio_min"] = ratio.min;
    state.counters["ratio_median"] = ratio.median;
    state.counters["ratio_max"] = ratio.max;
}
