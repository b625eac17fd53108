// The compiled-in script library in the real player's heap on real GL: helpers that run
// library code and read its results, and the check that turns a global function that is
// not in this build yet into a skipped test naming it.
#pragma once

#include "support/PlayerTestSupport.h"

#include <string>

class ScriptLibraryPlayerTest : public PlayerTest {
protected:
    // Runs code in the heap; a throw fails the test with the code and the error.
    static std::string js(const std::string &code) {
        std::string value = scriptValue(code);
        EXPECT_EQ(value.rfind("<error:", 0), std::string::npos) << code << "\n" << value;
        return value;
    }

    static bool hasGlobalFunction(const std::string &name) {
        return scriptValue("typeof " + name) == "function";
    }

    void writeProjectFile(const std::string &name, const std::string &text) {
        writeTextFile(scratch->path() + "/" + name, text);
    }
};

// Skips the rest of a test when the build lacks a global function it needs.
#define SKIP_WITHOUT_FUNCTION(name)                                                                                    \
    if (!hasGlobalFunction(name)) {                                                                                    \
        GTEST_SKIP() << "needs " << (name);                                                                            \
    }
