// Script files in a real heap: the snippets around a load, reloads that roll back
// with a logged diff, roll-backs that fail, unloading and the script manager.
#include "script/ScriptTestSupport.h"

#include "io/File.h"
#include "script/ScriptDuktape.h"

#include <memory>

namespace {

// Each test gets a fresh scratch directory as the project path, so "Demo.js" resolves inside it,
// and the four counters the snippets increment are declared in the heap before any script loads.
class ScriptFileTest : public ScriptHeapTest {
protected:
    void SetUp() override {
        // The heap has to exist first, because the counter declaration below is evaluated in it.
        ScriptHeapTest::SetUp();
        scratch = std::make_unique<ScratchDirectory>();
        directory = scratch->path();
        setProjectPath(directory);
        // The snippets do `preLoads++` and similar, and incrementing an undeclared global throws a
        // ReferenceError. So these declarations must precede the first load.
        ASSERT_TRUE(engine->evalString("var preLoads = 0, postLoads = 0, preFrees = 0, postFrees = 0;"));
    }

    void TearDown() override {
        // The script is destroyed while the heap still exists, so its free snippets can run. The
        // scratch directory goes last, after the heap is torn down.
        script.reset();
        ScriptHeapTest::TearDown();
        scratch.reset();
    }

    void writeFile(const std::string &text) { writeTextFile(directory + "/Demo.js", text); }

    // "Demo.js" with counting snippets around it, as the player wraps the demo.
    void makeScript(const std::string &text) {
        writeFile(text);
        // Resetting the pointer deletes any previous script, which runs its free snippets if it
        // was loaded.
        script.reset(static_cast<ScriptDuktape *>(ScriptDuktape::newInstance("Demo.js")));
        ASSERT_NE(script, nullptr);
        script->setPreLoadCode("preLoads++;");
        // check() runs only when the script text defines it. This lets a test make the post-load
        // step fail by giving `check` a body that throws.
        script->setPostLoadCode("postLoads++; if (typeof check === 'function') check();");
        script->setPreFreeCode("preFrees++;");
        script->setPostFreeCode("postFrees++;");
    }

    // Counts come out space-separated in the order pre-load, post-load, pre-free, post-free. One
    // successful load gives "1 1 0 0".
    std::string counts() { return valueOf("[preLoads, postLoads, preFrees, postFrees].join(' ')"); }

