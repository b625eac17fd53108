// What the modification test of a file compares: which file the path names (device and
// inode, so that a save that deletes the file and renames a new one in its place is
// seen), its size and its status times at full resolution. A file loaded with one stamp
// has changed when the path's stamp is another, whatever the times say: a save within
// the millisecond of the load, a save of the same size, and a file put back with an
// older time all count.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

// Upper bound of the settle loop: a file that keeps changing for this many grace
// periods is reported as not (yet) modified and tested again later.
constexpr int FILE_MAX_SETTLE_WAITS = 40;

struct FileStamp {
    uint64_t device = 0;
    uint64_t inode = 0;
    uint64_t size = 0;
    // Nanoseconds since 1970: the status modification time and the status change time
    // (a rename, a change of owner or mode).
    int64_t modifiedNs = 0;
    int64_t changedNs = 0;
    // False when the path's status could not be read (missing, or not yet renamed in).
    bool present = false;

    bool operator==(const FileStamp &other) const {
        return device == other.device && inode == other.inode && size == other.size &&
               modifiedNs == other.modifiedNs && changedNs == other.changedNs && present == other.present;
    }
    bool operator!=(const FileStamp &other) const { return !(*this == other); }
    // When the file last changed, in milliseconds since 1970: the later of its two
    // status times; 0 when it is not present.
    uint64_t getLastChangeMilliseconds() const;
};

// The stamp of the path as it is now. The size is the status size of a regular file
// and 0 for anything else; nothing is opened, so a FIFO cannot block the caller.
FileStamp readFileStamp(const std::string &path);
// The length of a regular file by seeking to its end; 0 for anything else.
uint64_t measureFileSize(const std::string &path);
// The file clock's current time in milliseconds (see FileClock.h).
uint64_t fileClockNow();
// Sleeps one settle pass on the file clock; false when the caller wants to stop waiting.
using SettleSleep = std::function<bool(uint64_t milliseconds)>;
// True once the path's stamp differs from `loaded` and has then been still (no part of
// the stamp moved) for one grace period, measured from the first look: a change is dated
// by the file's own times, not by the poll that noticed it, so a change seen for the
// first time is reported after one grace period, not one poll later. False when it did
// not change, when the file is missing, when it keeps changing for too long, or when
// sleep asks to stop.
bool isSettledChange(const std::string &path, const FileStamp &loaded, int32_t gracePeriod,
                     const SettleSleep &sleep);
