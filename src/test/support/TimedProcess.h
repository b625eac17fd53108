// Timing of external programs for the benchmarks that compare the engine with a
// reference tool in one run: a program's wall-clock time from its start to its exit,
// its standard output, and the spread of repeated measurements.
#pragma once

#include <string>
#include <vector>

// Runs argv[0] (looked up in PATH) with its standard output captured and standard error
// discarded; the milliseconds it took, or a negative value when it could not be run or
// did not exit with 0.
double runTimed(const std::vector<std::string> &arguments, std::string *output = nullptr);

struct Spread {
    double min = 0.0;
    double median = 0.0;
    double max = 0.0;
};
Spread spreadOf(std::vector<double> values);
