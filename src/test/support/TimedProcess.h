// Timing of external programs for the benchmarks that compare the engine with a
// reference tool in one run: a program's wall-clock time from its start to its exit,
// its standard output, its CPU time and threads, and the spread of repeated measurements.
#pragma once

#include <string>
#include <vector>

// What a program used: the CPU time of all its threads, and the most threads it was
// seen running at once (looked at every few milliseconds while it ran).
struct ProcessUsage {
    double cpuMilliseconds = 0.0;
    int threads = 0;
};

// Runs argv[0] (looked up in PATH) with its standard output captured and standard error
// discarded; the milliseconds it took, or a negative value when it could not be run or
// did not exit with 0. `usage`, when given, receives what it used.
double runTimed(const std::vector<std::string> &arguments, std::string *output = nullptr,
                ProcessUsage *usage = nullptr);

// The threads the process `pid` has now (0 for this process), or 0 when it has ended.
int threadCount(int pid = 0);

// The CPU time of all of this process's threads, in milliseconds.
double processCpuMilliseconds();

struct Spread {
    double min = 0.0;
    double median = 0.0;
    double max = 0.0;
};
Spread spreadOf(std::vector<double> values);
