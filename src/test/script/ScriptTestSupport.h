// A real script heap for tests: the engine initialised with every binding and all log
// levels on, and helpers that evaluate an expression directly in the heap so that
// checks do not depend on the engine code under test.
#pragma once

#include "Logger.h"
#include "Settings.h"
#include "script/ScriptEngineDuktape.h"
#include "script/bindings/ScriptBindings.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

inline size_t countOccurrences(const std::string &text, const std::string &part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        count++;
    }
    return count;
}

class ScriptHeapTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetEngineState();
        LoggerSettings::getInstance().showMessageBox = false;
        LoggerSettings::getInstance().logLevel = LOG_LEVEL_TRACE;
        engine = ScriptEngineDuktape::getInstance();
        ASSERT_TRUE(engine->init());
        ctx = static_cast<ScriptEngineDuktape *>(engine)->getContext();
        ASSERT_NE(ctx, nullptr);
    }

    void TearDown() override { engine->exit(); }

    // The value of `expression` as text ("<error: ...>" when it throws).
    std::string valueOf(const std::string &expression) {
        std::string result;
        if (duk_peval_string(ctx, expression.c_str()) != 0) {
            result = std::string("<error: ") + duk_safe_to_string(ctx, -1) + ">";
        } else {
            result = duk_safe_to_string(ctx, -1);
        }
        duk_pop(ctx);
        return result;
    }

    void putGlobalFunctions(const ScriptFunctionRow *rows, size_t count) {
        duk_push_global_object(ctx);
        putFunctionRows(ctx, -1, rows, count);
        duk_pop(ctx);
    }

    ScriptEngine *engine = nullptr;
    duk_context *ctx = nullptr;
};
