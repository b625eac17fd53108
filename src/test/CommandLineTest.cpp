// Command line applied in this process (no log file, so standard output stays here);
// paths that end the program run as death tests with standard output on the error
// stream, where the test can read it.
#include "CommandLine.h"
#include "Settings.h"
#include "io/File.h"
#include "support/BuildPaths.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Prepends a program name, because parseCommandLine takes its first argument as the program path
// (see ProjectPathDefaultsBesideTheProgram). The vector is taken by value, so the caller's list is
// left unchanged.
void parse(std::vector<const char *> arguments) {
    arguments.insert(arguments.begin(), "engine");
    parseCommandLine(static_cast<int>(arguments.size()), const_cast<char **>(arguments.data()));
}

class CommandLineTest : public ::testing::Test {
protected:
    // Every test starts from the default engine state. An empty log file name keeps the run's
    // output on standard output.
    void SetUp() override {
        resetEngineState();
        GuiSettings::getInstance().logFile = "";
    }
    void TearDown() override { resetEngineState(); }
};

// One command line, and a check on the settings after it has been applied.
struct ApplyCase {
    std::vector<const char *> arguments;
    std::function<bool()> holds;
};

TEST_F(CommandLineTest, OptionsChangeTheirSettings) {
    GuiSettings &gui = GuiSettings::getInstance();
    WindowSettings &window = WindowSettings::getInstance();
    LoggerSettings &logger = LoggerSettings::getInstance();
    AudioSettings &audio = AudioSettings::getInstance();
    // The cases expect the following. Tool mode without an explicit level gives log level 2 and
    // turns vertical sync off. --editor=true turns tool mode on yet leaves level 3 and sync on.
    // With neither mode, the level is 3 and sync is on. "2x" yields level 2, --resolution also
    // sets the canvas width, --audio=false means mute, and of two --tool options only the first
    // counts.
    const ApplyCase cases[] = {
        {{"--tool=true", "--log-level=1"}, [&] { return gui.tool && logger.logLevel == 1 && !window.verticalSync; }},
        {{"--log-level", "1", "--tool", "true"}, [&] { return logger.logLevel == 1 && !window.verticalSync; }},
        {{"--vertical-sync=true", "--tool=true"}, [&] { return gui.tool && window.verticalSync && logger.logLevel == 2; }},
        {{"--tool=false"}, [&] { return !gui.tool && logger.logLevel == 3 && window.verticalSync; }},
        {{"--editor=true"}, [&] { return gui.editor && gui.tool && logger.logLevel == 3 && window.verticalSync; }},
        {{"--log-level=4", "--editor=true"}, [&] { return gui.editor && logger.logLevel == 4; }},
        {{"--editor=false"}, [&] { return !gui.editor && !gui.tool && logger.logLevel == 3; }},
        {{"--log-level=2x"}, [&] { return logger.logLevel == 2; }},
        {{"--log-level=0"}, [&] { return logger.logLevel == 0; }},
        {{"--log-level=5"}, [&] { return logger.logLevel == 5; }},
        {{"--audio=false"}, [&] { return audio.mute; }},
        {{"--audio-timer-source=true"}, [&] { return audio.timeSource; }},
        {{"--resolution=1280x720"},
         [&] { return window.width == 1280 && window.height == 720 && window.canvasWidth == 1280; }},
        {{"--resolution=9999x1p"}, [&] { return window.width == 9999 && window.height == 1; }},
        {{"--show-menu=false", "--fullscreen=false"}, [&] { return !showMenu() && !window.fullscreen; }},
        {{"--profiler=true", "--profiler-listener=false"}, [&] { return gui.profiler && !gui.profilerListener; }},
        {{"--gnu-rocket-host=editor.local", "--gnu-rocket-port=65535"},
         [&] { return gui.gnuRocketHost == "editor.local" && gui.gnuRocketPort == 65535; }},
        {{"--glsl-validator=false", "--glsl-validator-command=check <file>"},
         [&] { return !gui.glslValidator && gui.glslValidatorCommand == "check <file>"; }},
        {{"--start-position=12.5"}, [&] { return gui.startPosition == 12.5; }},
        {{"--log-file=run.log"}, [&] { return gui.logFile == "run.log"; }},
        {{"--tool=true", "--tool=false"}, [&] { return gui.tool; }},
    };
    for (const ApplyCase &c : cases) {
        // The settings are process-wide instances, so each case resets them first.
        resetEngineState();
        GuiSettings::getInstance().logFile = "";
        std::string label;
        for (const char *argument : c.arguments) {
            label += std::string(argument) + " ";
        }
        // "--log-file" redirects this run: the test's own output comes back after it.
        ScratchDirectory scratch;
        // Standard output is duplicated before the parse and restored after it. The flush comes
        // before dup2, so text buffered while output was redirected goes to the redirected target
        // and not into the test's output.
        int savedOutput = dup(1);
        parse(c.arguments);
        fflush(stdout);
        dup2(savedOutput, 1);
        close(savedOutput);
        // The label lists the arguments, so a failing case names itself.
        EXPECT_TRUE(c.holds()) << label;
    }
}

