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

int64_t nanoseconds(const struct timespec &time) {
    return static_cast<int64_t>(time.tv_sec) * 1000000000 + static_cast<int64_t>(time.tv_nsec);
}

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

uint64_t FileStamp::getLastChangeMilliseconds() const {
    if (!present) {
        return 0;
    }
    const int64_t latest = std::max(modifiedNs, changedNs);
    return latest > 0 ? static_cast<uint64_t>(latest / 1000000) : 0;
}

FileStamp readFileStamp(const std::string &path) {
    FileStamp stamp;
    struct stat status;
    if (stat(path.c_str(), &status) != 0) {
        return stamp;
    }
    stamp.present = true;
    stamp.device = static_cast<uint64_t>(status.st_dev);
    stamp.inode = static_cast<uint64_t>(status.st_ino);
    stamp.size = S_ISREG(status.st_mode) && status.st_size > 0 ? static_cast<uint64_t>(status.st_size) : 0;
    stamp.modifiedNs = nanoseconds(status.st_mtim);
    stamp.changedNs = nanoseconds(status.st_ctim);
    return stamp;
}

uint64_t measureFileSize(const std::string &path) {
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
    return size;
}

bool isSettledChange(const std::string &path, const FileStamp &loaded, int32_t gracePeriod,
                     const SettleSleep &sleep) {
    FileStamp after = readFileStamp(path);
    // A file in the middle of a delete-and-rename save is back at the next poll.
    if (after == loaded || !after.present) {
        return false;
    }

    // Wait until no part of the stamp moved for one grace period, so that a writer
    // still at work finishes first.
    int waits = 0;
    FileStamp before;
    do {
        if (waits >= FILE_MAX_SETTLE_WAITS) {
            LOG_DEBUG("File is still changing, testing it again later. '%s', waits:%d", path.c_str(), waits);
            return false;
        }
        before = after;
        if (!sleep(static_cast<uint64_t>(std::max<int32_t>(gracePeriod, 0)))) {
            return false;
        }
        waits++;
        after = readFileStamp(path);
    } while (before != after);
    if (!after.present || after == loaded) {
        return false;
    }

    LOG_INFO("File is modified! '%s', lastmodified:%" PRIu64 ", now:%" PRIu64 ", waits:%d", path.c_str(),
             after.getLastChangeMilliseconds(), modificationClock.now(), waits);
    return true;
}
