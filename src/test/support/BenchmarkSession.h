// What a benchmark keeps open for the whole run of the benchmark program (a started
// player, a window) is closed when the run ends, before the program's static objects
// are destroyed. An exit handler would come too late: it runs after every static object
// created since it was registered (the engine's singletons are made on first use) has
// already been destroyed.
#pragma once

#include <functional>

// Runs `close` once every benchmark has run, in the reverse order of registration.
void atBenchmarkRunEnd(std::function<void()> close);
// The benchmark program's main calls this after the last benchmark.
void endBenchmarkRun();
