/*
 * Converts chrono readings to whole milliseconds: system_clock since its epoch for wall time,
 * steady_clock for the monotonic reading; the sleep blocks the calling thread at least that long.
 */
#include "time/SystemTime.h"

#include <chrono>
#include <thread>

uint64_t SystemTime::getTimeInMilliseconds() {
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}

uint64_t SystemTime::getMonotonicTimeInMilliseconds() {
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void SystemTime::sleepInMilliseconds(uint64_t milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}
