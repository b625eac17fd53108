// A real heap for the utility functions, with a scratch project directory as the
// project path so that script files resolve there, and readers of expression results.
#pragma once

#include "io/File.h"
#include "script/ScriptDuktape.h"
#include "script/ScriptTestSupport.h"

#include <memory>

class ScriptFunctionsTest : public ScriptHeapTest {
protected:
    void SetUp() override {
        ScriptHeapTest::SetUp();
        scratch = std::make_unique<ScratchDirectory>();
        setProjectPath(scratch->path());
    }

    void TearDown() override {
        // Scripts free themselves in the heap, so they go before it, as at program exit.
        MemoryManager<Script>::getInstance().clear();
        ScriptHeapTest::TearDown();
        scratch.reset();
    }

    // The number `expression` evaluates to; NaN when it throws or is not a number.
    double numberOf(const std::string &expression) {
        double result = NAN;
        if (duk_peval_string(ctx, expression.c_str()) == 0 && duk_is_number(ctx, -1)) {
            result = duk_get_number(ctx, -1);
        }
        duk_pop(ctx);
        return result;
    }

    void writeProjectFile(const std::string &name, const std::string &text) {
        writeTextFile(scratch->path() + "/" + name, text);
    }

    std::unique_ptr<ScratchDirectory> scratch;
};
