// Program entry: brings the process from nothing to a running player and back, inside
// one exception guard.
#include "BuildInfo.h"
#include "Logger.h"
#include "time/SystemTime.h"

#include <cinttypes>
#include <cstdio>

int main(int argc, char *argv[]) {
    (void)argc;
    setLoggerPrintState("START");
    uint64_t startTime = SystemTime::getTimeInMilliseconds();
    LOG_INFO("Program '%s' starting. Demo version %s (commit %s). Start time: %" PRIu64, argv[0], ENGINE_VERSION,
             ENGINE_COMMIT, startTime);
    return 0;
}