    std::unique_ptr<ScratchDirectory> scratch;
    std::string directory;
    std::unique_ptr<ScriptDuktape> script;
};

// Only the ".js" extension is accepted, in any letter case, and only as the last part of the path.
// "dir.js/file" and "archive.js.bak" are refused.
TEST(ScriptDuktapeFactory, AcceptsOnlyJavaScriptExtensions) {
    LoggerSettings::getInstance().showMessageBox = false;
    const struct {
        const char *path;
        bool supported;
    } cases[] = {{"Demo.js", true}, {"LOUD.JS", true}, {"mixed.Js", true}, {"settings.json", false},
                 {"noextension", false}, {"dir.js/file", false}, {"archive.js.bak", false}};
    for (const auto &c : cases) {
        std::unique_ptr<Script> script(ScriptDuktape::newInstance(c.path));
        // A refused path gives a null script rather than a script that fails later.
        EXPECT_EQ(script != nullptr, c.supported) << c.path;
    }
}

TEST_F(ScriptFileTest, LoadRunsSnippetsAroundTheTextAndClearsTheErrorFlag) {
    makeScript("var value = 'one';");
    std::string log = captureStandardOutput([&] { EXPECT_TRUE(script->load(false)); });
    EXPECT_FALSE(script->isError());
    EXPECT_TRUE(script->isScriptLoaded());
    EXPECT_EQ(valueOf("value"), "one");
    EXPECT_EQ(counts(), "1 1 0 0");
    // The log entry names the full path under the project directory, not the bare "Demo.js".
    EXPECT_NE(log.find("Loaded script. file:'" + directory + "/Demo.js', pointer:0x"), std::string::npos) << log;
    EXPECT_NE(log.find(" INFO:\nLoaded script."), std::string::npos) << log;

    // A successful evaluation does not clear a flag that a failed one set.
    EXPECT_FALSE(script->evalCode("throw new Error('frame failed');"));
    // The error flag stays set: the next successful evaluation leaves it true, and so does
    // evaluating empty code.
    EXPECT_TRUE(script->isError());
    EXPECT_TRUE(script->evalCode("var fine = 1;"));
    EXPECT_TRUE(script->isError());
    EXPECT_TRUE(script->evalCode(""));
}

// All bytes of a literal, NULs included.
template <size_t N> std::string withNul(const char (&text)[N]) {
    // N - 1 drops the terminator the literal adds but keeps embedded NULs, which constructing from
    // a plain `const char *` would cut off.
    return std::string(text, N - 1);
}

// The file's bytes are the script, all of them: a NUL does not end it early and bytes
// that are not UTF-8 read as U+FFFD, so a stray byte is an error the compiler reports.
TEST_F(ScriptFileTest, TheWholeFileIsTheScriptWhateverItsBytes) {
    struct SourceCase {
        std::string source;
        bool loads;
        const char *check;  // an expression that must be true after a load, or a log text
    };
    // The NUL inside a string literal is one more character, so the length is 3. Outside a literal
    // it is not a valid token. '\xFF' and the lead byte '\xC3' with no continuation byte are two
    // invalid sequences, hence two U+FFFD. A stray byte before the code, including the lone
    // continuation byte '\x82', becomes U+FFFD, which cannot start a statement.
    const SourceCase cases[] = {
        {withNul("var s = 'a\0b'; var after = s.length;"), true, "after === 3 && s.charCodeAt(1) === 0"},
        {withNul("var before = 1;\0 var after = 2;"), false, "SyntaxError"},
        // A file saved in another encoding loads, with a warning.
        {"var u = '\xFF\xC3';", true, "u === '\\ufffd\\ufffd'"},
        {"\xFFvar x = 1;", false, "SyntaxError"},
        {"\x82var x = 1;", false, "SyntaxError"},
    };
    for (const SourceCase &c : cases) {
        makeScript(c.source);
        bool loaded = false;
        std::string log = captureStandardOutput([&] { loaded = script->load(false); });
        EXPECT_EQ(loaded, c.loads) << c.check << "\n" << log;
        if (c.loads) {
            EXPECT_EQ(valueOf(c.check), "true") << c.check;
            const bool warned = log.find("WARNING:\nScript file is not UTF-8 text, 2 invalid byte sequences read as "
                                         "U+FFFD. file:'") != std::string::npos;
            // Among the cases that load, only the one containing '\xFF' is invalid UTF-8. So the
            // warning must appear for exactly that case.
            EXPECT_EQ(warned, c.source.find('\xFF') != std::string::npos) << log;
        } else {
            // Compile errors begin with the error's name; the file and line follow.
            const size_t entry = log.find(std::string("ERROR:\nError in '") + directory + "/Demo.js': " + c.check);
            EXPECT_NE(entry, std::string::npos) << log;
            EXPECT_NE(log.find(" (at " + directory + "/Demo.js:1)", entry), std::string::npos) << log;
            EXPECT_EQ(log.find("Loaded script."), std::string::npos) << log;
        }
        // Destroying the script here runs its free snippets before the next case writes and loads
        // a new file.
        script.reset();
    }
}

TEST_F(ScriptFileTest, ReloadWithSyntaxErrorRollsBackAndLogsTheDiff) {
    makeScript("var value = 'one';\n");
    ASSERT_TRUE(script->load(false));
    writeFile("var value = 'two';\nvar broken = ;\n");

    bool ok = false;
    std::string log = captureStandardOutput([&] { ok = script->load(false); });
    EXPECT_TRUE(ok);
    EXPECT_FALSE(script->isError());
    EXPECT_EQ(valueOf("value"), "one");
    // A roll-back restores the script's text as well as the heap's globals.
    EXPECT_STREQ(script->getData(), "var value = 'one';\n");
    // Freed once before the failed text; pre-load ran for it and for the roll-back.
    EXPECT_EQ(counts(), "3 2 1 1");

    size_t error = log.find("Error in '" + directory + "/Demo.js': SyntaxError");
    EXPECT_NE(log.find("(at " + directory + "/Demo.js:2)", error), std::string::npos) << log;
    size_t diff = log.find("File diff. file:'" + directory + "/Demo.js', diff results:");
    size_t loaded = log.find("Loaded script.");
    ASSERT_NE(error, std::string::npos) << log;
    ASSERT_NE(diff, std::string::npos) << log;
    EXPECT_NE(log.find("+var broken = ;"), std::string::npos) << log;
    // The entries must come in this order: the error, then the diff of the failed text, then the
    // roll-back's "Loaded script.".
    EXPECT_LT(error, diff);
    EXPECT_LT(diff, loaded);
}

TEST_F(ScriptFileTest, FirstLoadWithAnErrorCannotRollBack) {
    makeScript("var value = ;");
    bool ok = true;
    std::string log = captureStandardOutput([&] { ok = script->load(false); });
    // On a first load there is no earlier text to restore, so the error is logged once and the
    // load reports failure.
    EXPECT_FALSE(ok);
    EXPECT_TRUE(script->isError());
    EXPECT_EQ(countOccurrences(log, "Error in '"), 1u) << log;
    EXPECT_EQ(countOccurrences(log, "Could not load file. file:'" + directory + "/Demo.js'"), 1u) << log;
}

TEST_F(ScriptFileTest, PostLoadFailureDiffsTwiceBeforeRollingBack) {
    makeScript("var value = 'one'; function check() {}");
    ASSERT_TRUE(script->load(false));
    // This text compiles and runs. Its failure comes only from the post-load snippet calling
    // check().
    writeFile("var value = 'two'; function check() { throw new Error('post-load check'); }");
    bool ok = false;
    std::string log = captureStandardOutput([&] { ok = script->load(false); });
    EXPECT_TRUE(ok);
    EXPECT_EQ(countOccurrences(log, "File diff. file:"), 2u) << log;
    EXPECT_NE(log.find("Error: post-load check"), std::string::npos) << log;
    EXPECT_EQ(valueOf("value"), "one");
}

// The player rolls a script back when its frame fails. When the rolled-back version
// fails too, rolling back again would reload the version that failed first, and the
// two would swap every frame.
TEST_F(ScriptFileTest, FailingRolledBackVersionStaysInError) {
    // Version 1 throws only once `breakAll` is set. It therefore runs cleanly first and serves as
    // the roll-back target.
    makeScript("var version = 1; function run() { if (this.breakAll) throw new Error('one fails'); }");
    ASSERT_TRUE(script->load(false));
    writeFile("var version = 2; function run() { throw new Error('two fails'); }");
    ASSERT_TRUE(script->load(false));
    EXPECT_FALSE(script->evalCode("run();"));
    // load(true) is the roll-back the player does after a failed frame. It brings back version 1.
    ASSERT_TRUE(script->load(true));
    EXPECT_EQ(valueOf("version"), "1");

    ASSERT_TRUE(engine->evalString("this.breakAll = true;"));
    // With version 1 failing as well, each frame's roll-back is refused. Version 1 stays loaded
    // instead of swapping back to version 2.
    for (int frame = 0; frame < 3; frame++) {
        EXPECT_FALSE(script->evalCode("run();"));
        std::string log = captureStandardOutput([&] { EXPECT_FALSE(script->load(true)); });
        EXPECT_TRUE(script->isError());
        EXPECT_EQ(valueOf("version"), "1") << "frame " << frame;
        EXPECT_NE(log.find("Previous version failed as well"), std::string::npos) << log;
    }

    // A new text on disk is loaded as usual.
    writeFile("var version = 3; function run() {}");
    // A plain load of new text on disk still succeeds after the refused roll-backs and clears the
    // error flag.
    EXPECT_TRUE(script->load(false));
    EXPECT_FALSE(script->isError());
    EXPECT_EQ(valueOf("version"), "3");
}

TEST_F(ScriptFileTest, ReloadWhoseRollBackFailsAtLoadStaysInError) {
    // Version 1 loads only while `allowOne` is set. After it is deleted, reloading version 1 as a
    // roll-back throws.
    makeScript("if (!this.allowOne) throw new Error('one needs allowOne'); var version = 1;");
    ASSERT_TRUE(engine->evalString("this.allowOne = true;"));
    ASSERT_TRUE(script->load(false));
    ASSERT_TRUE(engine->evalString("delete this.allowOne;"));
    writeFile("var version = ;");
    // The new text does not compile, and the roll-back to version 1 throws too, so the load fails.
    EXPECT_FALSE(script->load(false));
    EXPECT_TRUE(script->isError());
    // Repeated roll-backs keep failing, and the stored text stays at version 1 every time.
    for (int frame = 0; frame < 2; frame++) {
        EXPECT_FALSE(script->load(true));
        EXPECT_STREQ(script->getData(), "if (!this.allowOne) throw new Error('one needs allowOne'); var version = 1;");
    }
}

TEST_F(ScriptFileTest, UnreadableReloadKeepsHeapStateAndStaysInError) {
    makeScript("var value = 'one';");
    ASSERT_TRUE(script->load(false));
    // An empty file counts as unreadable. The load fails before any snippet runs: the counts stay
    // "1 1 0 0" and `value` keeps its old content.
    writeFile("");
    std::string log = captureStandardOutput([&] { EXPECT_FALSE(script->load(false)); });
    EXPECT_TRUE(script->isError());
    EXPECT_EQ(valueOf("value"), "one");
    EXPECT_EQ(counts(), "1 1 0 0");
    EXPECT_NE(log.find("Could not load file."), std::string::npos) << log;
}

TEST_F(ScriptFileTest, DestroyingLoadedScriptRunsFreeCode) {
    makeScript("var value = 'one';");
    ASSERT_TRUE(script->load(false));
    script.reset();
    // Destruction runs both free snippets once, after the single load's pre-load and post-load.
    EXPECT_EQ(counts(), "1 1 1 1");
}

TEST_F(ScriptFileTest, ScriptManagerCreatesScriptsByProjectName) {
    writeFile("var managed = true;");
    MemoryManager<Script> &manager = MemoryManager<Script>::getInstance();
    EXPECT_EQ(manager.getName(), "Script");
    // The manager resolves the bare name against the project path and returns the same instance
    // for a second request.
    Script *managed = manager.getResource("Demo.js", false);
    ASSERT_NE(managed, nullptr);
    EXPECT_EQ(managed->getName(), directory + "/Demo.js");
    EXPECT_EQ(manager.getResource("Demo.js", false), managed);
    EXPECT_TRUE(managed->load(false));
    EXPECT_EQ(valueOf("managed"), "true");
    EXPECT_EQ(manager.getResource("missing.js", false), nullptr);
    writeTextFile(directory + "/data.json", "{}");
    // A missing file and a non-".js" file both give null.
    EXPECT_EQ(manager.getResource("data.json", false), nullptr);
    // This releases the manager's scripts before the fixture's TearDown destroys the heap.
    manager.clear();
}

}  // namespace
