// Logger: entry format, filtering, repeat suppression by demo time, the title and
// pause thresholds (delivered to the main thread), and the exit level.
#include "Logger.h"
#include "Settings.h"
#include "support/TestSupport.h"
#include "time/Timer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <regex>
#include <sstream>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Hashes the thread id and prints it as lowercase hex cut to 32 bits, matching the thread mark in
// entry headers.
std::string threadMark() {
    char text[16];
    snprintf(text, sizeof(text), "%x", static_cast<uint32_t>(std::hash<std::thread::id>{}(std::this_thread::get_id())));
    return text;
}

// Filled by recordTitle and emptied in SetUp, so each test sees only its own titles.
std::vector<std::string> titles;
std::vector<bool> titlesOnMainThread;
void recordTitle(const std::string &title) {
    titles.push_back(title);
    // Also records whether the handler ran on the main thread, which the worker-thread test
    // checks.
    titlesOnMainThread.push_back(isMainThread());
}

class LoggerTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetEngineState();
        // Without a demo clock the stamp reads 00:00:00.000. The fake clock is reset anyway, so
        // that timers made in a test start from the same point.
        fakeclock::set(fakeclock::START);
        titles.clear();
        titlesOnMainThread.clear();
    }
    void TearDown() override { resetEngineState(); }
};

TEST_F(LoggerTest, EntryCarriesStampStageThreadSourceAndLevel) {
    setLoggerPrintState("START");
    // The expected line is the next one, where LOG_WARNING is called. Because the call is made
    // inside a lambda, the function is shown as operator()().
    int line = __LINE__ + 1;
    std::string out = captureStandardOutput([] { LOG_WARNING("value %d of %s", 42, "x"); });
    EXPECT_EQ(out, "[00:00:00.000] START " + threadMark() + " LoggerTest.cpp:operator()():" + std::to_string(line) +
                       " WARNING:\nvalue 42 of x\n");

    Timer timer(fakeclock::now);
    timer.start();
    // 3723004 ms is 1 h 2 min 3 s 4 ms, which gives the stamp [01:02:03.004] once the timer is the
    // logger clock.
    fakeclock::advance(3723004);
    timer.update();
    useAsLoggerClock(timer);
    setLoggerPrintState("RENDER");
    out = captureStandardOutput([] { LOG_ERROR("late"); });
    EXPECT_EQ(out.rfind("[01:02:03.004] RENDER ", 0), 0u) << out;
    EXPECT_NE(out.find(" ERROR:\nlate\n"), std::string::npos) << out;
}

TEST_F(LoggerTest, LevelNamesAndBaseNames) {
    // The levels -1, 6 and 7 lie outside 0..5 and all get the name TRACE.
    const std::pair<int, const char *> levels[] = {{0, "TRACE"},   {1, "DEBUG"}, {2, "INFO"},  {3, "WARNING"},
                                                   {4, "ERROR"},   {5, "FATAL"}, {-1, "TRACE"}, {6, "TRACE"},
                                                   {7, "TRACE"}};
    for (const auto &level : levels) {
        EXPECT_STREQ(getLogLevelName(level.first), level.second) << level.first;
    }
    const std::pair<const char *, const char *> paths[] = {
        {"src/main/Logger.cpp", "Logger.cpp"},
        {"C:\\src\\Logger.cpp", "Logger.cpp"},
        {"a\\b/c.cpp", "c.cpp"},  // the slash wins over the backslash
        {"plain.cpp", "plain.cpp"},
        {"dir/", ""},
    };
    for (const auto &path : paths) {
        EXPECT_STREQ(getBaseName(path.first), path.second) << path.first;
    }
}

TEST_F(LoggerTest, EntriesBelowTheLogLevelHaveNoEffect) {
    setLoggerTitleHandler(recordTitle);
    EXPECT_EQ(captureStandardOutput([] { LOG_INFO("hidden"); }), "");
    // 6 is above FATAL (5), so even FATAL is dropped. A dropped entry does not reach the title
    // handler either.
    LoggerSettings::getInstance().logLevel = 6;
    EXPECT_EQ(captureStandardOutput([] { LOG_FATAL("not even this"); }), "");
    EXPECT_TRUE(titles.empty());
}