TEST_F(CommandLineTest, OptionsWinOverTheSettingsFileWhereverItStands) {
    ScratchDirectory scratch;
    // The first file sets a 1024x768 size and log level 4. The second sets only the log file, so
    // it has no window section.
    writeTextFile("window.json", R"({"window": {"width": 1024, "height": 768}, "logger": {"logLevel": 4}})");
    writeTextFile("gui.json", R"({"gui": {"logFile": ""}})");
    // Options standing before and after the file both win over it, while the level, which no
    // option sets, comes from the file.
    parse({"--resolution=800x600", "--settings-file=window.json", "--fullscreen=false"});
    EXPECT_EQ(WindowSettings::getInstance().width, 800u);
    EXPECT_EQ(WindowSettings::getInstance().height, 600u);
    EXPECT_FALSE(WindowSettings::getInstance().fullscreen);
    EXPECT_EQ(LoggerSettings::getInstance().logLevel, 4);
    // Either order gives the same result: level 1 from the option and width 1024 from the file.
    for (std::vector<const char *> order : {std::vector<const char *>{"--log-level=1", "--settings-file=window.json"},
                                            std::vector<const char *>{"--settings-file=window.json", "--log-level=1"}}) {
        resetEngineState();
        GuiSettings::getInstance().logFile = "";
        parse(order);
        EXPECT_EQ(LoggerSettings::getInstance().logLevel, 1) << order[0];
        EXPECT_EQ(WindowSettings::getInstance().width, 1024u) << order[0];
    }
    // The defaults of tool mode too come after the file.
    resetEngineState();
    GuiSettings::getInstance().logFile = "";
    parse({"--tool=true", "--settings-file=window.json"});
    // Expected 2, not the file's 4.
    EXPECT_EQ(LoggerSettings::getInstance().logLevel, 2);

    resetEngineState();
    GuiSettings::getInstance().logFile = "";
    // A file without a window section leaves the option's width alone; here the file is named with
    // the separate-value form.
    parse({"--settings-file", "gui.json", "--resolution=800x600"});
    EXPECT_EQ(WindowSettings::getInstance().width, 800u);
    // Parsed again without a reset, on the state the line above left.
    parse({"--resolution=800x600", "--settings-file=gui.json"});
    EXPECT_EQ(WindowSettings::getInstance().width, 800u);
}

TEST_F(CommandLineTest, ProjectPathDefaultsBesideTheProgram) {
    ScratchDirectory scratch;
    mkdir("bin", 0755);
    mkdir("bin/data", 0755);
    mkdir("project", 0755);
    const char *bin[] = {"bin/engine"};
    // Called directly so that argv[0] is the program path. The project path becomes the data
    // directory beside the program when that directory exists, with a trailing slash added.
    parseCommandLine(1, const_cast<char **>(bin));
    EXPECT_EQ(getProjectPath(), "bin/data/");
    // Only "/" separates directories.
    const char *backslashes[] = {"bin\\engine"};
    parseCommandLine(1, const_cast<char **>(backslashes));
    EXPECT_EQ(getProjectPath(), "");  // "data" does not exist here
    mkdir("data", 0755);
    parseCommandLine(1, const_cast<char **>(backslashes));
    // With no "/" in the program path, the data directory is looked for in the working directory.
    EXPECT_EQ(getProjectPath(), "data/");
    parse({"--project-path=project"});
    // The resolved path gets a trailing slash, while the setting keeps the text as given.
    EXPECT_EQ(getProjectPath(), "project/");
    EXPECT_EQ(GuiSettings::getInstance().projectPath, "project");
}

