// A data race planted in this program's own code, for CI's ThreadSanitizer step: run
// with the step's options, its report must reach the step's report directory and fail
// the checker there, which proves that the sanitizer watched the run (the options were
// not lost, the build was instrumented). It races once, runs exec on itself and races
// again in the new image, whose process id is the same: both reports must be found, so
// that a later image with the id of an earlier one is known not to empty its file.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <unistd.h>

// Seen from outside this file, so that the compiler keeps both writes: nothing reads it.
int plantedRaceTarget = 0;

namespace {

// A second thread writes what this one wrote, surely after it. Two writes at one moment
// are what the sanitizer can miss (it keeps a short history of each word), so the second
// waits for the first. It learns of it through a relaxed atomic flag and sleeps between
// its looks: neither orders the two writes for the sanitizer, which reports them as the
// race they are.
void racePlanted() {
    static std::atomic<bool> firstWritten{false};
    std::thread other([] {
        while (!firstWritten.load(std::memory_order_relaxed)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        plantedRaceTarget = 1;
    });
    plantedRaceTarget = 2;
    firstWritten.store(true, std::memory_order_relaxed);
    other.join();
}

const char *const AFTER_EXEC = "--after-exec";

}  // namespace

int main(int argc, char **argv) {
    racePlanted();
    if (argc > 1 && strcmp(argv[1], AFTER_EXEC) == 0) {
        return 0;
    }
    execl("/proc/self/exe", argv[0], AFTER_EXEC, static_cast<char *>(nullptr));
    perror("exec of the planted race");
    return 1;
}