TEST_F(LoggerTest, MessageTextIsKeptWholeWithoutItsLastLineEnd) {
    // A line end is added only when the text lacks one: "one line\n" keeps its single end, a
    // doubled end is kept, "" becomes "\n", and 5000 characters come through whole.
    const std::pair<std::string, std::string> cases[] = {
        {"one line\n", "one line\n"},
        {"two line ends\n\n", "two line ends\n\n"},
        {"", "\n"},
        {std::string(5000, 'x'), std::string(5000, 'x') + "\n"},
    };
    for (const auto &c : cases) {
        std::string out = captureStandardOutput([&] { LOG_WARNING("%s", c.first.c_str()); });
        size_t body = out.find("WARNING:\n");
        ASSERT_NE(body, std::string::npos);
        // 9 is the length of "WARNING:\n", so what is left is the message text.
        EXPECT_EQ(out.substr(body + 9), c.second) << c.first.size();
    }
}

struct RepeatStep {
    uint64_t demoTime;
    const char *message;
    bool printed;
};

TEST_F(LoggerTest, RepeatsWithinTheGracePeriodOfDemoTimeAreDropped) {
    Timer timer(fakeclock::now);
    timer.start();
    useAsLoggerClock(timer);
    // The grace period is 1000 ms of demo time, counted from the last printed entry. Only the last
    // text is remembered: "same" at 2001 is within 1000 of its print at 1000, yet it prints
    // because "other" came between.
    const RepeatStep steps[] = {
        {0, "same", true},     {500, "same", false}, {999, "same", false},  {1000, "same", true},
        {1999, "same", false}, {2000, "other", true}, {2001, "same", true}, {2002, "other", true},
        {2003, "same", true},
    };
    for (const RepeatStep &step : steps) {
        fakeclock::set(fakeclock::START + step.demoTime);
        timer.update();
        std::string out = captureStandardOutput([&] { LOG_WARNING("%s", step.message); });
        EXPECT_EQ(!out.empty(), step.printed) << step.demoTime << " " << step.message;
    }
    // Seeking backwards wraps the difference: nothing is suppressed.
    timer.setTime(0.5);
    EXPECT_NE(captureStandardOutput([] { LOG_WARNING("same"); }), "");
}

TEST_F(LoggerTest, RepeatsDuringAPauseArePrintedOnce) {
    Timer timer(fakeclock::now);
    timer.start();
    useAsLoggerClock(timer);
    // While paused, demo time stays put as the wall clock moves 700 ms per frame, so every repeat
    // after the first falls in the grace period.
    timer.pause(true);
    int printed = 0;
    for (int frame = 0; frame < 10; frame++) {
        fakeclock::advance(700);
        timer.update();
        printed += captureStandardOutput([] { LOG_WARNING("paused"); }).empty() ? 0 : 1;
    }
    EXPECT_EQ(printed, 1);
}

TEST_F(LoggerTest, WithoutDemoClockRepeatsAreAllPrinted) {
    std::string out = captureStandardOutput([] {
        LOG_WARNING("again");
        LOG_WARNING("again");
    });
    // Each printed entry is two lines, a header and a message, so two entries give 4 line ends.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 4);
}

