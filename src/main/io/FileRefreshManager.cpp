// The watcher thread and the hand-over of changed files to the frame loop. The watcher
// never reads a manager's map or a File: at the start of each poll it asks the main
// thread for a snapshot of paths and last-loaded stamps, which the frame loop copies
// out between two frames, and it answers with File pointers it never follows. Every
// wait of the watcher is on one condition variable, so a stop or a forced reload ends
// it at once and the thread is joined without waiting out a poll pause.
#include "io/FileRefreshManager.h"

#include "Logger.h"
#include "Settings.h"
#include "io/File.h"
#include "time/SystemTime.h"

#include <algorithm>
#include <chrono>
#include <set>
#include <system_error>

namespace {

// How long start waits for the new thread to run before it gives up on it. Generous:
// a loaded machine (or a sanitizer build) can take a while to schedule a new thread.
constexpr std::chrono::milliseconds THREAD_START_TIMEOUT{2000};
// The watcher's pause before each file test, so that polling never saturates a core.
constexpr uint64_t PAUSE_BEFORE_TEST_MS = 1;

}  // namespace

FileRefreshManager &FileRefreshManager::getInstance() {
    static FileRefreshManager instance;
    return instance;
}

FileRefreshManager::~FileRefreshManager() {
    // A watcher still running at process end is stopped quietly: the logger may be gone.
    if (watcher.joinable()) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stopRequested = true;
        }
        wakeUp.notify_all();
        watcher.join();
    }
}

void FileRefreshManager::setHost(FileRefreshHost *newHost) {
    std::lock_guard<std::mutex> lock(mutex);
    host = newHost;
}

bool FileRefreshManager::start() {
    if (!GuiSettings::getInstance().tool) {
        return true;
    }
    if (watcher.joinable()) {
        exit();
    }
    stopRequested = false;
    try {
        watcher = std::thread(&FileRefreshManager::markModified, this);
    } catch (const std::system_error &) {
        LOG_ERROR("Could not start file refresh manager thread");
        return false;
    }
    std::unique_lock<std::mutex> lock(mutex);
    if (!wakeUp.wait_for(lock, THREAD_START_TIMEOUT, [this] { return running.load(); })) {
        LOG_ERROR("Could not start file refresh manager thread");
        return false;
    }
    return true;
}

bool FileRefreshManager::exit() {
    LOG_TRACE("Stopping file refresh manager");
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopRequested = true;
    }
    wakeUp.notify_all();
    if (watcher.joinable()) {
        watcher.join();
    }
    return true;
}

bool FileRefreshManager::watcherSleep(uint64_t milliseconds) {
    std::unique_lock<std::mutex> lock(mutex);
    return !wakeUp.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return mustLeaveWalk(); });
}

void FileRefreshManager::markModified() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        running = true;
    }
    wakeUp.notify_all();

    std::vector<WatchedFile> files;
    while (!stopRequested) {
        const int32_t pause = std::max<int32_t>(GuiSettings::getInstance().fileRefreshThreadSleep, 0);
        uint64_t generation = 0;
        {
            std::unique_lock<std::mutex> lock(mutex);
            wakeUp.wait_for(lock, std::chrono::milliseconds(pause), [this] { return stopRequested.load(); });
            if (stopRequested || forcedReload) {
                continue;
            }
            // The frame loop copies the snapshot out between two frames.
            snapshotWanted = true;
            snapshotReady = false;
            wakeUp.wait(lock, [this] { return snapshotReady || mustLeaveWalk(); });
            snapshotWanted = false;
            if (!snapshotReady) {
                continue;
            }
            files.swap(snapshot);
            snapshot.clear();
            snapshotReady = false;
            generation = snapshotGeneration;
        }
        walk(files, generation);
    }
    stamps.clear();

    {
        std::lock_guard<std::mutex> lock(mutex);
        running = false;
    }
    wakeUp.notify_all();
    LOG_DEBUG("thread exiting");
}

void FileRefreshManager::walk(std::vector<WatchedFile> &files, uint64_t generation) {
    std::vector<const WatchedFile *> changed;
    const SettleSleep sleep = [this](uint64_t milliseconds) { return watcherSleep(milliseconds); };
    for (WatchedFile &file : files) {
        if (!watcherSleep(PAUSE_BEFORE_TEST_MS)) {
            return;
        }
        // The main thread's stamp is the newer one when it measured the file itself
        // (a load reads the size too); otherwise the watcher's own.
        auto known = stamps.find(file.path);
        if (known != stamps.end() && known->second.sizeChangedAt > file.stamp.sizeChangedAt) {
            file.stamp = known->second;
        }
        bool isChanged = isSettledChange(file.path, file.lastLoaded, file.gracePeriod, file.stamp, sleep);
        stamps[file.path] = file.stamp;
        if (mustLeaveWalk()) {
            return;
        }
        if (isChanged) {
            changed.push_back(&file);
        }
    }
    // Forget the paths no longer cached.
    for (auto entry = stamps.begin(); entry != stamps.end();) {
        bool cached = std::any_of(files.begin(), files.end(),
                                  [&entry](const WatchedFile &file) { return file.path == entry->first; });
        entry = cached ? std::next(entry) : stamps.erase(entry);
    }
    walkCount++;
    if (changed.empty()) {
        return;
    }

    // All marks of one walk arrive together. Marks made against files that were
    // reloaded since the snapshot, or while a forced reload took over, are dropped: a
    // file still changed is found again by the next walk.
    std::lock_guard<std::mutex> lock(mutex);
    if (forcedReload || reloading || generation != reloadGeneration) {
        return;
    }
    for (const WatchedFile *file : changed) {
        if (!isPending(file->file)) {
            LOG_INFO("Marking file '%s' for refresh. pointer: %p", file->path.c_str(), static_cast<void *>(file->file));
            pending.push_back({file->file, true});
        }
    }
}

