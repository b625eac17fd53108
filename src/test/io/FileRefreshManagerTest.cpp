// The file watcher and the reload hand-over on real files in a scratch directory, with
// a short poll and grace period: a change is reloaded once, files changed together in
// one batch, forced reloads, marking one file, and the watcher's start and stop.
#include "io/FileRefreshManager.h"

#include "io/EmbeddedResourceManager.h"
#include "io/FileTestSupport.h"
#include "time/SystemTime.h"

#include <functional>
#include <memory>
#include <vector>

namespace {

// A plain resource file that counts its loads and sees whether the clock was paused.
class CountingFile : public File {
public:
    CountingFile(const std::string &path, const FileRefreshHost &host) : File(path), host(host) {}
    bool load(bool rollback) override {
        loads++;
        pausedDuringLoad = host.isPaused();
        return File::load(rollback);
    }
    int loads = 0;
    bool pausedDuringLoad = false;

private:
    const FileRefreshHost &host;
};

// What the player would offer: its files, a clock that only pauses, title and redraw.
class TestHost : public FileRefreshHost {
public:
    void listFiles(std::vector<File *> &list) override {
        for (auto &file : files) {
            list.push_back(file.get());
        }
    }
    bool isPaused() const override { return paused; }
    void pause(bool pause) override { paused = pause; }
    void restoreTitle() override { titleRestored++; }
    void redraw() override { redraws++; }

    CountingFile &add(const std::string &path) {
        files.push_back(std::make_unique<CountingFile>(path, *this));
        return *files.back();
    }

    std::vector<std::unique_ptr<CountingFile>> files;
    bool paused = false;
    int titleRestored = 0;
    int redraws = 0;
};

class FileRefreshManagerTest : public ScratchDirectoryTest {
protected:
    void SetUp() override {
        ScratchDirectoryTest::SetUp();
        GuiSettings &gui = GuiSettings::getInstance();
        gui.tool = true;
        gui.fileRefreshThreadSleep = 5;
        gui.fileModifyGracePeriod = 5;
        manager().setHost(&host);
    }

    void TearDown() override {
        manager().exit();
        manager().setHost(nullptr);
        ScratchDirectoryTest::TearDown();
    }

    static FileRefreshManager &manager() { return FileRefreshManager::getInstance(); }

    CountingFile &loadedFile(const std::string &path, const std::string &content) {
        writeFile(path, content);
        CountingFile &file = host.add(path);
        EXPECT_TRUE(file.File::load(false));
        return file;
    }

    // Runs frames (the emptiness test, and the reload when files wait) until `done`;
    // false when that takes longer than any machine should need.
    bool runFramesUntil(const std::function<bool()> &done) {
        const uint64_t deadline = SystemTime::getMonotonicTimeInMilliseconds() + 30000;
        while (!done()) {
            if (SystemTime::getMonotonicTimeInMilliseconds() > deadline) {
                return false;
            }
            if (manager().isModified()) {
                manager().reloadModified();
                batches++;
            }
            SystemTime::sleepInMilliseconds(1);
        }
        return true;
    }

    // Frames until the watcher has completed `walks` more walks.
    bool runWalks(uint64_t walks) {
        const uint64_t target = manager().getWalkCount() + walks;
        return runFramesUntil([target] { return manager().getWalkCount() >= target; });
    }

