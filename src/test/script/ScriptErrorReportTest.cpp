// Script errors in the real player point at the demo maker's own text: the ERROR entry
// names the file and line in "Demo.js" (and, for code that the library made from a
// definition's text, the definition), the stack trace names the file, and the window
// title keeps the entry that says what went wrong.
#include "support/PlayerTestSupport.h"

#include "script/ScriptErrorReport.h"

namespace {

struct ErrorCase {
    const char *name;
    const char *demo;
    // The ERROR entry, "<demo>" standing for the path of "Demo.js".
    const char *entry;
    // The start of the main window's title afterwards.
    const char *title;
    // The error passes through the demo's own functions, so its stack trace names the file.
    bool tracedInDemo;
};

void PrintTo(const ErrorCase &c, std::ostream *out) {
    *out << c.name;
}

std::string expand(std::string text, const std::string &demoPath) {
    const std::string marker = "<demo>";
    for (size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at + demoPath.size())) {
        text.replace(at, marker.size(), demoPath);
    }
    return text;
}

const ErrorCase ERROR_CASES[] = {
    {"ExceptionInInit",
     "// the demo\n"
     "Demo.prototype.init = function() {\n"
     "    var a = 1;\n"
     "    undefinedThing();\n"
     "};\n",
     "ERROR:\neval failed for 'Effect.init(\"Demo\")': ReferenceError: identifier 'undefinedThing' "
     "undefined (at <demo>:4)\n",
     // The failed roll-back that follows (nothing to go back to) leaves the title alone.
     "ERROR: eval failed for 'Effect.init(\"Demo\")': ReferenceError", true},
    {"SyntaxError",
     "var a = 1;\n"
     "\n"
     "var b = 'unterminated;\n",
     "ERROR:\nError in '<demo>': SyntaxError: unterminated string (line 3) (at <demo>:3)\n",
     "ERROR: Error in '<demo>': SyntaxError", true},
    // The library throws; the demo's line that called it is what the demo maker can fix.
    {"LibraryCalledWrongly",
     "Demo.prototype.init = function() {\n"
     "    var loader = new Loader();\n"
     "    loader.addAnimation(null);\n"
     "};\n",
     " (at <demo>:3)\n",
     "ERROR: eval failed for 'Effect.init(\"Demo\")': TypeError", true},
    // Code made from a definition's text has no file: the report names the definition,
    // the line of its code and where the demo added it.
    {"DefinitionRunFunction",
     "Demo.prototype.init = function() {\n"
     "    this.loader.addAnimation({'layer': 2, 'runFunction': '{\\n  undefinedName();\\n}'});\n"
     "};\n",
     "ERROR:\neval failed for 'Effect.run(\"Demo\")': ReferenceError: identifier 'undefinedName' "
     "undefined (at <demo>:2) (in runFunction line 2 of the definition in layer 000002)\n",
     "ERROR: eval failed for 'Effect.run(\"Demo\")': ReferenceError", false},
    {"TimelineEntryCode",
     "Demo.prototype.init = function() {\n"
     "    this.loader.addSceneToTimeline({'scene': 'Default', 'start': '{ return nothing.here; }'});\n"
     "    this.loader.addAnimation({});\n"
     "};\n",
     "ERROR:\neval failed for 'Effect.run(\"Demo\")': ReferenceError: identifier 'nothing' undefined "
     "(at <demo>:2) (in start line 1 of the timeline entry in layer 000001 (scene 'Default'))\n",
     "ERROR: eval failed for 'Effect.run(\"Demo\")': ReferenceError", false},
    // The library catches this one itself and marks the definition.
    {"DefinitionInitFunction",
     "Demo.prototype.init = function() {\n"
     "    this.loader.addAnimation({'layer': 3, 'initFunction': '{ missing(); }'});\n"
     "};\n",
     "ERROR:\nSCRIPT ERROR: ReferenceError: identifier 'missing' undefined (in initFunction line 1 of the "
     "definition in layer 000003) (added at <demo>:2)\nERROR JSON: {\n",
     "ERROR: SCRIPT ERROR: ReferenceError: identifier 'missing' undefined (in initFunction line 1 of", false},
    // A definition dump follows the cause in the same entry; the title shows the cause.
    {"MisspeltKey",
     "Demo.prototype.init = function() {\n"
     "    this.loader.addAnimation({'layer': 4, 'positon': [{'x': 1}]});\n"
     "};\n",
     "ERROR:\nPARSE ERROR: Unknown key 'positon' (added at <demo>:2)\nERROR JSON: {\n",
     "ERROR: PARSE ERROR: Unknown key 'positon' (added at <demo>:2)", false},
};

