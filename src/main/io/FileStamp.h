// What the modification test of a file reads: its status times and its size, with the
// moment the size was last seen to change. File keeps one stamp per object; the file
// watcher keeps stamps of its own, so that it never touches a File the main thread owns.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

// Upper bound of the settle loop: a file that keeps changing for this many grace
// periods is reported as not (yet) modified and tested again later.
constexpr int FILE_MAX_SETTLE_WAITS = 40;

struct FileStamp {
    uint64_t lastSize = 0;
    // Milliseconds of the file clock when lastSize last changed; 0 until then.
    uint64_t sizeChangedAt = 0;
};

// The length of a regular file by seeking to its end (0 for anything else); a length
// different from the stamp's moves the stamp.
uint64_t measureFileSize(const std::string &path, FileStamp &stamp);
// 0 when the status cannot be read; else the later of the status modification and
// change times in whole seconds times 1000, raised to the stamp's last size change.
uint64_t readLastModified(const std::string &path, FileStamp &stamp);
// The file clock's current time in milliseconds (see FileClock.h).
uint64_t fileClockNow();
// Sleeps one settle pass on the file clock; false when the caller wants to stop waiting.
using SettleSleep = std::function<bool(uint64_t milliseconds)>;
// True once the file changed after lastLoaded and has then been still (neither its
// times nor its size moved) for one grace period. False when it did not change, when it
// keeps changing for too long, or when sleep asks to stop.
bool isSettledChange(const std::string &path, uint64_t lastLoaded, int32_t gracePeriod, FileStamp &stamp,
                     const SettleSleep &sleep);
