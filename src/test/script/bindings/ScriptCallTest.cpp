// One-line binding rows in a real heap: which reader each native parameter type gets,
// how each return type comes back, the registered argument count, the native name that
// readers log with, and natives that are function pointers read on every call.
#include "script/ScriptTestSupport.h"

#include "script/bindings/ScriptCall.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string received;

std::string describe(double value) {
    if (std::isnan(value)) {
        return "nan";
    }
    char text[32];
    snprintf(text, sizeof(text), "%g", value);
    return text;
}

std::string describe(const char *text) {
    return text ? std::string("'") + text + "'" : "null";
}

// A kind whose reader hands over the native name it is given for log entries.
struct NativeName {
    const char *function;
};

}  // namespace

template <> struct ScriptArgument<NativeName> {
    static NativeName read(duk_context *, duk_idx_t, const char *function) { return {function}; }
};

namespace {

void (*currentEntryPoint)(int32_t) = nullptr;

void entryPointA(int32_t value) {
    received = "A" + std::to_string(value);
}

void entryPointB(int32_t value) {
    received = "B" + std::to_string(value);
}

const ScriptFunctionRow ROWS[] = {
    SCRIPT_FUNCTION(takeKinds,
                    [](double number, float single, int32_t integer, uint32_t unsignedValue, bool flag,
                       const char *text) {
                        received = describe(number) + " " + describe(single) + " " + std::to_string(integer) +
                                   " " + std::to_string(unsignedValue) + " " + (flag ? "on" : "off") + " " +
                                   describe(text);
                    }),
    SCRIPT_FUNCTION(giveNumber, [] { return 0.5; }),
    SCRIPT_FUNCTION(giveSingle, [] { return 0.25f; }),
    SCRIPT_FUNCTION(giveInteger, [] { return int32_t{-7}; }),
    SCRIPT_FUNCTION(giveUnsigned, [] { return 4000000000u; }),
    SCRIPT_FUNCTION(giveFlag, [] { return true; }),
    SCRIPT_FUNCTION(giveNothing, [] { received = "called"; }),
    SCRIPT_FUNCTION(tellName, [](double, NativeName name) { received = name.function; }),
    SCRIPT_FUNCTION(callEntryPoint, currentEntryPoint),
    SCRIPT_FUNCTION_AS(takeNumberAsInteger, void(int32_t), [](double value) { received = describe(value); }),
};

class ScriptCallTest : public ScriptHeapTest {
protected:
    void SetUp() override {
        ScriptHeapTest::SetUp();
        putGlobalFunctions(ROWS, sizeof(ROWS) / sizeof(ROWS[0]));
        received.clear();
    }
};

struct KindCase {
    const char *arguments;
    const char *expected;  // number, single, integer, unsigned, flag, text
};

// Each parameter type reads as the bindings' reader of its kind: numbers never
// coerced, integers clamped, flags on only for the number 1, text only from strings.
TEST_F(ScriptCallTest, EachParameterTypeReadsAsItsKind) {
    const KindCase cases[] = {
        {"1.5, 2.5, -3.7, -3, 1, 'a'", "1.5 2.5 -3 0 on 'a'"},
        {"true, true, true, true, true, true", "nan nan 0 0 off null"},
        {"", "nan nan 0 0 off null"},
        {"'1', 1e10, 1e10, 1e10, 2, 5", "nan 1e+10 2147483647 4294967295 off null"},
        {"NaN, -0.5, NaN, 1.9, 1.5, ''", "nan -0.5 0 1 on ''"},
    };
    for (const KindCase &c : cases) {
        received.clear();
        EXPECT_EQ(valueOf(std::string("takeKinds(") + c.arguments + ")"), "undefined") << c.arguments;
        EXPECT_EQ(received, c.expected) << c.arguments;
    }
}

TEST_F(ScriptCallTest, ReturnTypePicksThePusherAndVoidReturnsUndefined) {
    EXPECT_EQ(valueOf("[giveNumber(), giveSingle(), giveInteger(), giveUnsigned(), giveFlag()].join()"),
              "0.5,0.25,-7,4000000000,true");
    EXPECT_EQ(valueOf("typeof giveNothing()"), "undefined");
    EXPECT_EQ(received, "called");
}

TEST_F(ScriptCallTest, ArgumentCountIsTheSignaturesArity) {
    EXPECT_EQ(valueOf("[takeKinds.length, giveNumber.length, tellName.length, callEntryPoint.length, "
                      "takeNumberAsInteger.length].join()"),
              "6,0,2,1,1");
    // Arguments past the count are dropped before the native sees them.
    EXPECT_EQ(valueOf("tellName(1, 2, 3)"), "undefined");
}

TEST_F(ScriptCallTest, ReadersLogInTheNameOfDukFollowedByTheScriptName) {
    valueOf("tellName(1)");
    EXPECT_EQ(received, "duk_tellName");
}

// GL entry points are pointers that are set once a context exists: the row must call
// through whatever the pointer holds at call time.
TEST_F(ScriptCallTest, FunctionPointerNativeIsReadOnEveryCall) {
    currentEntryPoint = entryPointA;
    valueOf("callEntryPoint(1)");
    EXPECT_EQ(received, "A1");
    currentEntryPoint = entryPointB;
    valueOf("callEntryPoint(2)");
    EXPECT_EQ(received, "B2");
}

// A stated signature picks the readers; the values then convert to the native's types.
TEST_F(ScriptCallTest, StatedSignatureReadsItsKindsAndConvertsForTheNative) {
    valueOf("takeNumberAsInteger(-2.75)");
    EXPECT_EQ(received, "-2");
    valueOf("takeNumberAsInteger('8')");
    EXPECT_EQ(received, "0");
}

}  // namespace