// One command line that ends the program, its expected exit status, and a pattern its output must
// match.
struct ExitCase {
    std::vector<const char *> arguments;
    int status;
    const char *output;  // a regular expression over standard output
};

using CommandLineDeathTest = CommandLineTest;

TEST_F(CommandLineDeathTest, HelpVersionAndErrorsEndTheProgram) {
    // Help exits with 0 even when an unknown option follows it, and version prints a build stamp
    // in parentheses. Every error exits with 1. The limits shown are sides of 1 to 9999, log level
    // 0 to 5, port 0 to 65535, and start position within plus or minus 1000000000. Booleans must
    // be exactly lowercase "true" or "false". A bad value is reported before an earlier unknown
    // option, and an unknown option or a stray argument prints the usage after its message.
    const ExitCase cases[] = {
        {{"--help", "--bogus"}, 0, "^USAGE: engine \\[options\\]\n\nOptions:\n  --help  "},
        {{"--version"}, 0, "^0\\.0\\.1 \\([^ ]+ [A-Z][a-z][a-z] [ 0-9]{2} [0-9]{4}[0-9]{2}:[0-9]{2}:[0-9]{2}\\)\n$"},
        {{"--tool"}, 1, "^Could not parse command line arguments! --tool: a value is required\n$"},
        {{"--help=now"}, 1, "^Could not parse command line arguments! --help=now: --help takes no value\n$"},
        {{"--audio=FALSE"}, 1, "^Argument FALSE value expected to be either \"true\" or \"false\"\n$"},
        {{"--resolution=12800x720"}, 1,
         "^Could not parse argument --resolution=12800x720: each side must be 1 to 9999\n$"},
        {{"--resolution=1280x72000"}, 1,
         "^Could not parse argument --resolution=1280x72000: each side must be 1 to 9999\n$"},
        {{"--resolution", "800"}, 1, "^Could not parse argument --resolution: expected <width>x<height>\n$"},
        {{"--log-level=high"}, 1, "^Could not parse argument --log-level=high: must be a whole number from 0 to 5\n$"},
        {{"--gnu-rocket-port=70000"}, 1,
         "^Could not parse argument --gnu-rocket-port=70000: must be a whole number from 0 to 65535\n$"},
        {{"--gnu-rocket-port=-1"}, 1, "^Could not parse argument --gnu-rocket-port=-1: must be a whole"},
        {{"--start-position=nan"}, 1,
         "^Could not parse argument --start-position=nan: must be a number from -1000000000 to 1000000000\n$"},
        {{"--start-position=1e30"}, 1, "^Could not parse argument --start-position=1e30: must be a number"},
        {{"--start-position=3e9"}, 1, "^Could not parse argument --start-position=3e9: must be a number"},
        {{"--log-level=6"}, 1, "^Could not parse argument --log-level=6: must be a whole number from 0 to 5\n$"},
        {{"--log-level=-1"}, 1, "^Could not parse argument --log-level=-1: must be a whole"},
        {{"--resolution=0x0"}, 1, "^Could not parse argument --resolution=0x0: each side must be 1 to 9999\n$"},
        {{"--resolution=800x0"}, 1, "^Could not parse argument --resolution=800x0: each side"},
        {{"--resolution=800X600"}, 1, "^Could not parse argument --resolution=800X600: expected <width>x<height>\n$"},
        {{"--settings-file=missing.json"}, 1, "^Could not load settings missing.json: no such file\n$"},
        {{"--bogus", "--tool=maybe"}, 1, "^Argument maybe"},
        {{"--tool=true", "--bogus=1", "--unknown"}, 1, "^Unknown option: --bogus=1\n\nUSAGE: engine"},
        {{"foo", "--tool=true"}, 1, "^Unknown option: foo\n\nUSAGE: engine"},
    };
    for (const ExitCase &c : cases) {
        std::string label;
        for (const char *argument : c.arguments) {
            label += std::string(argument) + " ";
        }
        // The death test runs the block in a child process. dup2 sends the child's standard output
        // to the error stream, which is the stream the pattern is matched against.
        EXPECT_EXIT(
            {
                dup2(2, 1);
                parse(c.arguments);
            },
            ::testing::ExitedWithCode(c.status), c.output)
            << label;
    }
}

