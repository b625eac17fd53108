// Resolution, loading, history, modification test and directory listing of File.
#include "io/EmbeddedResourceManager.h"
#include "io/FileClock.h"
#include "io/FileTestSupport.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <sys/stat.h>

namespace {

using FileTest = ScratchDirectoryTest;

// The test registers this with strlen("compiled-in"), which is 11 bytes, so the resource holds the
// text without the literal's terminating NUL.
const unsigned char embeddedText[] = "compiled-in";

// Every combination of where a name exists; the first place that holds it wins.
struct PrecedenceCase {
    bool inProject;
    bool inWorkingDirectory;
    bool compiledIn;
    // Also the name the File must report: the "project/" prefix appears only when the project copy
    // wins.
    const char *expectedPath;
    // Besides the content, the value "compiled-in" marks the one case in which the File must not
    // be refreshable.
    const char *expectedData;
};

class FilePrecedence : public ScratchDirectoryTest, public ::testing::WithParamInterface<PrecedenceCase> {};

TEST_P(FilePrecedence, ProjectThenWorkingDirectoryThenCompiledIn) {
    const PrecedenceCase &c = GetParam();
    const std::string name = "_embedded/precedence.txt";
    // The project path is set before any file is written, because File resolves its name when it
    // is constructed.
    std::filesystem::create_directory("project");
    setProjectPathQuietly("project");
    if (c.inProject) {
        writeFile("project/" + name, "project");
    }
    if (c.inWorkingDirectory) {
        writeFile(name, "working");
    }
    if (c.compiledIn) {
        // The resource manager is reached through getInstance, so this registration is visible to
        // the File constructed below.
        EmbeddedResourceManager::getInstance().addResource(name, embeddedText, strlen("compiled-in"));
    }

    // Resolution happens in the constructor: the path is checked right after it, before any load.
    File file(name);
    EXPECT_EQ(file.getFilePath(), c.expectedPath);
    EXPECT_EQ(file.getName(), c.expectedPath);
    EXPECT_TRUE(file.exists());
    EXPECT_TRUE(file.isFile());
    // Only a copy found on disk is expected to be refreshable, not the compiled-in bytes.
    EXPECT_EQ(file.isRefreshable(), std::string(c.expectedData) != "compiled-in");
    ASSERT_TRUE(file.load(false));
    // STREQ reads up to a NUL, so a terminator must follow the data, while getDataSize counts only
    // content bytes: 7 for "project" or "working", 11 for "compiled-in".
    EXPECT_STREQ(file.getData(), c.expectedData);
    EXPECT_EQ(file.getDataSize(), strlen(c.expectedData));
}

// Every case keeps the compiled-in copy and drops places from the top: the project copy wins when
// present, then the working-directory file, and the compiled-in bytes only when no file exists.
INSTANTIATE_TEST_SUITE_P(
    Places, FilePrecedence,
    ::testing::Values(PrecedenceCase{true, true, true, "project/_embedded/precedence.txt", "project"},
                      PrecedenceCase{true, false, true, "project/_embedded/precedence.txt", "project"},
                      PrecedenceCase{false, true, true, "_embedded/precedence.txt", "working"},
                      PrecedenceCase{false, false, true, "_embedded/precedence.txt", "compiled-in"}));

TEST_F(FileTest, CompiledInFileIsNeverModifiedAndKeepsItsSize) {
    // The array is 8 bytes: "abc", an inner NUL, "def" and the literal's own NUL. Only 7 are
    // registered, so the inner NUL must not cut the size down to strlen's 3.
    const unsigned char bytes[] = "abc\0def";
    EmbeddedResourceManager::getInstance().addResource("_embedded/binary.bin", bytes, 7);
    File file("_embedded/binary.bin");
    EXPECT_FALSE(file.isRefreshable());
    EXPECT_FALSE(file.isDirectory());
    EXPECT_EQ(file.getFileSize(), 7u);
    // A compiled-in resource has no file time, so its last-modified time reads as 0 ms.
    EXPECT_EQ(file.getLastModified().getMilliseconds(), 0u);
    ASSERT_TRUE(file.load(false));
    EXPECT_EQ(file.getDataSize(), 7u);
    // Comparing 8 bytes also checks that a NUL follows the 7 data bytes.
    EXPECT_EQ(memcmp(file.getData(), bytes, 8), 0);
    EXPECT_EQ(file.getLastLoaded().getMilliseconds(), 0u);
    // Compiled-in data has no file that could change, so modified() stays false.
    EXPECT_FALSE(file.modified());
}

// Missing, empty and non-regular paths: each is refused with its own entry.
struct BadPathCase {
    const char *name;
    const char *expectedEntry;
};

class FileBadPath : public ScratchDirectoryTest, public ::testing::WithParamInterface<BadPathCase> {};

TEST_P(FileBadPath, LoadFailsWithItsEntry) {
    // All three non-missing kinds are created for every case. mkfifo makes a named pipe with
    // owner-only read and write permission (0600).
    writeFile("empty.txt", "");
    std::filesystem::create_directory("folder.txt");
    ASSERT_EQ(mkfifo("pipe.txt", 0600), 0);
    const BadPathCase &c = GetParam();
    File file(c.name);
    std::string log = captureLog([&] { EXPECT_FALSE(file.load(false)); });
    // The entry includes its level heading and a line break, so both the level and the text are
    // checked.
    EXPECT_NE(log.find(c.expectedEntry), std::string::npos) << log;
    // A refused load must leave no version in the history, no data and a size of 0 for all four
    // kinds.
    EXPECT_EQ(file.getHistorySize(), 0);
    EXPECT_FALSE(file.isLoaded());
    EXPECT_EQ(file.getData(), nullptr);
    EXPECT_EQ(file.getFileSize(), 0u);
}

// Missing and empty files are warnings. A directory and a pipe both fail to open and share one
// error text.
INSTANTIATE_TEST_SUITE_P(
    Paths, FileBadPath,
    ::testing::Values(BadPathCase{"missing.txt", "WARNING:\nFile 'missing.txt' does not exist."},
                      BadPathCase{"empty.txt", "WARNING:\nCan't read 'empty.txt' to data. File is empty."},
                      BadPathCase{"folder.txt", "ERROR:\nCould not open file 'folder.txt' for reading."},
                      BadPathCase{"pipe.txt", "ERROR:\nCould not open file 'pipe.txt' for reading."}));

TEST_F(FileTest, OnlyRegularFilesAreFiles) {
    std::filesystem::create_directory("folder");
    ASSERT_EQ(mkfifo("pipe", 0600), 0);
    writeFile("plain", "x");
    File folder("folder");
    File pipe("pipe");
    File plain("plain");
    File missing("missing");
    EXPECT_TRUE(folder.exists());
    EXPECT_TRUE(folder.isDirectory());
    EXPECT_FALSE(folder.isFile());
    EXPECT_TRUE(pipe.exists());
    // A pipe exists but is neither a regular file nor a directory.
    EXPECT_FALSE(pipe.isFile());
    EXPECT_FALSE(pipe.isDirectory());
    EXPECT_TRUE(plain.isFile());
    EXPECT_FALSE(plain.isDirectory());
    EXPECT_FALSE(missing.exists());
    EXPECT_FALSE(missing.isFile());
    // An unresolved name keeps its path exactly as given.
    EXPECT_EQ(missing.getFilePath(), "missing");
    EXPECT_EQ(missing.getLastModified().getMilliseconds(), 0u);
}

TEST_F(FileTest, UnreadableFileIsAnOpenError) {
    // Permission bits do not stop a process with effective user id 0, so the read would succeed.
    if (geteuid() == 0) {
        GTEST_SKIP() << "permissions do not stop the super-user";
    }
    writeFile("secret.txt", "x");
    // Mode 0 clears every permission bit, so opening the file for reading fails.
    ASSERT_EQ(chmod("secret.txt", 0), 0);
    File file("secret.txt");
    std::string log = captureLog([&] { EXPECT_FALSE(file.load(false)); });
    EXPECT_NE(log.find("Could not open file 'secret.txt' for reading."), std::string::npos) << log;
}

TEST_F(FileTest, BaseLoadCannotRollBack) {
    writeFile("a.txt", "a");
    File file("a.txt");
    ASSERT_TRUE(file.load(false));
    // load(true) asks for a roll-back. The base load refuses it and logs the refusal.
    std::string log = captureLog([&] { EXPECT_FALSE(file.load(true)); });
    EXPECT_NE(log.find("Rollback not supported. file:'a.txt'"), std::string::npos) << log;
    // The refusal leaves only the version from the first load.
    EXPECT_EQ(file.getHistorySize(), 1);
}

// Three loads of "one", "two", "three" with a given history size keep the newest
// historySize + 1 versions; loadRaw(1) then appends a copy of the previous one.
struct HistoryCase {
    int historySize;
    // After three loads the count is min(3, historySize + 1): size 0 gives 1, 1 gives 2, and 2
    // gives 3.
    int expectedCount;
    const char *expectedAfterRollback;  // null: the roll-back must fail
};

class FileHistory : public ScratchDirectoryTest, public ::testing::WithParamInterface<HistoryCase> {};

TEST_P(FileHistory, KeepsTheNewestVersions) {
    const HistoryCase &c = GetParam();
    // File reads this global setting. The fixture's TearDown restores it.
    GuiSettings::getInstance().fileHistorySize = c.historySize;
    // One File serves all three writes, and each load rereads the disk.
    File file("versions.txt");
    for (const char *content : {"one", "two", "three"}) {
        writeFile("versions.txt", content);
        ASSERT_TRUE(file.load(false));
    }
    EXPECT_EQ(file.getHistorySize(), c.expectedCount);
    EXPECT_STREQ(file.getData(), "three");

    // loadRaw(1) rolls back one version. With history size 0 only "three" is kept, so there is
    // nothing to roll back to.
    std::string log = captureLog([&] { EXPECT_EQ(file.loadRaw(1), c.expectedAfterRollback != nullptr); });
    if (c.expectedAfterRollback == nullptr) {
        EXPECT_NE(log.find("Attempted to load non-existing file 'versions.txt' from history!"), std::string::npos);
        EXPECT_STREQ(file.getData(), "three");
        EXPECT_EQ(file.getHistorySize(), c.expectedCount);
    } else {
        // With size 1 the history is ["two","three"]. Appending a copy of "two" and keeping the
        // newest 2 gives ["three","two"], so the count stays 2.
        EXPECT_STREQ(file.getData(), c.expectedAfterRollback);
        EXPECT_EQ(file.getHistorySize(), c.expectedCount);
        // The version rolled over is still there, now as the previous one.
        ASSERT_TRUE(file.loadRaw(1));
        // Worked for size 2: ["one","two","three"] becomes ["two","three","two"], and the previous
        // entry is "three" again.
        EXPECT_STREQ(file.getData(), "three");
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, FileHistory,
                         ::testing::Values(HistoryCase{0, 1, nullptr}, HistoryCase{1, 2, "two"},
                                           HistoryCase{2, 3, "two"}));

TEST_F(FileTest, RollBackCopiesUpToTheFirstNul) {
    File file("a.txt");
    // This is 8 bytes with a NUL inside, so "tail" lies past the first NUL.
    file.addData(makeFileBuffer("old\0tail", 8));
    file.addData(makeFileBuffer("new", 3));
    // The roll-back copies "old" only up to the first NUL, which is why the size becomes 3 rather
    // than 8.
    ASSERT_TRUE(file.loadRaw(1));
    EXPECT_EQ(file.getDataSize(), 3u);
    EXPECT_STREQ(file.getData(), "old");
    // A null buffer is refused with a log entry and adds nothing, so the count stays where the
    // roll-back left it.
    std::string log = captureLog([&] { file.addData(nullptr); });
    EXPECT_NE(log.find("Attempting to add NULL data for file 'a.txt'."), std::string::npos);
    EXPECT_EQ(file.getHistorySize(), 2);
}

TEST_F(FileTest, CopyOwnsItsOwnBuffers) {
    writeFile("a.txt", "content");
    File file("a.txt");
    ASSERT_TRUE(file.load(false));
    File copy(file);
    EXPECT_STREQ(copy.getData(), "content");
    // The copy holds its own buffer: the pointers differ.
    EXPECT_NE(copy.getData(), file.getData());
    // Replacing the copy's data leaves the original untouched. Replacing also keeps the copy at
    // one version instead of adding another.
    ASSERT_TRUE(copy.replaceData(makeFileBuffer("other", 5)));
    EXPECT_STREQ(file.getData(), "content");
    EXPECT_EQ(copy.getHistorySize(), 1);
}

// Every way an editor saves, each seen by the first test after it, once the file has
// been still for one grace period: the change is dated by the file, not by the test
// that first noticed it. The saves follow the load at once, all within the same second.
struct SaveCase {
    const char *name;
    std::function<void()> save;
};

// gtest calls this to print a parameter. The std::function member has no printer of its own, so
// only the case name is shown.
void PrintTo(const SaveCase &c, std::ostream *out) {
    *out << c.name;
}

class FileSave : public ScratchDirectoryTest, public ::testing::WithParamInterface<SaveCase> {};

TEST_P(FileSave, IsSeenByTheFirstTestAfterOneGracePeriod) {
    writeFile("watched.txt", "first");
    // Written before the load: renamed over the file later, it is older than the load.
    writeFile("prepared.txt", "other");
    File file("watched.txt");
    // With a 30 ms grace period, a change is reported only once the file has been still for that
    // long.
    file.setModifyGracePeriod(30);
    EXPECT_FALSE(file.modified());  // nothing loaded yet
    ASSERT_TRUE(file.load(false));
    EXPECT_FALSE(file.modified());

    // Some file systems date changes in ticks of a few milliseconds.
    SystemTime::sleepInMilliseconds(20);
    // The save happens right after the load, within the same second of file time.
    GetParam().save();
    std::string log = captureLog([&] { EXPECT_TRUE(file.modified()); });
    EXPECT_NE(log.find("File is modified! 'watched.txt', lastmodified:"), std::string::npos) << log;
    // "waits:1" shows that the settle loop waited exactly one grace period before reporting.
    EXPECT_NE(log.find("waits:1\n"), std::string::npos) << log;
    EXPECT_TRUE(file.modified());  // still modified until it is loaded again

    ASSERT_TRUE(file.load(false));
    EXPECT_FALSE(file.modified());
    // The load is dated by the file's modification time, not the clock. This is how the
    // delete-and-rename case is caught even though the replacement file is older than the first
    // load.
    EXPECT_EQ(file.getLastLoaded().getMilliseconds(), file.getLastModified().getMilliseconds());
}

void saveText(const char *path, const char *text) {
    // A truncating write rewrites the same file in place.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

void renameOver(const char *from, const char *to) {
    // An ASSERT failure inside a void helper returns only from the helper.
    ASSERT_EQ(std::rename(from, to), 0);
}

// The four saves are: in place with a new size; in place with the same 5 bytes as "first"; a
// same-size new file renamed over; and a delete followed by renaming a file written before the
// load. Same size in the same second means size alone cannot reveal the change.
INSTANTIATE_TEST_SUITE_P(
    Saves, FileSave,
    ::testing::Values(SaveCase{"OtherSizeInPlace", [] { saveText("watched.txt", "second!"); }},
                      SaveCase{"SameSizeInPlace", [] { saveText("watched.txt", "secon"); }},
                      SaveCase{"SameSizeRenamedOver",
                               [] {
                                   saveText("saving.txt", "secon");
                                   renameOver("saving.txt", "watched.txt");
                               }},
                      SaveCase{"OlderFileDeletedAndRenamed",
                               [] {
                                   std::filesystem::remove("watched.txt");
                                   renameOver("prepared.txt", "watched.txt");
                               }}),
    [](const ::testing::TestParamInfo<SaveCase> &info) { return std::string(info.param.name); });

// A long song or video is a large file: one over 512 MiB is read whole like any other.
TEST_F(FileTest, AFileOfAnySizeIsRead) {
    // 513 × 1024 × 1024 = 537,919,488 bytes, 1 MiB past 512 MiB.
    const uint64_t size = 513ull * 1024 * 1024;
    writeFile("huge.bin", "");
    std::filesystem::resize_file("huge.bin", size);  // sparse: no disk space taken
    File file("huge.bin");
    std::string log = captureLog([&] { EXPECT_TRUE(file.load(false)); });
    // The load must not log any error for the size.
    EXPECT_EQ(log.find("ERROR"), std::string::npos) << log;
    EXPECT_TRUE(file.isLoaded());
    EXPECT_EQ(file.getDataSize(), size);
}

TEST_F(FileTest, VanishedFileIsNotModified) {
    writeFile("gone.txt", "first");
    File file("gone.txt");
    file.setModifyGracePeriod(10);
    ASSERT_TRUE(file.load(false));
    std::filesystem::remove("gone.txt");
    // 30 ms is well past the 10 ms grace period, so a settle would have finished.
    SystemTime::sleepInMilliseconds(30);
    // A file removed after the load is not reported as modified.
    EXPECT_FALSE(file.modified());
}

TEST_F(FileTest, SettleLoopEndsWhenAskedToStop) {
    writeFile("watched.txt", "first");
    File file("watched.txt");
    file.setModifyGracePeriod(10);
    ASSERT_TRUE(file.load(false));
    // The new content has a different size, so the change is certain.
    writeFile("watched.txt", "second version");
    std::atomic<bool> stop{true};
    // When stop is already set, the settle loop returns false without reporting.
    EXPECT_FALSE(file.modified(&stop));
    stop = false;
    // With stop cleared, the same pending change is reported.
    EXPECT_TRUE(file.modified(&stop));
}

// A wall clock that moves only when the test or the settle loop says so; while
// `growing` is set, each of the loop's sleeps appends a byte to the file, so the file
// changes during every wait whatever the machine's speed.
class SteppedFileClock {
public:
    // An hour ahead of the system clock: the file's status times (whole seconds of
    // the real clock) then never pass the stepped times.
    SteppedFileClock() {
        now = SystemTime::getTimeInMilliseconds() + 3600 * 1000;
        // The first callable gives the stepped time. The second stands in for a sleep: it advances
        // the time by the requested amount and, while growing is set, appends one byte.
        setFileClock({[] { return now; }, [](uint64_t milliseconds) {
                            now += milliseconds;
                            if (growing) {
                                // Opening in append mode adds one "y" per sleep, so the size
                                // changes during every wait.
                                std::ofstream(growingPath, std::ios::binary | std::ios::app) << "y";
                            }
                        }});
    }
    ~SteppedFileClock() {
        // The system clock is restored so that later tests use real time again.
        setFileClock(systemFileClock());
        growing = false;
    }
    void advance(uint64_t milliseconds) { now += milliseconds; }
    void setGrowing(const char *path) {
        growingPath = path;
        growing = path != nullptr;
    }

private:
    // The members are static because the callables passed to setFileClock capture nothing.
    static inline uint64_t now = 0;
    static inline bool growing = false;
    static inline const char *growingPath = nullptr;
};

TEST_F(FileTest, FileThatKeepsGrowingIsNotReportedUntilItSettles) {
    SteppedFileClock clock;
    writeFile("growing.txt", "x");
    File file("growing.txt");
    file.setModifyGracePeriod(30);
    ASSERT_TRUE(file.load(false));
    // 5 ms pass on the stepped clock between the load and the change.
    clock.advance(5);
    // The file changed, and from then on it grows during every wait, never still for a
    // grace period.
    writeFile("growing.txt", "xy");
    clock.setGrowing("growing.txt");
    // The file never stays still for 30 ms, so the loop gives up after its waits and reports
    // nothing.
    std::string log = captureLog([&] { EXPECT_FALSE(file.modified()); });
    EXPECT_NE(log.find("File is still changing, testing it again later. 'growing.txt', waits:40"), std::string::npos)
        << log;
    // The size is the 2 bytes of "xy" plus one "y" for each sleep of the settle loop.
    EXPECT_EQ(file.getFileSize(), 2u + File::MAX_SETTLE_WAITS);

    clock.setGrowing(nullptr);
    // 60 ms is two grace periods with no change, so one wait is enough on the next call.
    clock.advance(60);
    log = captureLog([&] { EXPECT_TRUE(file.modified()); });
    EXPECT_NE(log.find("File is modified! 'growing.txt'"), std::string::npos) << log;
    EXPECT_NE(log.find("waits:1\n"), std::string::npos) << log;
}

struct ProjectPathCase {
    const char *argument;
    const char *expected;
    const char *expectedEntry;
};

class ProjectPath : public ScratchDirectoryTest, public ::testing::WithParamInterface<ProjectPathCase> {};

TEST_P(ProjectPath, SetsADirectoryWithATrailingSlash) {
    std::filesystem::create_directory("demo");
    writeFile("plain.txt", "x");
    const ProjectPathCase &c = GetParam();
    // setProjectPath logs its result at a level that depends on the outcome.
    std::string log = captureLog([&] { setProjectPath(c.argument); });
    // A directory gets a trailing slash added only when it lacks one. A missing path or a
    // non-directory leaves the project path empty.
    EXPECT_EQ(getProjectPath(), c.expected);
    EXPECT_NE(log.find(c.expectedEntry), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, ProjectPath,
    ::testing::Values(ProjectPathCase{"demo", "demo/", "INFO:\nProject path: demo/"},
                      ProjectPathCase{"demo/", "demo/", "INFO:\nProject path: demo/"},
                      ProjectPathCase{"missing", "", "TRACE:\nProject path 'missing' not existing. Using current directory."},
                      ProjectPathCase{"plain.txt", "", "ERROR:\nProject path is not a directory: 'plain.txt'"}));

// The extension is taken after the last dot in the whole path, so "a/b.c/noext" gives "c/noext"
// and ".hidden" gives "hidden".
TEST(FileExtension, TextAfterTheLastDotOfTheWholePath) {
    const std::pair<const char *, const char *> cases[] = {
        {"shader.fs", "fs"}, {"a/b.c/noext", "c/noext"}, {"noext", ""}, {"x.fs.part", "part"}, {"dir/.hidden", "hidden"}};
    for (const auto &c : cases) {
        EXPECT_EQ(File(c.first).getExtension(), c.second) << c.first;
    }
}

TEST_F(FileTest, DirectoryListingResolvesEachEntry) {
    writeFile("list/a.js", "a");
    writeFile("list/b.fs", "b");
    // Subdirectories are listed alongside files.
    std::filesystem::create_directory("list/sub");
    File directory("list");
    std::vector<File> files = directory.getDirectoryFiles();
    std::vector<std::string> names;
    for (const File &file : files) {
        names.push_back(file.getFilePath());
        // Listing only resolves each entry; it loads none of them.
        EXPECT_FALSE(file.isLoaded());
    }
    // The names are sorted because the test does not rely on the listing's order.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"list/a.js", "list/b.fs", "list/sub"}));
    // A regular file and a missing name both list nothing.
    EXPECT_TRUE(File("list/a.js").getDirectoryFiles().empty());
    EXPECT_TRUE(File("nothing").getDirectoryFiles().empty());
}

TEST(ManagedMemoryObject, ClearingTheErrorClearsItsText) {
    File file("whatever");
    file.setErrorMessage("broken");
    file.setError(true);
    EXPECT_TRUE(file.isError());
    EXPECT_EQ(file.getErrorMessage(), "broken");
    // Clearing the error flag also empties the message.
    file.setError(false);
    EXPECT_FALSE(file.isError());
    EXPECT_EQ(file.getErrorMessage(), "");
}

}  // namespace