class ScriptErrorReportTest : public PlayerTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(ScriptErrorReportTest, NamesTheDemosFileAndLine) {
    const ErrorCase &c = GetParam();
    TinyProject project;
    project.length = 10.0;
    project.demo = c.demo;
    LoggerSettings::getInstance().logLevel = LOG_LEVEL_INFO;
    std::string log = captureStandardOutput([&] {
        startPlayer(project);
        player().processFrame();
        player().processFrame();
    });
    const std::string demoPath = scratch->path() + "/Demo.js";
    EXPECT_NE(log.find(expand(c.entry, demoPath)), std::string::npos) << log;
    // The trace, below the error's level, names the file too; "eval" is only the
    // one-line snippet that called into the demo.
    if (c.tracedInDemo) {
        size_t trace = log.find("Script stack trace:");
        ASSERT_NE(trace, std::string::npos) << log;
        EXPECT_NE(log.find("(" + demoPath + ":", trace), std::string::npos) << log;
        EXPECT_EQ(log.find("(eval:", trace), log.find("(eval:1) preventsyield", trace)) << log;
    }
    Window *window = player().getWindow(WINDOW_TYPE_MAIN);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->getTitle().rfind(expand(c.title, demoPath), 0), 0u) << window->getTitle();
}

INSTANTIATE_TEST_SUITE_P(Errors, ScriptErrorReportTest, ::testing::ValuesIn(ERROR_CASES),
                         [](const ::testing::TestParamInfo<ErrorCase> &info) { return std::string(info.param.name); });

// A thrown object may carry any line number at all: only a whole line of a file is a
// place; any other number (too large for a line, not a number, infinite, below 1 or a
// fraction) leaves the place out instead of being converted to an integer.
TEST(ScriptErrorReportLineTest, OnlyWholeLineNumbersArePlaces) {
    duk_context *ctx = duk_create_heap_default();
    ASSERT_NE(ctx, nullptr);
    struct Case {
        const char *line;
        const char *expected;
    };
    const Case cases[] = {
        {"7", "Error: x (at data/Demo.js:7)"},
        {"2147483647", "Error: x (at data/Demo.js:2147483647)"},
        {"1e308", "Error: x"},
        {"NaN", "Error: x"},
        {"Infinity", "Error: x"},
        {"-Infinity", "Error: x"},
        {"-5", "Error: x"},
        {"2.5", "Error: x"},
        {"2147483648", "Error: x"},
        {"'7'", "Error: x"},
    };
    for (const Case &c : cases) {
        const std::string code = std::string("var e = new Error('x'); e.fileName = 'data/Demo.js'; e.lineNumber = ") +
                                 c.line + "; e.stack = ''; e";
        ASSERT_EQ(duk_peval_string(ctx, code.c_str()), 0) << c.line;
        EXPECT_EQ(describeThrownValue(ctx).text, c.expected) << c.line;
        duk_pop(ctx);
    }
    duk_destroy_heap(ctx);
}

TEST(ScriptFileNameTest, LibraryFilesAreTheCompiledInOnes) {
    EXPECT_TRUE(isDemoScriptFile("data/Demo.js"));
    EXPECT_TRUE(isDemoScriptFile("Demo.JS"));
    EXPECT_TRUE(isDemoScriptFile("data/_embedded/Player.js"));
    EXPECT_FALSE(isDemoScriptFile("_embedded/Player.js"));
    EXPECT_FALSE(isDemoScriptFile("eval"));
    EXPECT_FALSE(isDemoScriptFile("compile"));
    EXPECT_FALSE(isDemoScriptFile("duk_js_var.c"));
    // A project file in a working-directory "_embedded" folder is the demo maker's.
    EXPECT_EQ(scriptFileName("_embedded/Player.js", true), "_embedded/Player.js");
    EXPECT_EQ(scriptFileName("_embedded/Player.js", false), "./_embedded/Player.js");
    EXPECT_TRUE(isDemoScriptFile(scriptFileName("_embedded/Player.js", false)));
}

}  // namespace