    TestHost host;
    int batches = 0;
};

TEST_F(FileRefreshManagerTest, OutsideToolModeNoThreadRunsButMarkedFilesStillReload) {
    GuiSettings::getInstance().tool = false;
    CountingFile &file = loadedFile("a.txt", "one");
    const uint64_t walks = manager().getWalkCount();
    EXPECT_TRUE(manager().start());
    EXPECT_FALSE(manager().isRunning());
    EXPECT_FALSE(manager().isModified());
    EXPECT_EQ(manager().getWalkCount(), walks);

    manager().markFileForRefresh(&file);
    ASSERT_TRUE(manager().isModified());
    manager().reloadModified();
    EXPECT_EQ(file.loads, 1);
    EXPECT_EQ(host.redraws, 1);
    EXPECT_EQ(host.titleRestored, 1);
    EXPECT_TRUE(manager().exit());
}

TEST_F(FileRefreshManagerTest, FilesSavedTogetherAreReloadedOnceInOneBatch) {
    CountingFile &first = loadedFile("first.txt", "one");
    CountingFile &second = loadedFile("second.txt", "one");
    CountingFile &untouched = loadedFile("untouched.txt", "one");
    // The new size makes the change visible within the second the files were loaded.
    writeFile("first.txt", "first, changed");
    writeFile("second.txt", "second, changed");

    ASSERT_TRUE(manager().start());
    EXPECT_TRUE(manager().isRunning());
    ASSERT_TRUE(runFramesUntil([&] { return first.loads > 0 || second.loads > 0; }));
    EXPECT_EQ(batches, 1);
    EXPECT_EQ(first.loads, 1);
    EXPECT_EQ(second.loads, 1);
    EXPECT_STREQ(first.getData(), "first, changed");
    // A reload found by the watcher leaves the clock running.
    EXPECT_FALSE(first.pausedDuringLoad);
    EXPECT_FALSE(host.paused);

    // Loaded, the files are no longer modified: later walks mark nothing.
    ASSERT_TRUE(runWalks(3));
    EXPECT_EQ(first.loads, 1);
    EXPECT_EQ(second.loads, 1);
    EXPECT_EQ(untouched.loads, 0);
    EXPECT_EQ(batches, 1);

    // A file whose load fails keeps its old data (and, as its last load did not move,
    // is tried again) until it can be read.
    writeFile("first.txt", "");
    ASSERT_TRUE(runFramesUntil([&] { return first.loads >= 2; }));
    EXPECT_STREQ(first.getData(), "first, changed");
    writeFile("first.txt", "first, changed again");
    ASSERT_TRUE(runFramesUntil([&] { return std::string(first.getData()) == "first, changed again"; }));
}

TEST_F(FileRefreshManagerTest, ForcedReloadMarksEveryRefreshableFileAndPausesOnlyDuringTheReload) {
    addEmbeddedResources(EmbeddedResourceManager::getInstance());
    CountingFile &compiledIn = host.add("_embedded/Core.js");
    ASSERT_FALSE(compiledIn.isRefreshable());

    std::string log = captureLog([] { manager().forceReload(); });
    EXPECT_NE(log.find("No files marked for reload"), std::string::npos) << log;
    EXPECT_FALSE(manager().isForceReload());
    EXPECT_FALSE(manager().isModified());

    CountingFile &file = loadedFile("a.txt", "one");
    log = captureLog([] {
        manager().forceReload();
        manager().forceReload();
    });
    EXPECT_NE(log.find("Marking file 'a.txt' for refresh"), std::string::npos) << log;
    EXPECT_NE(log.find("Reload in progress"), std::string::npos) << log;
    EXPECT_TRUE(manager().isForceReload());
    ASSERT_TRUE(manager().isModified());
    log = captureLog([] { manager().reloadModified(); });
    EXPECT_NE(log.find("Reloading 1 file(s)"), std::string::npos) << log;
    EXPECT_EQ(file.loads, 1);
    EXPECT_EQ(compiledIn.loads, 0);
    EXPECT_TRUE(file.pausedDuringLoad);
    EXPECT_FALSE(host.paused);
    EXPECT_FALSE(manager().isForceReload());

    // Paused before, paused after.
    host.paused = true;
    manager().forceReload();
    manager().reloadModified();
    EXPECT_EQ(file.loads, 2);
    EXPECT_TRUE(host.paused);
}

TEST_F(FileRefreshManagerTest, FileMarkedTwiceIsReloadedTwiceInOneFrame) {
    CountingFile &file = loadedFile("a.txt", "one");
    manager().markFileForRefresh(&file);
    manager().markFileForRefresh(&file);
    manager().markFileForRefresh(nullptr);
    ASSERT_TRUE(manager().isModified());
    const std::string log = captureLog([] { manager().reloadModified(); });
    EXPECT_EQ(file.loads, 2);
    EXPECT_NE(log.find("NULL file in reloading"), std::string::npos) << log;
    EXPECT_FALSE(manager().isModified());
}

TEST_F(FileRefreshManagerTest, WatcherStopsAndStartsAgain) {
    CountingFile &file = loadedFile("a.txt", "one");
    ASSERT_TRUE(manager().start());
    ASSERT_TRUE(runWalks(1));

    // Stops even while it waits for a snapshot that no frame hands it.
    EXPECT_TRUE(manager().exit());
    EXPECT_FALSE(manager().isRunning());
    const uint64_t walks = manager().getWalkCount();
    writeFile("a.txt", "changed while stopped");
    for (int i = 0; i < 20; i++) {
        EXPECT_FALSE(manager().isModified());
        SystemTime::sleepInMilliseconds(1);
    }
    EXPECT_EQ(manager().getWalkCount(), walks);

    // Started twice: the second start replaces the running watcher.
    ASSERT_TRUE(manager().start());
    ASSERT_TRUE(manager().start());
    ASSERT_TRUE(runFramesUntil([&] { return file.loads == 1; }));
    EXPECT_GT(manager().getWalkCount(), walks);
    EXPECT_STREQ(file.getData(), "changed while stopped");
}

}  // namespace
