// Hot reload: in tool mode a watcher thread tests every cached resource file for a
// settled change and hands the changed ones to the frame loop, which reloads them
// between two frames; also a forced reload of every file and the reload of one file.
#pragma once

#include "io/FileStamp.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class File;

// What the reload needs from the player: the cached files, the demo clock, the title
// and the next redraw. Main thread only.
class FileRefreshHost {
public:
    virtual ~FileRefreshHost() = default;
    // Every cached resource file, in the order the watcher tests them.
    virtual void listFiles(std::vector<File *> &files) = 0;
    virtual bool isPaused() const = 0;
    virtual void pause(bool pause) = 0;
    // The demo's title back on the main window, replacing a message the logger put there.
    virtual void restoreTitle() = 0;
    virtual void redraw() = 0;
};

class FileRefreshManager {
public:
    static FileRefreshManager &getInstance();
    ~FileRefreshManager();

    // The player registers itself for as long as it exists; without a host nothing is
    // watched and a reload only loads the files.
    void setHost(FileRefreshHost *newHost);

    // Starts the watcher thread in tool mode; true outside tool mode too.
    bool start();
    // Stops the watcher thread and joins it; always true.
    bool exit();
    // Whether files wait for their reload. Called every frame: also hands the watcher
    // the snapshot of cached files it asked for.
    bool isModified();
    // Reloads every waiting file on this (the main) thread.
    void reloadModified();
    // Marks every refreshable file for reload.
    void forceReload();
    // Marks one file for reload, without testing it.
    void markFileForRefresh(File *file);
    // The forced walk on the main thread: marks every refreshable cached file that is
    // not waiting yet; the number of files waiting.
    int markFilesForRefresh();

    bool isRunning() const { return running; }
    bool isForceReload() const { return forcedReload; }
    // Walks the watcher has completed since the process started.
    uint64_t getWalkCount() const { return walkCount; }

private:
    FileRefreshManager() = default;
    FileRefreshManager(const FileRefreshManager &) = delete;
    FileRefreshManager &operator=(const FileRefreshManager &) = delete;

    // What the watcher may know of a cached file: copied by the main thread, so that
    // the watcher only reads the file system and never a File.
    struct WatchedFile {
        // Identity only: the watcher never follows it.
        File *file;
        std::string path;
        // What the file on disk was when it was loaded.
        FileStamp loaded;
        int32_t gracePeriod;
    };
    struct Pending {
        File *file;
        // Found by the watcher: still cached when it is reloaded, and not loaded again
        // since the watcher looked?
        bool fromWatcher;
        FileStamp loaded;
    };

    // The watcher thread's body.
    void markModified();
    // One walk of the watcher over a snapshot; its marks are handed over together.
    void walk(std::vector<WatchedFile> &files, uint64_t generation);
    // Waits on the watcher's condition for up to `milliseconds`; false when the
    // watcher must leave what it is doing (stop, or a forced reload took over).
    bool watcherSleep(uint64_t milliseconds);
    bool mustLeaveWalk() const { return stopRequested || forcedReload; }
    // Main thread, under the mutex: the snapshot the watcher asked for.
    void publishSnapshot();
    // Watcher thread: waits until the next poll is due and the main thread has handed
    // over a snapshot; false when the watcher must leave instead.
    bool waitForPoll(std::chrono::steady_clock::time_point due, std::vector<WatchedFile> &files,
                     uint64_t &generation);
    bool isPending(const File *file) const;

    std::atomic<bool> forcedReload{false};
    std::atomic<bool> running{false};
    std::atomic<bool> stopRequested{false};
    std::atomic<uint64_t> walkCount{0};

    // Guards everything below.
    std::mutex mutex;
    std::condition_variable wakeUp;
    std::vector<Pending> pending;
    bool reloading = false;
    // Counts reloads, so that marks found against an older snapshot are dropped.
    uint64_t reloadGeneration = 0;
    bool snapshotWanted = false;
    bool snapshotReady = false;
    uint64_t snapshotGeneration = 0;
    std::vector<WatchedFile> snapshot;

    FileRefreshHost *host = nullptr;
    std::thread watcher;
};
