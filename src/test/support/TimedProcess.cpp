/*
 * Runs an external program with posix_spawnp, its standard output piped back to this process and
 * its standard error sent to /dev/null. The pipe is read until end of file. When usage is asked
 * for, the read waits in 5 ms polls, and the program's thread count is sampled from /proc before
 * each poll. Once output ends, wait4 reaps the child and gives its CPU time. The rest reads thread
 * counts, this process's CPU clock, and the min, median and max of repeated samples.
 */
#include "support/TimedProcess.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

double runTimed(const std::vector<std::string> &arguments, std::string *output, ProcessUsage *usage) {
    if (arguments.empty()) {
        return -1.0;
    }
    // posix_spawnp takes non-const char pointers, so argv points into these copies, which must
    // outlive the spawn.
    std::vector<std::string> copies = arguments;
    std::vector<char *> argv;
    for (std::string &argument : copies) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        return -1.0;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // In the child the pipe's write end becomes standard output, and both original ends are
    // closed.
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its write end, or read would never see end of file after the child
    // exits. If the spawn failed, no writer remains and the first read returns 0.
    close(pipeEnds[1]);
    std::string text;
    char buffer[4096];
    int mostThreads = 0;
    // Without usage, read blocks until data or end of file. With usage, a poll timeout only loops
    // back for another thread sample.
    for (;;) {
        if (usage && spawned == 0) {
            // Woken every few milliseconds to count the program's threads.
            pollfd readable = {pipeEnds[0], POLLIN, 0};
            mostThreads = std::max(mostThreads, threadCount(pid));
            if (poll(&readable, 1, 5) == 0) {
                continue;
            }
        }
        const ssize_t count = read(pipeEnds[0], buffer, sizeof(buffer));
        if (count <= 0) {
            break;
        }
        text.append(buffer, static_cast<size_t>(count));
    }
    close(pipeEnds[0]);
    if (spawned != 0) {
        return -1.0;
    }
    int status = 0;
    rusage used = {};
    // wait4 both reaps the child and fills its resource usage.
    if (wait4(pid, &status, 0, &used) != pid) {
        return -1.0;
    }
    const double milliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (output) {
        *output = text;
    }
    if (usage) {
        // User plus system time, for example 1 s 500000 us and 0 s 250000 us gives 1750 ms.
        usage->cpuMilliseconds = 1000.0 * (static_cast<double>(used.ru_utime.tv_sec + used.ru_stime.tv_sec) +
                                           static_cast<double>(used.ru_utime.tv_usec + used.ru_stime.tv_usec) / 1e6);
        usage->threads = mostThreads;
    }
    // A nonzero exit or a death by signal gives -1, even though output and usage are already
    // filled.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? milliseconds : -1.0;
}

int threadCount(int pid) {
    // pid 0 or negative reads this process's own task directory.
    const std::string tasks = pid > 0 ? "/proc/" + std::to_string(pid) + "/task" : "/proc/self/task";
    DIR *directory = opendir(tasks.c_str());
    if (!directory) {
        return 0;
    }
    int count = 0;
    while (const dirent *entry = readdir(directory)) {
        // Skips "." and ".." and any other dot name, so each counted entry is one thread.
        if (entry->d_name[0] != '.') {
            count++;
        }
    }
    closedir(directory);
    return count;
}

double processCpuMilliseconds() {
    timespec now = {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    // For example 2 s and 500000 ns gives 2000.5 ms.
    return 1000.0 * static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e6;
}

Spread spreadOf(std::vector<double> values) {
    Spread spread;
    if (values.empty()) {
        return spread;
    }
    // The vector is taken by value, so sorting leaves the caller's samples alone. Empty input
    // returns all zeros.
    std::sort(values.begin(), values.end());
    spread.min = values.front();
    spread.max = values.back();
    const size_t middle = values.size() / 2;
    // Five values give index 2; four values give the mean of indexes 1 and 2.
    spread.median = values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
    return spread;
}
