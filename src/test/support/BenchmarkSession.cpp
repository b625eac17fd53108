/*
 * Close actions are kept in a function-local static list and run from the last registered to the
 * first.
 */
#include "support/BenchmarkSession.h"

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

void endBenchmarkRun() {
    std::vector<std::function<void()>> &actions = runEndActions();
    // Each action is moved out and popped before it runs, so an action that registers another is
    // still run by this loop.
    while (!actions.empty()) {
        std::function<void()> close = std::move(actions.back());
        actions.pop_back();
        close();
    }
}
