// The engine program as a child process: settings lookup, the log file, exit
// statuses, the profiler capture at a normal end, and the libraries it starts with.
#include "support/BuildPaths.h"
#include "support/TestSupport.h"
#include "support/TinyProject.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cstdio>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class ProgramTest : public ::testing::Test {
protected:
    // The player plays the working directory's project; a short demo ends by itself.
    ProgramTest() { writeTinyProject("."); }

    ScratchDirectory scratch;
};

bool contains(const std::string &text, const std::string &part) {
    return text.find(part) != std::string::npos;
}

TEST_F(ProgramTest, StartsWithDefaultsAndLogsIntoTheLogFile) {
    ProcessResult result = runEngine({"--log-level=1"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "");
    std::string log = readTextFile("stdout.log");
    EXPECT_TRUE(contains(log, " START ")) << log;
    EXPECT_TRUE(contains(log, "INFO:\nProgram '" + std::string(engineBinary) + "' starting. Demo version 0.0.1 (commit ")) << log;
    EXPECT_TRUE(contains(log, "DEBUG:\nPreloading time ")) << log;
    EXPECT_TRUE(contains(log, " EXIT ")) << log;
    EXPECT_TRUE(contains(log, "INFO:\nDemo exited. Exiting time ")) << log;
}

TEST_F(ProgramTest, SettingsFileUnderTheProjectPathComesFirst) {
    mkdir("data", 0755);
    writeTextFile("data/settings.json", R"({"logger": {"logLevel": 2}, "gui": {"logFile": "project.log"}})");
    writeTextFile("settings.json", "not json");
    ProcessResult result = runEngine({});
    EXPECT_EQ(result.status, 0) << result.out;
    EXPECT_TRUE(contains(readTextFile("project.log"), "Program '")) << readTextFile("project.log");
    EXPECT_FALSE(fileExists("stdout.log"));
}

TEST_F(ProgramTest, BrokenSettingsFileEndsBeforeTheStartEntry) {
    writeTextFile("settings.json", R"({"logger": {"logLevel": 2}, "gui": )");
    ProcessResult result = runEngine({});
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(contains(result.out, "Could not parse json! file:'settings.json'")) << result.out;
    EXPECT_TRUE(contains(result.out, "\nCould not load settings settings.json\n")) << result.out;
    EXPECT_FALSE(contains(result.out, "Program '"));
    EXPECT_FALSE(fileExists("stdout.log"));
}

// What is said before the log is open reaches whoever started the program: the usage
// text and the version on standard output, errors with their reason on standard
// error; the log file gets the same text.
TEST_F(ProgramTest, HelpVersionAndErrorsReachTheConsoleAndTheLog) {
    ProcessResult help = runEngine({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("USAGE: engine [options]\n\nOptions:\n  --help ", 0), 0u) << help.out;
    EXPECT_EQ(help.err, "");
    EXPECT_EQ(readTextFile("stdout.log"), help.out);

    ProcessResult version = runEngine({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("0.0.1 (", 0), 0u) << version.out;
    EXPECT_EQ(readTextFile("stdout.log"), version.out);

    const char *resolutionError = "Could not parse argument --resolution=12800x720: each side must be 1 to 9999\n";
    ProcessResult resolution = runEngine({"--resolution=12800x720"});
    EXPECT_EQ(resolution.status, 1);
    EXPECT_EQ(resolution.out, "");
    EXPECT_EQ(resolution.err, resolutionError);
    EXPECT_EQ(readTextFile("stdout.log"), resolutionError);

    ProcessResult unknown = runEngine({"--bogus"});
    EXPECT_EQ(unknown.status, 1);
    EXPECT_EQ(unknown.err.rfind("Unknown option: --bogus\n\nUSAGE: engine [options]\n", 0), 0u) << unknown.err;

    // Without a log file standard output is the log: the usage text comes once.
    writeTextFile("settings.json", R"({"gui": {"logFile": ""}})");
    EXPECT_EQ(runEngine({"--help"}).out, help.out);
    ProcessResult wrong = runEngine({"--tool"});
    EXPECT_EQ(wrong.status, 1);
    EXPECT_EQ(wrong.err, "Could not parse command line arguments! --tool: a value is required\n");
    EXPECT_EQ(wrong.out, wrong.err);

    // Appending keeps what the earlier runs wrote.
    writeTextFile("settings.json", R"({"gui": {"logFileAppend": true}})");
    EXPECT_EQ(runEngine({"--help"}).status, 0);
    EXPECT_EQ(runEngine({"--version"}).status, 0);
    EXPECT_EQ(runEngine({"--help=x"}).status, 1);
    std::string log = readTextFile("stdout.log");
    EXPECT_TRUE(contains(log, help.out + "0.0.1 (")) << log;
    EXPECT_TRUE(contains(log, ")\nCould not parse command line arguments! --help=x: --help takes no value\n")) << log;
}

TEST_F(ProgramTest, EmptyLogFileNameKeepsTheConsole) {
    writeTextFile("settings.json", R"({"gui": {"logFile": ""}, "logger": {"logLevel": 2}})");
    ProcessResult result = runEngine({});
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(contains(result.out, "Program '")) << result.out;
    EXPECT_FALSE(fileExists("stdout.log"));
}

// The log file is closed at the end of main; what is destroyed after it logs nothing
// and complains of nothing.
TEST_F(ProgramTest, ALogFileEndsWithTheProgramWithoutComplaint) {
    ProcessResult result = runEngine({"--log-file=run.log", "--log-level=0"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_TRUE(contains(readTextFile("run.log"), "Demo exited.")) << readTextFile("run.log");
}

TEST_F(ProgramTest, LogFileThatCannotBeOpenedLosesNothing) {
    ProcessResult result = runEngine({"--log-file=missing/dir/run.log", "--log-level=2"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "Could not open log file for writing: missing/dir/run.log\n");
    EXPECT_TRUE(contains(result.out, "Program '")) << result.out;
}

TEST_F(ProgramTest, ProfilerCaptureIsWrittenOnlyAfterANormalEnd) {
    const char *capture = "engine_easy_profiler_dump.prof";
    EXPECT_EQ(runEngine({"--profiler=true", "--profiler-listener=false", "--bogus"}).status, 1);
    EXPECT_FALSE(fileExists(capture));
    EXPECT_EQ(runEngine({"--profiler=true", "--profiler-listener=false"}).status, 0);
    std::string text = readTextFile(capture);
    EXPECT_EQ(text.rfind("engine-profile 1\nthread 0 Main\n", 0), 0u) << text;
    EXPECT_EQ(text.substr(text.size() - 4), "end\n");
}

TEST_F(ProgramTest, ProfilerListenerOnABusyPortIsAWarning) {
    // Whoever holds the port, the engine cannot take it.
    int holder = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(28077);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(holder, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0) {
        listen(holder, 1);
    }
    ProcessResult result = runEngine({"--profiler=true"});
    close(holder);
    std::string log = readTextFile("stdout.log");
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(contains(log, "WARNING:\nCould not start listening!\n")) << log;
    EXPECT_FALSE(fileExists("engine_easy_profiler_dump.prof"));
}

// The libraries opened when a demo first needs them (MIDI with JACK and Berkeley DB,
// models, video with cairo, HTTP) are not among those the dynamic loader maps before the program starts.
TEST(ProgramLibrariesTest, LibrariesOpenedOnDemandAreNotLoadedAtStart) {
    // The loader lists what it would map and stops; only the engine gets the variable.
    FILE *pipe = popen(("LD_TRACE_LOADED_OBJECTS=1 '" + std::string(engineBinary) + "' 2>&1").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string listing;
    char buffer[4096];
    for (size_t read; (read = fread(buffer, 1, sizeof(buffer), pipe)) > 0;) {
        listing.append(buffer, read);
    }
    EXPECT_EQ(pclose(pipe), 0) << listing;
    ASSERT_TRUE(contains(listing, "libSDL2")) << listing;
    for (const char *library : {"librtmidi", "libjack", "libdb-", "libassimp", "libtheoradec", "libcairo", "libcurl"}) {
        EXPECT_FALSE(contains(listing, library)) << library << "\n" << listing;
    }
}

}  // namespace
