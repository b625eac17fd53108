// The one player of a benchmark process, playing the project a benchmark asks for: a
// benchmark that asks for another project than the one playing has the player exited
// and started again on its own, so that benchmarks of different demos can run in one
// process. The last player exits at the end of the run (support/BenchmarkSession.h).
#pragma once

#include <string>

// Starts the player on the project directory (a small offscreen window of the given
// size, vertical sync and the start menu off; tool mode when asked), unless it already
// plays it so. False when it cannot start.
bool playBenchmarkProject(const std::string &projectPath, int width, int height, bool tool = false);