TEST_F(LoggerTest, TitleTakesLevelAndFirstLineCutTo128Characters) {
    setLoggerTitleHandler(recordTitle);
    LoggerSettings::getInstance().logLevel = LOG_LEVEL_INFO;
    // INFO passes the log level set here but is below the title level, so it produces no title.
    // That is why exactly four titles follow.
    EXPECT_NE(captureStandardOutput([] { LOG_INFO("below the title level"); }), "");
    captureStandardOutput([] { LOG_WARNING("shader failed"); });
    captureStandardOutput([] { LOG_ERROR("%s", std::string(300, 'e').c_str()); });
    // The log keeps the whole entry; the title its first line.
    std::string out = captureStandardOutput([] { LOG_ERROR("Unknown key 'positon'\n{\n  \"positon\": 1\n}"); });
    captureStandardOutput([] { LOG_ERROR("\nstarts with a line end"); });
    EXPECT_NE(out.find("ERROR:\nUnknown key 'positon'\n{\n  \"positon\": 1\n}\n"), std::string::npos) << out;
    ASSERT_EQ(titles.size(), 4u);
    EXPECT_EQ(titles[0], "WARNING: shader failed");
    // "ERROR: " is 7 characters, so 121 'e's make the title 128 characters long.
    EXPECT_EQ(titles[1], "ERROR: " + std::string(121, 'e'));
    EXPECT_EQ(titles[2], "ERROR: Unknown key 'positon'");
    // The first line is empty when the text starts with a line end, which leaves only the level
    // prefix.
    EXPECT_EQ(titles[3], "ERROR: ");
}

// In tool mode, an entry at the pause level (WARNING here, not INFO) pauses the demo clock.
// Outside tool mode the clock keeps running.
TEST_F(LoggerTest, ToolModePausesTheDemoClock) {
    Timer timer(fakeclock::now);
    timer.start();
    useAsLoggerClock(timer);
    captureStandardOutput([] { LOG_WARNING("player mode"); });
    EXPECT_FALSE(timer.isPaused());
    GuiSettings::getInstance().tool = true;
    captureStandardOutput([] { LOG_INFO("below the pause level"); });
    EXPECT_FALSE(timer.isPaused());
    captureStandardOutput([] { LOG_WARNING("tool mode"); });
    EXPECT_TRUE(timer.isPaused());
}

TEST_F(LoggerTest, EffectsOfOtherThreadsWaitForTheMainThread) {
    Timer timer(fakeclock::now);
    timer.start();
    useAsLoggerClock(timer);
    setLoggerTitleHandler(recordTitle);
    GuiSettings::getInstance().tool = true;
    // The worker is joined before the checks, so its title and pause are already queued but not
    // yet applied.
    captureStandardOutput([] { std::thread([] { LOG_WARNING("from a worker"); }).join(); });
    EXPECT_TRUE(titles.empty());
    EXPECT_FALSE(timer.isPaused());

    // Delivery happens on the calling thread, here the main thread, and empties the queue; the
    // second call finds nothing left to deliver.
    loggerDeliverPending();
    ASSERT_EQ(titles.size(), 1u);
    EXPECT_EQ(titles[0], "WARNING: from a worker");
    EXPECT_TRUE(titlesOnMainThread[0]);
    EXPECT_TRUE(timer.isPaused());
    loggerDeliverPending();
    EXPECT_EQ(titles.size(), 1u);
}

TEST_F(LoggerTest, EntriesOfConcurrentThreadsDoNotInterleave) {
    constexpr int THREADS = 4;
    constexpr int ENTRIES = 250;
    std::string out = captureStandardOutput([] {
        std::vector<std::thread> threads;
        for (int t = 0; t < THREADS; t++) {
            threads.emplace_back([t] {
                for (int n = 0; n < ENTRIES; n++) {
                    LOG_WARNING("thread %d entry %d", t, n);
                }
            });
        }
        for (std::thread &thread : threads) {
            thread.join();
        }
    });
    std::istringstream lines(out);
    std::string header;
    std::string message;
    // Each header must be followed at once by its own message line, so every entry from the 4
    // threads is written as one unit. With no demo clock, every stamp reads zero.
    std::regex headerPattern(R"(\[00:00:00\.000\] \S+ [0-9a-f]+ LoggerTest\.cpp:operator\(\)\(\):\d+ WARNING:)");
    std::regex messagePattern(R"(thread \d entry \d+)");
    int entries = 0;
    while (std::getline(lines, header)) {
        ASSERT_TRUE(std::getline(lines, message));
        ASSERT_TRUE(std::regex_match(header, headerPattern)) << header;
        ASSERT_TRUE(std::regex_match(message, messagePattern)) << message;
        entries++;
    }
    EXPECT_EQ(entries, THREADS * ENTRIES);
}

