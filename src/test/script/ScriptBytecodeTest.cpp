// The compiled-in scripts' bytecode: every library script has it, only its own text
// selects it, and code loaded from it runs, declares and fails exactly as the same
// text evaluated by the engine.
#include "io/EmbeddedResourceManager.h"
#include "io/File.h"
#include "script/ScriptBytecode.h"
#include "script/ScriptErrorReport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

bool endsWith(const std::string &text, const std::string &end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

TEST(ScriptBytecode, EveryCompiledInScriptIsFoundByTheNameAndTextTheEngineGivesIt) {
    EmbeddedResourceManager &resources = EmbeddedResourceManager::getInstance();
    if (!resources.getResource("_embedded/polyfill.js", false)) {
        addEmbeddedResources(resources);
    }
    size_t scripts = 0;
    for (const auto &[name, resource] : resources.getResources()) {
        if (!endsWith(name, ".js")) {
            continue;
        }
        scripts++;
        // What the engine's evaluation of the script file reads.
        File file(name);
        ASSERT_TRUE(file.loadRaw(0)) << name;
        const char *text = file.getData();
        const size_t size = static_cast<size_t>(file.getDataSize());
        const std::string fileName = scriptFileName(file.getFilePath(), file.getEmbeddedResource() != nullptr);
        const EmbeddedScriptBytecode *bytecode = findScriptBytecode(fileName, text, size);
        ASSERT_NE(bytecode, nullptr) << name;
        EXPECT_GT(bytecode->size, 0u) << name;

        // One changed byte, a missing text or a file of the same name elsewhere: none
        // may run bytecode made from other text.
        std::string changed(text, size);
        changed[size / 2] = changed[size / 2] == ' ' ? '\t' : ' ';
        EXPECT_EQ(findScriptBytecode(fileName, changed.data(), changed.size()), nullptr) << name;
        EXPECT_EQ(findScriptBytecode(fileName, text, size - 1), nullptr) << name;
        EXPECT_EQ(findScriptBytecode(fileName, nullptr, 0), nullptr) << name;
        EXPECT_EQ(findScriptBytecode("./" + fileName, text, size), nullptr) << name;
    }
    EXPECT_EQ(scripts, EMBEDDED_SCRIPT_BYTECODE_COUNT);
}

const char *const SNIPPET = "_embedded/Snippet.js";

// Leaves the completion or the thrown value on the stack.
bool evaluate(duk_context *ctx, const std::string &text, bool fromBytecode, std::string &failure) {
    if (!fromBytecode) {
        duk_push_lstring(ctx, text.data(), text.size());
        duk_push_string(ctx, SNIPPET);
        return duk_eval_raw(ctx, nullptr, 0, 2 | DUK_COMPILE_EVAL | DUK_COMPILE_SAFE) == DUK_EXEC_SUCCESS;
    }
    std::vector<unsigned char> bytecode;
    if (!compileScriptBytecode(ctx, text.data(), text.size(), SNIPPET, bytecode, failure)) {
        failure = "does not compile: " + failure;
        return false;
    }
    const EmbeddedScriptBytecode entry{SNIPPET, 0, bytecode.data(), bytecode.size()};
    if (!pushScriptBytecode(ctx, entry)) {
        failure = "does not load";
        return false;
    }
    duk_push_global_object(ctx);
    return duk_pcall_method(ctx, 0) == DUK_EXEC_SUCCESS;
}

// Runs the text in a fresh heap the way the engine evaluates a script, from its text or
// from its bytecode, and tells what came of it: the global `result` as JSON, or the
// error with the file and line it names.
std::string run(const std::string &text, bool fromBytecode) {
    duk_context *ctx = duk_create_heap_default();
    std::string failure;
    std::string outcome;
    if (evaluate(ctx, text, fromBytecode, failure)) {
        duk_pop(ctx);
        duk_peval_string(ctx, "JSON.stringify(typeof result === 'undefined' ? null : result)");
        outcome = duk_safe_to_string(ctx, -1);
        duk_pop(ctx);
    } else if (!failure.empty()) {
        outcome = failure;
    } else {
        duk_get_prop_string(ctx, -1, "fileName");
        duk_get_prop_string(ctx, -2, "lineNumber");
        outcome = std::string("error at ") + duk_safe_to_string(ctx, -2) + ":" + duk_safe_to_string(ctx, -1) + " " +
                  duk_safe_to_string(ctx, -3);
        duk_pop_3(ctx);
    }
    duk_destroy_heap(ctx);
    return outcome;
}

TEST(ScriptBytecode, CodeFromBytecodeRunsAsItsTextEvaluated) {
    const struct {
        const char *what;
        const char *text;
        const char *outcome;  // what the outcome starts with
    } cases[] = {
        {"declarations become globals", "var a = 1;\nfunction f() { return a + 1; }\nvar result = [a, f(), typeof f];",
         "[1,2,\"function\"]"},
        {"this is the global object", "var result = this === Function('return this')();", "true"},
        {"strict code keeps its declarations", "'use strict';\nvar result = 1;", "null"},
        {"strict code", "'use strict';\nthis.result = (function() { return this; })() === undefined;", "true"},
        {"closures and prototypes",
         "function C(n) { this.n = n; }\nC.prototype.twice = function() { var n = this.n; return function() { "
         "return 2 * n; }; };\nvar result = new C(21).twice()();",
         "42"},
        {"regular expression literals", "var result = /a(b+)/g.exec('xabbbc')[1];", "\"bbb\""},
        {"strings beyond ASCII", "var result = '\xC3\xA9\xE2\x82\xAC'.length;", "2"},
        {"an error names the file and line", "null.x;", "error at _embedded/Snippet.js:1 TypeError"},
        {"an error further down", "var a = 1;\n\nnull.x;", "error at _embedded/Snippet.js:3 TypeError"},
        {"an error thrown inside a function", "function g() {\n  throw new Error('from g');\n}\ng();",
         "error at _embedded/Snippet.js:2 Error: from g"},
    };
    for (const auto &c : cases) {
        const std::string fromText = run(c.text, false);
        const std::string fromBytecode = run(c.text, true);
        EXPECT_EQ(fromBytecode, fromText) << c.what;
        EXPECT_EQ(fromBytecode.rfind(c.outcome, 0), 0u) << c.what << ": " << fromBytecode;
    }
}

TEST(ScriptBytecode, TextThatDoesNotCompileGivesTheCompilersMessage) {
    duk_context *ctx = duk_create_heap_default();
    std::vector<unsigned char> bytecode;
    std::string error;
    const std::string text = "var a = ;";
    EXPECT_FALSE(compileScriptBytecode(ctx, text.data(), text.size(), "_embedded/Broken.js", bytecode, error));
    EXPECT_NE(error.find("SyntaxError"), std::string::npos) << error;
    EXPECT_TRUE(bytecode.empty());
    EXPECT_EQ(duk_get_top(ctx), 0);
    duk_destroy_heap(ctx);
}

}  // namespace
