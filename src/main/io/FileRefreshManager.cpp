// The watcher thread and the hand-over of changed files to the frame loop. The watcher
// never reads a manager's map or a File: before each poll it asks the main thread for a
// snapshot of paths and loaded stamps, which the frame loop copies out between two
// frames, and it answers with File pointers it never follows. Every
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

std::chrono::steady_clock::duration pollPause() {
    return std::chrono::milliseconds(std::max<int32_t>(GuiSettings::getInstance().fileRefreshThreadSleep, 0));
}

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

bool FileRefreshManager::waitForPoll(std::chrono::steady_clock::time_point due, std::vector<WatchedFile> &files,
                                     uint64_t &generation) {
    std::unique_lock<std::mutex> lock(mutex);
    // Asked for at once: the frame loop copies it out between two frames while the
    // watcher still waits, so the poll starts when it is due rather than a frame later.
    if (!snapshotReady) {
        snapshotWanted = true;
    }
    wakeUp.wait_until(lock, due, [this] { return stopRequested.load(); });
    if (!mustLeaveWalk() && snapshotReady && snapshotGeneration != reloadGeneration) {
        // Files were reloaded since it was taken: their stamps in it are old.
        snapshotReady = false;
        snapshotWanted = true;
    }
    wakeUp.wait(lock, [this] { return snapshotReady || mustLeaveWalk(); });
    snapshotWanted = false;
    if (mustLeaveWalk() || !snapshotReady) {
        return false;
    }
    files.swap(snapshot);
    snapshot.clear();
    snapshotReady = false;
    generation = snapshotGeneration;
    return true;
}

void FileRefreshManager::markModified() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        running = true;
    }
    wakeUp.notify_all();

    // Polls are due one pause apart, counted from the start of the one before: every
    // file is tested once a pause, whatever the walk and its settle waits took, so a save
    // waits at most one pause for its test.
    std::vector<WatchedFile> files;
    auto due = std::chrono::steady_clock::now() + pollPause();
    while (!stopRequested) {
        uint64_t generation = 0;
        if (!waitForPoll(due, files, generation)) {
            // Stopping, or a forced reload took over: the next poll is one pause away.
            due = std::chrono::steady_clock::now() + pollPause();
            continue;
        }
        const auto started = std::chrono::steady_clock::now();
        walk(files, generation);
        due = started + pollPause();
    }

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
        bool isChanged = isSettledChange(file.path, file.loaded, file.gracePeriod, sleep);
        if (mustLeaveWalk()) {
            return;
        }
        if (isChanged) {
            changed.push_back(&file);
        }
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
            pending.push_back({file->file, true, file->loaded});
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
            snapshot.push_back({file, file->getFilePath(), file->getLoadedStamp(), file->getModifyGracePeriod()});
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
    pending.push_back({file, false, FileStamp()});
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
            pending.push_back({file, false, FileStamp()});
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
        // Loaded again on this thread since the watcher looked (a script asked for it):
        // what it found is in already, and a later change is found by a later walk.
        if (entry.fromWatcher && entry.file->getLoadedStamp() != entry.loaded) {
            LOG_DEBUG("File loaded since it was marked, not reloaded again. file:'%s'",
                      entry.file->getFilePath().c_str());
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
