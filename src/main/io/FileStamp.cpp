// The status reads and the settle loop behind the modification test, on the file clock
// that tests may replace.
#include "io/FileStamp.h"

#include "Logger.h"
#include "io/FileClock.h"

#include <algorithm>
#include <cinttypes>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

FileClock modificationClock{SystemTime::getTimeInMilliseconds, SystemTime::sleepInMilliseconds};

}  // namespace

FileClock systemFileClock() {
    return {SystemTime::getTimeInMilliseconds, SystemTime::sleepInMilliseconds};
}

void setFileClock(const FileClock &newClock) {
    modificationClock = newClock;
}

void sleepOnFileClock(uint64_t milliseconds) {
    modificationClock.sleep(milliseconds);
}

uint64_t fileClockNow() {
    return modificationClock.now();
}

uint64_t measureFileSize(const std::string &path, FileStamp &stamp) {
    uint64_t size = 0;
    // Non-blocking, and only a regular file: a FIFO must not hang the caller.
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
        struct stat status;
        if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
            off_t end = lseek(fd, 0, SEEK_END);
            if (end > 0) {
                size = static_cast<uint64_t>(end);
            }
        }
        close(fd);
    }
    if (size != stamp.lastSize) {
        stamp.lastSize = size;
        stamp.sizeChangedAt = modificationClock.now();
    }
    return size;
}

uint64_t readLastModified(const std::string &path, FileStamp &stamp) {
    struct stat status;
    if (stat(path.c_str(), &status) != 0) {
        return 0;
    }
    measureFileSize(path, stamp);
    uint64_t seconds = static_cast<uint64_t>(std::max(status.st_mtime, status.st_ctime));
    return std::max(seconds * 1000, stamp.sizeChangedAt);
}

bool isSettledChange(const std::string &path, uint64_t lastLoaded, int32_t gracePeriod, FileStamp &stamp,
                     const SettleSleep &sleep) {
    const int64_t grace = gracePeriod;
    const int64_t lastModified = static_cast<int64_t>(readLastModified(path, stamp));
    const int64_t now = static_cast<int64_t>(modificationClock.now());
    if (!(static_cast<int64_t>(lastLoaded) < lastModified && lastModified < now - grace)) {
        return false;
    }

    // Wait until neither the status times nor the size moved for one grace period.
    int waits = 0;
    uint64_t before = 0;
    uint64_t after = 0;
    do {
        if (waits >= FILE_MAX_SETTLE_WAITS) {
            LOG_DEBUG("File is still changing, testing it again later. '%s', waits:%d", path.c_str(), waits);
            return false;
        }
        before = readLastModified(path, stamp);
        if (!sleep(static_cast<uint64_t>(std::max<int64_t>(grace, 0)))) {
            return false;
        }
        waits++;
        after = readLastModified(path, stamp);
    } while (before != after);

    LOG_INFO("File is modified! '%s', lastmodified:%" PRIu64 ", now:%" PRIu64 ", waits:%d", path.c_str(), before,
             modificationClock.now(), waits);
    return true;
}