bool FileRefreshManager::isPending(const File *file) const {
    return std::any_of(pending.begin(), pending.end(), [file](const Pending &entry) { return entry.file == file; });
}

void FileRefreshManager::publishSnapshot() {
    if (!snapshotWanted || snapshotReady || !pending.empty() || reloading || host == nullptr) {
        return;
    }
    std::vector<File *> files;
    host->listFiles(files);
    snapshot.clear();
    for (File *file : files) {
        // Compiled-in files never change, and a file not loaded yet has nothing to reload.
        if (file != nullptr && file->isRefreshable() && file->isLoaded()) {
            snapshot.push_back({file, file->getFilePath(), file->getLastLoaded().getMilliseconds(),
                                file->getModifyGracePeriod(), file->getStamp()});
        }
    }
    snapshotReady = true;
    snapshotGeneration = reloadGeneration;
    wakeUp.notify_all();
}

bool FileRefreshManager::isModified() {
    std::lock_guard<std::mutex> lock(mutex);
    publishSnapshot();
    return !pending.empty();
}

void FileRefreshManager::markFileForRefresh(File *file) {
    std::lock_guard<std::mutex> lock(mutex);
    LOG_INFO("Requesting refresh for file: %s", file ? file->getFilePath().c_str() : "");
    pending.push_back({file, false});
}

int FileRefreshManager::markFilesForRefresh() {
    std::vector<File *> files;
    if (host) {
        host->listFiles(files);
    }
    std::lock_guard<std::mutex> lock(mutex);
    for (File *file : files) {
        if (file != nullptr && file->isRefreshable() && !isPending(file)) {
            LOG_INFO("Marking file '%s' for refresh. pointer: %p", file->getFilePath().c_str(),
                     static_cast<void *>(file));
            pending.push_back({file, false});
        }
    }
    return static_cast<int>(pending.size());
}

void FileRefreshManager::forceReload() {
    if (forcedReload) {
        LOG_WARNING("Reload in progress");
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        forcedReload = true;
    }
    // A walk of the watcher in progress gives way to this one.
    wakeUp.notify_all();
    if (markFilesForRefresh() == 0) {
        LOG_WARNING("No files marked for reload");
        forcedReload = false;
    }
}

void FileRefreshManager::reloadModified() {
    std::vector<Pending> batch;
    {
        std::lock_guard<std::mutex> lock(mutex);
        // A progress report drawn by a reloading file does not reload again.
        if (reloading) {
            return;
        }
        batch.swap(pending);
        reloading = true;
        reloadGeneration++;
    }
    // The mutex is not held while files load: a load may draw a progress frame, and the
    // editor's reload button marks files from inside a frame. Both only queue files for
    // the next frame; the reloading flag keeps the watcher's marks out meanwhile.
    const uint64_t startTick = SystemTime::getMonotonicTimeInMilliseconds();
    if (host) {
        host->restoreTitle();
    }
    const bool wasPaused = host && host->isPaused();
    const bool forced = forcedReload;
    if (forced) {
        LOG_INFO("Reloading %d file(s)", static_cast<int>(batch.size()));
        if (host && !wasPaused) {
            host->pause(true);
        }
    }

    // A file the watcher found may have left its manager since the snapshot.
    std::set<File *> cached;
    if (host && std::any_of(batch.begin(), batch.end(), [](const Pending &entry) { return entry.fromWatcher; })) {
        std::vector<File *> files;
        host->listFiles(files);
        cached.insert(files.begin(), files.end());
    }
    for (const Pending &entry : batch) {
        if (!entry.file) {
            LOG_ERROR("NULL file in reloading");
            continue;
        }
        if (entry.fromWatcher && host && cached.count(entry.file) == 0) {
            LOG_DEBUG("File no longer cached, not reloaded. pointer: %p", static_cast<void *>(entry.file));
            continue;
        }
        LOG_INFO("Reloading file '%s'. pointer: %p", entry.file->getFilePath().c_str(),
                 static_cast<void *>(entry.file));
        entry.file->load(false);
    }
    LOG_DEBUG("Reloaded %d file(s) in %u ms", static_cast<int>(batch.size()),
              static_cast<unsigned>(SystemTime::getMonotonicTimeInMilliseconds() - startTick));
    if (host) {
        host->redraw();
    }

    {
        std::lock_guard<std::mutex> lock(mutex);
        reloading = false;
    }
    if (forced) {
        forcedReload = false;
        if (host && !wasPaused) {
            host->pause(false);
        }
    }
}
