// The diff of a file's last two versions through the configured command, on real files
// whose names carry spaces, quotes and shell metacharacters.
#include "io/FileTestSupport.h"

namespace {

// Points TMPDIR at an empty directory inside the scratch root, so tests can check that the diff
// leaves no temporary file behind. TearDown restores the earlier value.
class FileDiff : public ScratchDirectoryTest {
protected:
    void SetUp() override {
        ScratchDirectoryTest::SetUp();
        temporaryDirectory = root + "/tmp";
        std::filesystem::create_directory(temporaryDirectory);
        const char *previous = getenv("TMPDIR");
        previousTemporaryDirectory = previous ? previous : "";
        // This flag tells an unset TMPDIR apart from an empty one. TearDown then unsets the
        // variable instead of leaving it set to "".
        hadTemporaryDirectory = previous != nullptr;
        setenv("TMPDIR", temporaryDirectory.c_str(), 1);
    }

    void TearDown() override {
        if (hadTemporaryDirectory) {
            setenv("TMPDIR", previousTemporaryDirectory.c_str(), 1);
        } else {
            unsetenv("TMPDIR");
        }
        ScratchDirectoryTest::TearDown();
    }

    // A file with two loaded versions: "same\nold line\n", then "same\nnew line\n".
    File twoVersions(const std::string &name) {
        writeFile(name, "same\nold line\n");
        File file(name);
        file.setDiffEnabled(true);
        // EXPECT rather than ASSERT, because gtest's ASSERT macros cannot be used in a function
        // that returns a value.
        EXPECT_TRUE(file.load(false));
        writeFile(name, "same\nnew line\n");
        EXPECT_TRUE(file.load(false));
        return file;
    }

    bool temporaryDirectoryIsEmpty() const { return std::filesystem::is_empty(temporaryDirectory); }

    std::string temporaryDirectory;
    std::string previousTemporaryDirectory;
    bool hadTemporaryDirectory = false;
};

TEST_F(FileDiff, HostileNamesReachTheCommandAsWholeArguments) {
    // The names carry spaces, both quote kinds, `$()`, backticks, `|`, `&`, a leading dash and
    // quote-semicolon sequences. Each must reach the command as one argument, which the diff hunk
    // in the log confirms.
    const std::string names[] = {"plain.js", "with space.js", "it's \"quoted\".js", "$(touch pwned);`id`|x&.js",
                                 "-rf.js", "' ; touch pwned2 ; '.js"};
    for (const std::string &name : names) {
        File file = twoVersions(name);
        std::string log = captureLog([&] { EXPECT_TRUE(file.compareFiles()) << name; });
        EXPECT_NE(log.find("INFO:\nFile diff. file:'" + name + "', diff results:\n"), std::string::npos) << log;
        EXPECT_NE(log.find("\n-old line\n+new line\n"), std::string::npos) << log;
        // The diff output names the temporary files, which are created under TMPDIR with the
        // engine_diff_ prefix.
        EXPECT_NE(log.find("/engine_diff_"), std::string::npos) << log;
    }
    // Neither file exists in the working directory, so no part of a name was run as a command.
    EXPECT_FALSE(std::filesystem::exists("pwned"));
    EXPECT_FALSE(std::filesystem::exists("pwned2"));
    EXPECT_TRUE(temporaryDirectoryIsEmpty());
}

// There are three cases where no diff runs: a single version, diff disabled on the file, and diff
// switched off in GuiSettings. None of them logs anything or leaves a temporary file.
TEST_F(FileDiff, RunsOnlyWhenEnabledWithTwoVersions) {
    File single("single.js");
    writeFile("single.js", "a");
    single.setDiffEnabled(true);
    ASSERT_TRUE(single.load(false));
    File notEnabled = twoVersions("plain.js");
    notEnabled.setDiffEnabled(false);
    File switchedOff = twoVersions("other.js");
    std::string log = captureLog([&] {
        EXPECT_FALSE(single.compareFiles());
        EXPECT_FALSE(notEnabled.compareFiles());
        GuiSettings::getInstance().diff = false;
        EXPECT_FALSE(switchedOff.compareFiles());
    });
    EXPECT_EQ(log, "");
    EXPECT_TRUE(temporaryDirectoryIsEmpty());
}

// Commands that cannot run or fail: a warning, no diff output, no temporary file left.
struct FailingCommandCase {
    const char *command;
    const char *expectedEntry;
};

// Reuses FileDiff's TMPDIR setup for each failing command.
class FileDiffFailure : public FileDiff, public ::testing::WithParamInterface<FailingCommandCase> {};

TEST_P(FileDiffFailure, WarnsAndCleansUp) {
    File file = twoVersions("a b.js");
    GuiSettings::getInstance().diffCommand = GetParam().command;
    std::string log = captureLog([&] { EXPECT_FALSE(file.compareFiles()); });
    EXPECT_NE(log.find(GetParam().expectedEntry), std::string::npos) << log;
    // No "File diff." entry means no diff result was reported for a failed command.
    EXPECT_EQ(log.find("File diff."), std::string::npos) << log;
    EXPECT_TRUE(temporaryDirectoryIsEmpty());
}

// The second command has an unclosed quote and no complete placeholder, so it is logged unchanged.
// The third runs diff against a path that does not exist, so the command starts but fails.
INSTANTIATE_TEST_SUITE_P(
    Commands, FileDiffFailure,
    ::testing::Values(FailingCommandCase{"engine-missing-diff '<oldFile>' '<newFile>'",
                                         "WARNING:\nCould not run diff. command:'engine-missing-diff "},
                      FailingCommandCase{"diff '<oldFile", "WARNING:\nCould not run diff. command:'diff '<oldFile'"},
                      FailingCommandCase{"diff '<oldFile>' '<newFile>.missing'",
                                         "WARNING:\nDiff command failed. command:'diff "}));

TEST_F(FileDiff, ReportsAnUnwritableTemporaryDirectory) {
    File file = twoVersions("a.js");
    // TMPDIR is changed only after both versions are loaded. The warning shows the temporary path
    // is built from TMPDIR at diff time.
    setenv("TMPDIR", (root + "/no-such-directory").c_str(), 1);
    std::string log = captureLog([&] { EXPECT_FALSE(file.compareFiles()); });
    EXPECT_NE(log.find("WARNING:\nCould not open temporary file for writing. temporaryFile:'"), std::string::npos)
        << log;
    EXPECT_NE(log.find("/no-such-directory/engine_diff_"), std::string::npos) << log;
}

}  // namespace
