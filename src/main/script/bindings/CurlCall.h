// One script HTTP request in flight: the request object it answers (kept reachable in
// the heap stash under its own key until delivery) and the transfer itself. The task
// thread owns it until its future is ready, then the main thread.
#pragma once

#include "io/Curl.h"

#include <cstdint>

class CurlCall {
public:
    void *heapPointer = nullptr;
    uint64_t stashKey = 0;
    Curl curl;
};
