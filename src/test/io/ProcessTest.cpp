// Command templates split without a shell, whole-argument substitution, and running
// programs with captured output, fed input and their exit status.
#include "io/Process.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Holds a command template and the arguments it must split into.
struct SplitCase {
    const char *commandLine;
    std::vector<std::string> expected;
};

class ProcessSplit : public ::testing::TestWithParam<SplitCase> {};

// Each template must split successfully and give exactly the expected arguments.
TEST_P(ProcessSplit, SplitsLikeAShell) {
    Process::Arguments arguments;
    ASSERT_TRUE(Process::splitArguments(GetParam().commandLine, arguments));
    EXPECT_EQ(arguments, GetParam().expected);
}

// In these cases quotes group text and are removed, and '' gives an empty argument. Inside double
// quotes a backslash escapes " and $ but is kept before other characters, so \n keeps its
// backslash. The sequence '\'' joins into one argument holding an apostrophe, and |, ; and > are
// plain characters.
INSTANTIATE_TEST_SUITE_P(
    Templates, ProcessSplit,
    ::testing::Values(
        SplitCase{"diff --ignore-all-space --unified '<oldFile>' '<newFile>'",
                  {"diff", "--ignore-all-space", "--unified", "<oldFile>", "<newFile>"}},
        SplitCase{"  a\tb  ", {"a", "b"}}, SplitCase{"", {}}, SplitCase{"x '' y", {"x", "", "y"}},
        SplitCase{R"(say "a \"b\" \$c \n" 'it'\''s' d\ e)", {"say", R"(a "b" $c \n)", "it's", "d e"}},
        SplitCase{"cmd --label='<oldFile> (old)'", {"cmd", "--label=<oldFile> (old)"}},
        SplitCase{"a|b;c>d", {"a|b;c>d"}}));

TEST(ProcessSplit, RefusesUnterminatedQuotes) {
    Process::Arguments arguments;
    // Each of these lines ends inside a quote or after a lone backslash.
    for (const char *line : {"diff 'open", "diff \"open", "diff trailing\\"}) {
        EXPECT_FALSE(Process::splitArguments(line, arguments)) << line;
    }
}

TEST(ProcessSubstitute, ReplacesTheFirstPlaceholderOnlyAndNeverInsideAValue) {
    const Process::Arguments arguments = {"tool", "<type>", "--out=<file>.log", "<file>", "<type>"};
    const Process::Arguments result =
        Process::substitute(arguments, {{"<file>", "a <type> b"}, {"<type>", "frag"}, {"<none>", "x"}});
    EXPECT_EQ(result, (Process::Arguments{"tool", "frag", "--out=a <type> b.log", "<file>", "<type>"}));
}

TEST(ProcessCommandLine, QuotesWhatAShellWouldRead) {
    // An argument with characters a shell would read gets single quotes, an apostrophe inside one
    // becomes '\'', and an empty argument becomes ''.
    EXPECT_EQ(Process::toCommandLine({"diff", "-u", "/tmp/a b", "it's", "", "$x;y"}),
              "diff -u '/tmp/a b' 'it'\\''s' '' '$x;y'");
}

TEST(ProcessRun, HostileValuesStayOneArgument) {
    const std::string hostile = "a b'; touch pwned; echo \"$(id)\" `id` > out | cat";
    // printf receives the format, the whole value as a single argument, and tail, and prints each
    // one followed by |. Nothing in the value is run, and no file appears.
    Process::Result result = Process::run("printf '%s|' '<value>' tail", {{"<value>", hostile}});
    ASSERT_TRUE(result.started);
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.output, hostile + "|tail|");
    EXPECT_FALSE(std::filesystem::exists("pwned"));
}

TEST(ProcessRun, ReportsExitStatusAndMissingPrograms) {
    EXPECT_EQ(Process::run("sh -c 'exit 3'").exitStatus, 3);
    // A child killed by signal 9 reports 128 + 9 = 137.
    EXPECT_EQ(Process::run("sh -c 'kill -9 $$'").exitStatus, 128 + 9);
    // A missing program, an empty command and a template that fails to split all give NOT_STARTED.
    for (const char *command : {"engine-no-such-program --flag", "", "sh 'unterminated"}) {
        Process::Result result = Process::run(command);
        EXPECT_FALSE(result.started) << command;
        EXPECT_EQ(result.exitStatus, Process::NOT_STARTED) << command;
    }
}

TEST(ProcessRun, FeedsStandardInput) {
    Process process;
    ASSERT_TRUE(process.start({"tr", "a-z", "A-Z"}, true, true));
    EXPECT_TRUE(process.isRunning());
    // 10 is the byte length of "frame data".
    ASSERT_TRUE(process.writeInput("frame data", 10));
    // tr finishes its output only at end of input, so the input is closed before the output is
    // read.
    process.closeInput();
    EXPECT_EQ(process.readOutput(), "FRAME DATA");
    EXPECT_EQ(process.wait(), 0);
    EXPECT_FALSE(process.isRunning());
    // After wait, any further input is refused.
    EXPECT_FALSE(process.writeInput("late", 4));
}

}  // namespace
