// Processes that only spin, to load the machine while a test runs: as many as asked,
// each a shell loop, ended (SIGKILL, then waited for) when the object goes away.
#pragma once

#include <sys/types.h>

#include <vector>

class BusyLoops {
public:
    explicit BusyLoops(int count);
    ~BusyLoops();
    BusyLoops(const BusyLoops &) = delete;
    BusyLoops &operator=(const BusyLoops &) = delete;

    // The loops that run.
    int count() const { return static_cast<int>(pids.size()); }

    // Two loops per processor, at least 8 and at most 16.
    static int loadingCount();

private:
    std::vector<pid_t> pids;
};