// Sends the box's level, title and text to stderr, where EXPECT_EXIT matches its pattern.
void boxToStandardError(int level, const char *title, const char *message) {
    fprintf(stderr, "box %d %s %s\n", level, title, message);
}

using LoggerDeathTest = LoggerTest;

// dup2(2, 1) sends stdout to stderr, because the death-test pattern is matched against stderr. The
// box is called after the FATAL entry, with level 5 and the title "Failure".
TEST_F(LoggerDeathTest, EntryAtTheExitLevelEndsWithStatusOneAfterTheBox) {
    setLoggerMessageBoxHandler(boxToStandardError);
    LoggerSettings::getInstance().showMessageBox = true;
    EXPECT_EXIT(
        {
            dup2(2, 1);
            LOG_FATAL("broken %d", 7);
        },
        ::testing::ExitedWithCode(1), "FATAL:\nbroken 7\nbox 5 Failure broken 7");
    LoggerSettings::getInstance().showMessageBox = false;
    // With the exit level at 4, ERROR also ends the program. The trailing "$" in the pattern shows
    // that "continued" is never printed.
    LoggerSettings::getInstance().exitLogLevel = 4;
    EXPECT_EXIT(
        {
            dup2(2, 1);
            LOG_ERROR("quiet");
            fprintf(stderr, "continued\n");
        },
        ::testing::ExitedWithCode(1), "ERROR:\nquiet\n$");
}

// Writes to /dev/full fail with ENOSPC, and the failure is reported once for both entries. _exit
// ends the child without flushing stdio, so stderr holds only that report.
TEST_F(LoggerDeathTest, LogThatCannotBeWrittenIsReportedOnceOnStandardError) {
    EXPECT_EXIT(
        {
            FILE *full = fopen("/dev/full", "w");
            dup2(fileno(full), 1);
            LOG_WARNING("first");
            LOG_WARNING("second");
            _exit(0);
        },
        ::testing::ExitedWithCode(0), "^Could not write the log: No space left on device\n$");
}

TEST_F(LoggerTest, StageWordIsCapped) {
    // A 1 MiB stage word is kept only up to its first 64 characters, which keeps the entry under
    // 200 bytes.
    std::string huge(1 << 20, 's');
    setLoggerPrintState(huge.c_str());
    EXPECT_EQ(getLoggerPrintState(), huge.substr(0, 64));
    std::string out = captureStandardOutput([] { LOG_WARNING("short"); });
    EXPECT_LT(out.size(), 200u);
}

// Level 7 is printed under the name TRACE and then ends the program with status 1.
TEST_F(LoggerDeathTest, UnknownLevelPrintsTraceAndEndsTheProgram) {
    EXPECT_EXIT(
        {
            dup2(2, 1);
            LOG_AT(7, "level seven");
        },
        ::testing::ExitedWithCode(1), "TRACE:\nlevel seven");
}

// Three detached threads keep logging while another thread logs FATAL. The long sleep keeps the
// main thread from returning first, so status 1 must come from the worker's entry.
TEST_F(LoggerDeathTest, ExitFromAnotherThreadEndsWhileOthersKeepLogging) {
    EXPECT_EXIT(
        {
            dup2(2, 1);
            std::atomic<bool> run{true};
            for (int t = 0; t < 3; t++) {
                std::thread([&run] {
                    while (run) {
                        LOG_WARNING("busy");
                    }
                }).detach();
            }
            std::thread([] { LOG_FATAL("worker failed"); }).join();
            SystemTime::sleepInMilliseconds(10000);
        },
        ::testing::ExitedWithCode(1), "worker failed");
}

}  // namespace
