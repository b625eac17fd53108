// The script engine in a real heap: evaluation errors and their log entries, C++
// unwinding through bindings, settings publishing, garbage collection and exit.
#include "script/ScriptTestSupport.h"

#include "Settings.h"
#include "SettingsFile.h"
#include "script/bindings/ScriptArguments.h"
#include "script/bindings/ScriptBindingState.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

namespace {

// Counts DestructorGuard destructions. Tests reset it to zero and then check whether a binding's
// C++ frame was unwound.
int destroyedGuards = 0;

struct DestructorGuard {
    ~DestructorGuard() { destroyedGuards++; }
};

// Passing a non-boolean makes requireBoolean raise a script TypeError ("boolean required"). The
// guard and the heap-owning string are locals whose destructors must still run when that error
// leaves the function.
duk_ret_t duk_requireFlagWithGuard(duk_context *ctx) {
    DestructorGuard guard;
    std::string owned = "kept alive across the call";
    duk_push_boolean(ctx, requireBoolean(ctx, 0));
    return 1;
}

duk_ret_t duk_throwStdException(duk_context *) {
    DestructorGuard guard;
    // The test expects this C++ exception to reach the script as an error carrying this message.
    throw std::runtime_error("engine code failed");
}

// putGlobalFunctions is called with 2, the number of rows here, to install both as global
// functions.
const ScriptFunctionRow TEST_ROWS[] = {
    {"requireFlagWithGuard", duk_requireFlagWithGuard, 1},
    {"throwStdException", duk_throwStdException, 0},
};

struct EvalErrorCase {
    const char *code;
    const char *errorText;   // expected in the ERROR entry
    const char *stackText;   // expected in the stack-trace entry, or null when none
    // A syntax error compiles nothing, so `before` stays undefined ("none"). Runtime errors leave
    // it at "42".
    const char *before;      // `before` afterwards: a syntax error compiles nothing of the text
};

// gtest uses this to print a failing parameter as its code instead of its raw bytes.
void PrintTo(const EvalErrorCase &c, std::ostream *os) {
    *os << "code " << c.code;
}

class EvaluationErrors : public ScriptHeapTest, public ::testing::WithParamInterface<EvalErrorCase> {};

TEST_P(EvaluationErrors, LogOneErrorAndKeepEarlierGlobals) {
    const EvalErrorCase &c = GetParam();
    std::string code = std::string("var before = 41 + 1;\n") + c.code;
    bool ok = true;
    std::string log = captureStandardOutput([&] { ok = engine->evalString(code); });

    EXPECT_FALSE(ok);
    // Exactly one ERROR entry is logged per failure, with no duplicate from the stack trace.
    EXPECT_EQ(countOccurrences(log, " ERROR:\n"), 1u) << log;
    EXPECT_NE(log.find("eval failed for '" + code + "': " + c.errorText), std::string::npos) << log;
    if (c.stackText) {
        EXPECT_NE(log.find("Script stack trace:"), std::string::npos) << log;
        EXPECT_NE(log.find(c.stackText), std::string::npos) << log;
    } else {
        EXPECT_EQ(log.find("Script stack trace:"), std::string::npos) << log;
    }
    EXPECT_EQ(valueOf("typeof before === 'undefined' ? 'none' : before"), c.before);
    // The engine is still usable after the failure.
    EXPECT_TRUE(engine->evalString("var after = 1;"));
    EXPECT_EQ(valueOf("after"), "1");
}

// Cases are named by index, since their code text could not serve as a test name.
INSTANTIATE_TEST_SUITE_P(
    Cases, EvaluationErrors,
    ::testing::Values(EvalErrorCase{"var x = ;", "SyntaxError", "(eval:2)", "none"},
                      EvalErrorCase{"function inner() { throw new Error('boom'); }\nfunction outer() { inner(); }\nouter();",
                                    "Error: boom", "at outer", "42"},
                      EvalErrorCase{"throw 'plain text';", "plain text", nullptr, "42"},
                      EvalErrorCase{"undefinedFunction();", "ReferenceError: identifier 'undefinedFunction' undefined",
                                    "at eval (eval:2)", "42"},
                      // A stack property whose getter throws must not escape the logging.
                      EvalErrorCase{"var e = new Error('odd');\nObject.defineProperty(e, 'stack', {get: function() "
                                    "{ throw 1; }});\nthrow e;",
                                    "Error: odd", nullptr, "42"}),
    [](const ::testing::TestParamInfo<EvalErrorCase> &info) { return "Case" + std::to_string(info.index); });

TEST_F(ScriptHeapTest, EmptyCodeAndGlobalsPersistAcrossEvaluations) {
    EXPECT_TRUE(engine->evalString(""));
    EXPECT_TRUE(engine->evalString("var counter = 1; function bump() { counter++; }"));
    EXPECT_TRUE(engine->evalString("bump(); bump();"));
    EXPECT_EQ(valueOf("counter"), "3");
    // In non-strict code, `this` inside a plain function call is the global object.
    EXPECT_EQ(valueOf("this === (function() { return this; })()"), "true");
}

// Number keys that are no array index (negative, fractional, not a number, 2^32 - 1 and
// beyond) name ordinary properties: reading one gives undefined, writing one leaves the
// array's elements and length alone. The sanitizer build runs these as well.
TEST_F(ScriptHeapTest, NumberKeysOutsideTheArrayIndexRangeAreOrdinaryProperties) {
    const struct {
        const char *key;
        const char *read;  // a[key] of [1, 2]
    } cases[] = {
        {"-1", "undefined"},          {"NaN", "undefined"},         {"Math.pow(2, 32)", "undefined"},
        {"4294967295", "undefined"},  {"Infinity", "undefined"},    {"-Infinity", "undefined"},
        {"1e300", "undefined"},       {"-1e300", "undefined"},      {"0.5", "undefined"},
        {"-0", "1"},                  {"1", "2"},                   {"Math.pow(2, 32) + 1", "undefined"},
    };
    // "-0" converts to the key "0", so it reads element 0, giving 1. 4294967295 is 2^32 - 1, which
    // is not an index.
    for (const auto &entry : cases) {
        const std::string key = entry.key;
        EXPECT_EQ(valueOf("var a = [1, 2]; a[" + key + "]"), entry.read) << key;
        if (std::string(entry.read) == "undefined") {
            // Writing to a non-index key reads back as "x", while the length stays 2 and the
            // elements stay "1,2".
            EXPECT_EQ(valueOf("a[" + key + "] = 'x'; [a[" + key + "], a.length, a.join()].join(' ')"), "x 2 1,2")
                << key;
        }
    }
}

TEST_F(ScriptHeapTest, ScriptErrorInBindingUnwindsItsFramesWithDestructors) {
    putGlobalFunctions(TEST_ROWS, 2);
    destroyedGuards = 0;
    bool ok = true;
    // `reached = 1` never runs, because the TypeError ends the whole evaluation.
    std::string log = captureStandardOutput([&] { ok = engine->evalString("var reached = 0; requireFlagWithGuard(1); reached = 1;"); });
    EXPECT_FALSE(ok);
    EXPECT_EQ(destroyedGuards, 1);
    EXPECT_NE(log.find("TypeError: boolean required"), std::string::npos) << log;
    EXPECT_EQ(valueOf("reached"), "0");

    // Caught inside the script, the error leaves the binding's frames unwound as well.
    destroyedGuards = 0;
    // Catching the error in the script still unwinds the binding's frame, so the guard is
    // destroyed once.
    EXPECT_TRUE(engine->evalString("try { requireFlagWithGuard('x'); } catch (e) { var caught = e.name; }"));
    EXPECT_EQ(valueOf("caught"), "TypeError");
    EXPECT_EQ(destroyedGuards, 1);
    // A successful call destroys its guard too, bringing the count to 2.
    EXPECT_EQ(valueOf("requireFlagWithGuard(true)"), "true");
    EXPECT_EQ(destroyedGuards, 2);
}

TEST_F(ScriptHeapTest, StdExceptionFromBindingBecomesScriptError) {
    putGlobalFunctions(TEST_ROWS, 2);
    destroyedGuards = 0;
    bool ok = true;
    std::string log = captureStandardOutput([&] { ok = engine->evalString("throwStdException();"); });
    EXPECT_FALSE(ok);
    EXPECT_EQ(destroyedGuards, 1);
    EXPECT_NE(log.find("engine code failed"), std::string::npos) << log;
    EXPECT_TRUE(engine->evalString("var alive = true;"));
}

// The deepest "custom" a settings file may hold reaches scripts whole.
TEST_F(ScriptHeapTest, DeepestCustomValueReachesScripts) {
    // 255 opening and 255 closing brackets nest 255 arrays, with the innermost empty. The loop
    // below counts one level per array, giving 255.
    ASSERT_TRUE(loadDemoSettingsFromString(R"({"custom": )" + std::string(255, '[') + std::string(255, ']') + "}"));
    ASSERT_TRUE(engine->evalString("var Settings = {};"));
    std::string log = captureStandardOutput([&] { engine->synchronizeSettings(); });
    // The output is limited to its first 500 characters, because the deep value makes the log
    // long.
    EXPECT_EQ(log.find(" ERROR:\n"), std::string::npos) << log.substr(0, 500);
    ASSERT_TRUE(engine->evalString("var depth = 0; for (var v = Settings.demo.custom; Array.isArray(v); v = v[0]) depth++;"));
    EXPECT_EQ(valueOf("depth"), "255");
}

TEST_F(ScriptHeapTest, SettingsPublishedTwiceWithAwkwardCharacters) {
    // U+2028 and U+2029 end an ES5 string literal; the rest tests quoting and UTF-8.
    const std::string title = "q\"uote back\\slash line\xE2\x80\xA8sep para\xE2\x80\xA9sep \xC3\xA9 \xE5\xAD\x97 "
                              "\xF0\x9F\x98\x80 </script> ' \t tab";
    DemoSettings::getInstance().title = title;
    DemoSettings::getInstance().custom.set({{"note", title}});
    AudioSettings::getInstance().device = "first";
    ASSERT_TRUE(engine->evalString("var Settings = {fromLibrary: true};"));

    std::string log = captureStandardOutput([&] { engine->synchronizeSettings(); });
    EXPECT_EQ(log.find(" ERROR:\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Synchronizing settings: Settings.demo = {"), std::string::npos) << log;

    // This reads the raw string bytes so they can be compared byte for byte with `title`.
    auto readTitle = [&](const char *expression) {
        duk_peval_string(ctx, expression);
        std::string text = duk_is_string(ctx, -1) ? duk_get_string(ctx, -1) : "<not a string>";
        duk_pop(ctx);
        return text;
    };
    EXPECT_EQ(readTitle("Settings.demo.title"), title);
    EXPECT_EQ(readTitle("Settings.demo.custom.note"), title);
    EXPECT_EQ(valueOf("Settings.audio.device"), "first");
    // Publishing replaces the whole `Settings` object, so a property the library set on it is
    // gone.
    EXPECT_EQ(valueOf("typeof Settings.fromLibrary"), "undefined");

    // The second publication replaces both objects wholesale.
    ASSERT_TRUE(engine->evalString("Settings.addedByScript = 1; Settings.demo.addedByScript = 1;"));
    DemoSettings::getInstance().title = "second";
    AudioSettings::getInstance().device = "other";
    engine->synchronizeSettings();
    EXPECT_EQ(valueOf("Settings.demo.title"), "second");
    EXPECT_EQ(valueOf("Settings.audio.device"), "other");
    EXPECT_EQ(valueOf("typeof Settings.addedByScript + ' ' + typeof Settings.demo.addedByScript"),
              "undefined undefined");
}

TEST_F(ScriptHeapTest, SettingsTextThatCannotBeBuiltIsLoggedNotThrown) {
    // The first publication succeeds, which leaves a `Settings.audio` for the check after the
    // failed one.
    engine->synchronizeSettings();
    // '\xFF' is not valid UTF-8. Building the settings text fails, and that failure is logged as
    // an error.
    DemoSettings::getInstance().title = "broken \xFF utf-8";
    std::string log = captureStandardOutput([&] { engine->synchronizeSettings(); });
    EXPECT_NE(log.find(" ERROR:\n"), std::string::npos) << log;
    // The failed publication leaves the previously published objects in place.
    EXPECT_EQ(valueOf("typeof Settings.audio"), "object");
    EXPECT_TRUE(engine->evalString("var stillRunning = 1;"));
}

TEST_F(ScriptHeapTest, OverwrittenBindingStaysOverwritten) {
    putGlobalFunctions(TEST_ROWS, 2);
    // Neither publishing settings nor a collection reinstalls bindings, so the script's
    // replacements remain.
    ASSERT_TRUE(engine->evalString("requireFlagWithGuard = function() { return 4; }; throwStdException = null;"));
    engine->synchronizeSettings();
    engine->garbageCollect();
    ASSERT_TRUE(engine->evalString("var afterwards = requireFlagWithGuard('not a boolean');"));
    EXPECT_EQ(valueOf("afterwards"), "4");
    EXPECT_EQ(valueOf("throwStdException"), "null");
}

TEST_F(ScriptHeapTest, GarbageCollectKeepsScriptTexturesAndExitReleasesGraphics) {
    ScriptBindingState &state = ScriptBindingState::getInstance();
    int released = 0;
    // A shared_ptr built from null with this deleter still calls the deleter when its last owner
    // lets go. The count therefore records each release.
    auto counted = [&released](auto) { released++; };
    state.scriptText = std::shared_ptr<Text>(nullptr, counted);
    state.immediateModeMesh = std::shared_ptr<Mesh>(nullptr, counted);
    // Quads scripts hold are released by the scripts' own release, not by a collection.
    int quadsBefore = static_cast<int>(state.scriptTextures.size());
    state.scriptTextures.add(std::shared_ptr<TexturedQuad>(nullptr, counted), nullptr);

    ASSERT_TRUE(engine->evalString("var kept = {a: [1, 2, 3]}; (function() { var garbage = []; "
                                   "for (var i = 0; i < 1000; i++) garbage.push({i: i}); })();"));
    engine->garbageCollect();
    // A collection releases none of the three graphics holders, and it keeps the script's
    // reachable objects.
    EXPECT_EQ(released, 0);
    EXPECT_EQ(static_cast<int>(state.scriptTextures.size()), quadsBefore + 1);
    EXPECT_EQ(valueOf("kept.a.length"), "3");

    EXPECT_TRUE(engine->exit());
    // Exit releases all three holders and clears the texture list.
    EXPECT_EQ(released, 3);
    EXPECT_EQ(state.scriptTextures.size(), 0u);
    EXPECT_EQ(state.scriptText, nullptr);
    EXPECT_EQ(state.immediateModeMesh, nullptr);
    EXPECT_EQ(static_cast<ScriptEngineDuktape *>(engine)->getContext(), nullptr);

    // Nothing evaluates after exit, and a late call is refused instead of crashing.
    bool ok = true;
    std::string log = captureStandardOutput([&] { ok = engine->evalString("1"); });
    EXPECT_FALSE(ok);
    EXPECT_NE(log.find("Script engine is not initialized. operation:'evalString'"), std::string::npos) << log;
    // A second exit still reports success.
    EXPECT_TRUE(engine->exit());
    // Re-initializing gives the fixture's TearDown a heap again. `ctx` is refreshed because the
    // old context no longer exists.
    ASSERT_TRUE(engine->init());
    ctx = static_cast<ScriptEngineDuktape *>(engine)->getContext();
}

}  // namespace
