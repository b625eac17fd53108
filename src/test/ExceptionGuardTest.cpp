// The program entry's exception guard: one ERROR entry per kind, first match wins.
#include "ExceptionGuard.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace {

// A callable that throws one kind of exception, and the text the guard must log for it.
struct GuardCase {
    std::function<void()> raise;
    const char *message;
};

// Kinds derived from the listed ones take the row of their base.
struct DomainError : std::domain_error {
    DomainError() : std::domain_error("domain") {}
};

TEST(ExceptionGuardTest, EachKindHasItsMessage) {
    resetEngineState();
    // "DomainError" gets the logic-error text and overflow_error the runtime-error text, so a
    // derived kind matches the row of its base class. bad_alloc falls to the generic
    // std::exception row, whose message is what() ("std::bad_alloc" in libstdc++). Throwing an int
    // reaches the catch-all row.
    const GuardCase cases[] = {
        {[] { throw std::invalid_argument("bad arg"); }, "Invalid argument exception thrown! message:'bad arg'"},
        {[] { throw std::length_error("too long"); }, "Length error thrown! message:'too long'"},
        {[] { throw std::out_of_range("far"); }, "Out of range exception thrown! message:'far'"},
        {[] { throw DomainError(); }, "Logic error thrown! message:'domain'"},
        {[] { throw std::overflow_error("big"); }, "Runtime error thrown! message:'big'"},
        {[] { throw std::bad_alloc(); }, "Exception thrown! message:'std::bad_alloc'"},
        {[] { throw 42; }, "Unknown exception thrown!"},
    };
    for (const GuardCase &c : cases) {
        ::testing::internal::CaptureStdout();
        // The lambda returns an int to fit the guard's signature; the throw means it never gets
        // there.
        int status = runWithExceptionGuard([&] {
            c.raise();
            return 0;
        });
        std::string out = ::testing::internal::GetCapturedStdout();
        EXPECT_NE(status, 0) << c.message;
        // The text must sit on the line right after a header that ends in " ERROR:", which is the
        // logger's entry layout.
        EXPECT_NE(out.find(std::string(" ERROR:\n") + c.message + "\n"), std::string::npos) << out;
    }
    // When nothing is thrown, the guard passes on the callable's return value unchanged.
    EXPECT_EQ(runWithExceptionGuard([] { return 3; }), 3);
}

}  // namespace