TEST_F(CommandLineDeathTest, StrayArgumentStopsBeforeItsOptionsApply) {
    // The exit handler prints the tool flag as the child exits; 0 shows that --tool=true after the
    // stray argument was never applied.
    EXPECT_EXIT(
        {
            dup2(2, 1);
            std::atexit([] { fprintf(stderr, "tool=%d\n", GuiSettings::getInstance().tool ? 1 : 0); });
            parse({"foo", "--tool=true"});
        },
        ::testing::ExitedWithCode(1), "tool=0");
}

TEST_F(CommandLineTest, UsageTextFitsEightyColumns) {
    std::string usage = getCommandLineUsage();
    // An rfind starting at position 0 only matches at the start, so this checks that the text
    // begins with the heading.
    EXPECT_EQ(usage.rfind("USAGE: engine [options]\n\nOptions:\n", 0), 0u);
    size_t lines = 0;
    size_t start = 0;
    // Walks the text line by line, checking that no line is wider than 80 columns and counting the
    // lines.
    for (size_t end = usage.find('\n'); end != std::string::npos; end = usage.find('\n', start)) {
        EXPECT_LE(end - start, 80u) << usage.substr(start, end - start);
        start = end + 1;
        lines++;
    }
    // 24 lines in all; start equal to the size means the text ends with a newline and has no
    // unterminated last line.
    EXPECT_EQ(lines, 24u);
    EXPECT_EQ(start, usage.size());
    // Both sample descriptions start at column 38, counted from 0, so descriptions line up in one
    // column.
    EXPECT_NE(usage.find("\n  --glsl-validator-command=<cmd>      Set GLSL validator command.\n"), std::string::npos);
    EXPECT_NE(usage.find("\n  --audio-timer-source=<true|false>   Set music as demo timer source.\n"),
              std::string::npos);
}

// The README's option table lists exactly the options of the usage text, each with
// the same value placeholder.
TEST_F(CommandLineTest, ReadmeListsTheOptionsOfTheUsageText) {
    // Captures each option that starts a usage line after two blanks, together with its
    // "=<placeholder>" when it has one.
    std::regex usageOption(R"(\n  (--[a-z-]+(=<[^>]+>)?))");
    std::set<std::string> fromUsage;
    std::string usage = getCommandLineUsage();
    for (std::sregex_iterator it(usage.begin(), usage.end(), usageOption), end; it != end; ++it) {
        fromUsage.insert((*it)[1]);
    }
    std::regex readmeOption(R"(`(--[a-z-]+(=<[^>`]+>)?)`)");
    std::set<std::string> fromReadme;
    std::string readme = readTextFile(std::string(engineSourceDir) + "/README.md");
    // The table starts at the row for --help, and the ASSERT ends the test if that row is absent.
    size_t tableStart = readme.find("| `--help` |");
    ASSERT_NE(tableStart, std::string::npos);
    // The table runs to the first blank line; if none follows, npos minus the start reaches past
    // the end, so the rest of the file is taken.
    std::string table = readme.substr(tableStart, readme.find("\n\n", tableStart) - tableStart);
    for (std::sregex_iterator it(table.begin(), table.end(), readmeOption), end; it != end; ++it) {
        // The table writes "|" escaped inside its cells.
        fromReadme.insert(std::regex_replace((*it)[1].str(), std::regex(R"(\\\|)"), "|"));
    }
    // Compared as sets, so order and repeats do not matter, but an option found in only one of the
    // two fails the test.
    EXPECT_EQ(fromReadme, fromUsage);
}

}  // namespace
