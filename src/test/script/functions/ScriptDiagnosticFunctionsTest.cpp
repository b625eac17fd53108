// Script error flags, the logger functions and evalFile in a real heap, and the
// loading counters across script loads that fail.
#include "ScriptFunctionsTestSupport.h"

#include "EnginePlayer.h"
#include "io/EmbeddedResourceManager.h"
#include "script/bindings/ScriptBindingState.h"

#include <cstdio>

namespace {

Script *getScript(const std::string &name) {
    return MemoryManager<Script>::getInstance().getResource(name, false);
}

TEST_F(ScriptFunctionsTest, ScriptErrorFlagsOnlyTheProjectsOwnFiles) {
    writeProjectFile("Demo.js", "var demo = 1;");
    writeProjectFile("Other.js", "var other = 1;");
    addEmbeddedResources(EmbeddedResourceManager::getInstance());
    Script *demo = getScript("Demo.js");
    Script *other = getScript("Other.js");
    Script *library = getScript("_embedded/Core.js");
    ASSERT_TRUE(demo && other && library);
    ASSERT_FALSE(library->isRefreshable());

    const struct {
        const char *call;
        bool error;
    } cases[] = {{"setScriptError(1)", true}, {"setScriptError(0)", false}, {"setScriptError(1)", true},
                 {"setScriptError(true)", false}, {"setScriptError(1)", true}, {"setScriptError(2)", false},
                 {"setScriptError(1)", true}, {"setScriptError()", false}};
    for (const auto &c : cases) {
        EXPECT_EQ(valueOf(c.call), "undefined");
        EXPECT_EQ(demo->isError(), c.error) << c.call;
        EXPECT_EQ(other->isError(), c.error) << c.call;
        EXPECT_FALSE(library->isError()) << c.call;
    }
}

TEST_F(ScriptFunctionsTest, EvalFileOfAFailingScriptLeavesTheCallerRunning) {
    writeProjectFile("Good.js", "var good = (typeof good === 'number' ? good : 0) + 1;");
    writeProjectFile("Broken.js", "var halfway = 1;\nnull.crash();\n");
    std::string log = captureStandardOutput([&] {
        ASSERT_TRUE(engine->evalString("var steps = [];"
                                       "evalFile('Good.js'); steps.push(good);"
                                       "evalFile('Broken.js'); steps.push('after broken');"
                                       "evalFile('Missing.js'); steps.push('after missing');"
                                       "evalFile(42); evalFile('Good.js'); steps.push(good);"));
    });
    EXPECT_EQ(valueOf("steps.join()"), "1,after broken,after missing,2");
    Script *broken = getScript("Broken.js");
    ASSERT_NE(broken, nullptr);
    EXPECT_TRUE(broken->isError());
    EXPECT_FALSE(getScript("Good.js")->isError());
    EXPECT_NE(log.find("ERROR:\n"), std::string::npos) << log;
    // A name with no file creates nothing in the cache and is no failure of the engine.
    EXPECT_EQ(MemoryManager<Script>::getInstance().getResources().count(scratch->path() + "/Missing.js"), 0u);
    EXPECT_EQ(log.find("FATAL"), std::string::npos) << log;
}

TEST_F(ScriptFunctionsTest, EachLoggerFunctionWritesItsLevelInItsOwnName) {
    const struct {
        const char *function;
        const char *level;
    } cases[] = {{"loggerTrace", "TRACE"}, {"loggerDebug", "DEBUG"},     {"loggerInfo", "INFO"},
                 {"loggerWarning", "WARNING"}, {"loggerError", "ERROR"}};
    for (const auto &c : cases) {
        std::string function = c.function;
        std::string log = captureStandardOutput(
            [&] { EXPECT_EQ(valueOf(function + "('message from " + function + " %s')"), "undefined"); });
        EXPECT_NE(log.find(":duk_" + function + "():"), std::string::npos) << log;
        // The message is data, never a format.
        EXPECT_NE(log.find(std::string(" ") + c.level + ":\nmessage from " + function + " %s\n"), std::string::npos)
            << log;
    }

    // The stage word a script sets is printed in later entries, whatever their source.
    std::string log = captureStandardOutput([&] {
        valueOf("setLoggerPrintState('SCRIPTED STAGE'); loggerInfo(12)");
        valueOf("setLoggerPrintState(7); loggerInfo('still')");
    });
    EXPECT_NE(log.find(" SCRIPTED STAGE "), std::string::npos) << log;
    EXPECT_NE(log.find("INFO:\n12\n"), std::string::npos) << log;
    EXPECT_EQ(getLoggerPrintState(), "SCRIPTED STAGE");

    // Below the log level nothing is written.
    LoggerSettings::getInstance().logLevel = LOG_LEVEL_ERROR;
    log = captureStandardOutput([&] { valueOf("loggerWarning('quiet')"); });
    EXPECT_EQ(log, "");
}

TEST_F(ScriptFunctionsTest, LoggerFatalEndsTheProgramAfterTheEntryIsWritten) {
    std::string logPath = scratch->path() + "/fatal.log";
    EXPECT_EXIT(
        {
            if (!freopen(logPath.c_str(), "w", stdout)) {
                _exit(3);
            }
            engine->evalString("loggerFatal('script gave up'); loggerInfo('not reached');");
            _exit(0);
        },
        ::testing::ExitedWithCode(1), "");
    std::string log = readTextFile(logPath);
    EXPECT_NE(log.find(":duk_loggerFatal():"), std::string::npos) << log;
    EXPECT_NE(log.find(" FATAL:\nscript gave up\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("not reached"), std::string::npos) << log;

    // With the exit level above FATAL the logger lets the script go on.
    LoggerSettings::getInstance().exitLogLevel = LOG_LEVEL_FATAL + 1;
    log = captureStandardOutput([&] { EXPECT_EQ(valueOf("loggerFatal('carry on'); 'went on'"), "went on"); });
    EXPECT_NE(log.find(" FATAL:\ncarry on\n"), std::string::npos) << log;
}

// The loading counters across loads of "Demo.js" and the files it evaluates.
class LoadingCountersTest : public ScriptFunctionsTest {
protected:
    bool loadDemo(const std::string &text) {
        writeProjectFile("Demo.js", text);
        bool ok = false;
        captureStandardOutput([&] { ok = getScript("Demo.js")->load(false); });
        return ok;
    }

    std::pair<int32_t, int32_t> counters() const {
        const ScriptBindingState &state = ScriptBindingState::getInstance();
        return {state.resourceCount, state.resourcesLoaded};
    }

    double percent() const { return EnginePlayer::getInstance().getLoadingPercent(); }
};

TEST_F(LoadingCountersTest, NotificationWithoutAnnouncedResourcesCompletesThePhase) {
    valueOf("notifyResourceLoaded()");
    EXPECT_EQ(percent(), 1.0);
    EXPECT_EQ(counters(), std::make_pair(0, 0));

    // A count lowered below what was loaded also completes, never a share above 1.
    valueOf("setResourceCount(3); notifyResourceLoaded(); setResourceCount(-3); notifyResourceLoaded()");
    EXPECT_EQ(percent(), 1.0);
    EXPECT_EQ(counters(), std::make_pair(0, 0));

    valueOf("setResourceCount(3); notifyResourceLoaded()");
    EXPECT_DOUBLE_EQ(percent(), 1.0 / 3.0);
    EXPECT_EQ(counters(), std::make_pair(3, 1));
}

TEST_F(LoadingCountersTest, FailedInitDoesNotSkewTheNextLoad) {
    EXPECT_FALSE(loadDemo("setResourceCount(3); notifyResourceLoaded(); throw new Error('init failed');"));
    EXPECT_EQ(counters(), std::make_pair(0, 0));

    // The fixed file counts from zero: one of two loaded is half way.
    EXPECT_TRUE(loadDemo("setResourceCount(2); notifyResourceLoaded();"));
    EXPECT_DOUBLE_EQ(percent(), 0.5);
    EXPECT_EQ(counters(), std::make_pair(2, 1));

    // A new load of the file is a new phase, whatever the last one left open.
    EXPECT_TRUE(loadDemo("setResourceCount(2); notifyResourceLoaded(); notifyResourceLoaded();"));
    EXPECT_EQ(percent(), 1.0);
    EXPECT_EQ(counters(), std::make_pair(0, 0));

    // A failing reload rolls back to that text, which counts its two resources afresh.
    EXPECT_TRUE(loadDemo("setResourceCount(4); notifyResourceLoaded(); throw new Error('reload failed');"));
    EXPECT_EQ(percent(), 1.0);
    EXPECT_EQ(counters(), std::make_pair(0, 0));
}

TEST_F(LoadingCountersTest, FailingNestedFileLeavesTheOuterPhaseAsItWas) {
    writeProjectFile("Part.js", "setResourceCount(5); notifyResourceLoaded(); throw new Error('part failed');");
    EXPECT_TRUE(loadDemo("setResourceCount(2); notifyResourceLoaded(); evalFile('Part.js');"
                         "var afterPart = [getSceneStartTime()];"));
    EXPECT_EQ(counters(), std::make_pair(2, 1));
    valueOf("notifyResourceLoaded()");
    EXPECT_EQ(percent(), 1.0);
    EXPECT_EQ(counters(), std::make_pair(0, 0));
}

}  // namespace
