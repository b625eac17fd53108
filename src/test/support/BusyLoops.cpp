// Spinning shell loops started with posix_spawn, each ended by its own process id.
#include "support/BusyLoops.h"

#include <algorithm>
#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char **environ;

BusyLoops::BusyLoops(int count) {
    char shell[] = "/bin/sh";
    char option[] = "-c";
    char loop[] = "while :; do :; done";
    // posix_spawn takes non-const strings, so the shell, its option and the loop are writable
    // local arrays.
    char *argv[] = {shell, option, loop, nullptr};
    for (int i = 0; i < count; i++) {
        pid_t pid = 0;
        // A failed spawn is left out, so count() can be lower than the number asked for.
        if (posix_spawn(&pid, shell, nullptr, nullptr, argv, environ) == 0) {
            pids.push_back(pid);
        }
    }
}

BusyLoops::~BusyLoops() {
    for (pid_t pid : pids) {
        kill(pid, SIGKILL);
    }
    // Every loop is killed before any is reaped, so none keeps spinning while another is waited
    // for.
    for (pid_t pid : pids) {
        int status = 0;
        waitpid(pid, &status, 0);
    }
}

int BusyLoops::loadingCount() {
    const int processors = static_cast<int>(std::thread::hardware_concurrency());
    // For example, 2 processors give 4, which is raised to 8, and 12 give 24, which is cut to 16.
    return std::clamp(2 * processors, 8, 16);
}
