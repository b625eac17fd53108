// The engine program playing tiny projects as a child process: the missing demo, the
// end of a short demo and a start position.
#include "support/TestSupport.h"
#include "support/TinyProject.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

// Google Test builds a new fixture for each test, so each test gets its own ScratchDirectory.
class PlayerProgramTest : public ::testing::Test {
protected:
    // A small window and the whole log on standard output.
    ProcessResult play(std::vector<std::string> arguments) {
        // These fixed options go after whatever arguments the caller passed in.
        for (const char *argument : {"--log-file=", "--log-level=1", "--resolution=64x36", "--fullscreen=false",
                                     "--vertical-sync=false"}) {
            arguments.emplace_back(argument);
        }
        arguments.push_back("--project-path=" + scratch.path());
        writeTextFile("settings.json", R"({"logger": {"showMessageBox": false}})");
        return runEngine(arguments);
    }

    ScratchDirectory scratch;
};

// Uses plain substring search, so an empty `part` always counts as found.
bool contains(const std::string &text, const std::string &part) {
    return text.find(part) != std::string::npos;
}

TEST_F(PlayerProgramTest, ProjectWithoutDemoScriptEndsWithTheFatalEntry) {
    writeTinyProject(scratch.path());
    // The name is relative, so this removes "Demo.js" from the current directory.
    std::remove("Demo.js");
    ProcessResult result = play({});
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(contains(result.out, " LOAD ")) << result.out;
    EXPECT_TRUE(contains(result.out, "FATAL:\nResource does not exist: 'Demo.js'\n")) << result.out;
    // The "Demo exited." line must be missing, because the fatal error stops the run before the
    // exit sequence.
    EXPECT_FALSE(contains(result.out, "Demo exited.")) << result.out;
}

TEST_F(PlayerProgramTest, ShortDemoEndsWithDemoFinishedAndTheExitSequence) {
    writeTinyProject(scratch.path());
    ProcessResult result = play({});
    EXPECT_EQ(result.status, 0) << result.out;
    size_t finished = result.out.find("DEBUG:\nDemo finished.\n");
    size_t exited = result.out.find(" EXIT ");
    EXPECT_NE(finished, std::string::npos) << result.out;
    EXPECT_NE(exited, std::string::npos) << result.out;
    // If either search failed, its npos is the largest size_t; the two EXPECT_NE checks above
    // report that case.
    EXPECT_LT(finished, exited);
    EXPECT_TRUE(contains(result.out, "INFO:\nDemo exited. Exiting time ")) << result.out;
}

TEST_F(PlayerProgramTest, StartPositionRewindsTheDemo) {
    TinyProject project;
    // A start position of 12.5 on a 12.7 s demo leaves 0.2 s to play, so the run still reaches
    // "Demo finished." quickly.
    project.length = 12.7;
    writeTinyProject(scratch.path(), project);
    ProcessResult result = play({"--start-position=12.5"});
    EXPECT_EQ(result.status, 0) << result.out;
    EXPECT_TRUE(contains(result.out, "INFO:\nRewinding demo to position: 12.50\n")) << result.out;
    EXPECT_TRUE(contains(result.out, "Demo finished.")) << result.out;

    // The project is rewritten with the default TinyProject values. Starting at 0 must not log any
    // rewind line.
    writeTinyProject(scratch.path());
    ProcessResult fromStart = play({"--start-position=0"});
    EXPECT_EQ(fromStart.status, 0) << fromStart.out;
    EXPECT_FALSE(contains(fromStart.out, "Rewinding")) << fromStart.out;
}

}  // namespace
