// Outside bytes as script text: UTF-8 decoded with every ill-formed part replaced, NUL
// kept, characters beyond U+FFFF as surrogate pairs; and, in a real heap, bytes that
// Duktape would otherwise take for a Symbol marker arrive as ordinary strings.
#include "script/ScriptTestSupport.h"
#include "script/ScriptText.h"

#include <string>

namespace {

struct TextCase {
    const char *what;
    std::string bytes;
    std::string text;
};

const std::string R = "\xEF\xBF\xBD";  // U+FFFD

TEST(ScriptText, DecodesUtf8AndReplacesWhatIsNot) {
    const TextCase cases[] = {
        {"ascii with NUL", std::string("ab\0cdef", 7), std::string("ab\0cdef", 7)},
        {"empty", "", ""},
        {"two and three bytes", "\xC3\xA9\xE2\x82\xAC", "\xC3\xA9\xE2\x82\xAC"},
        {"beyond U+FFFF", "\xF0\x9F\x98\x80", "\xED\xA0\xBD\xED\xB8\x80"},
        {"largest code point", "\xF4\x8F\xBF\xBF", "\xED\xAF\xBF\xED\xBF\xBF"},
        {"symbol markers", "\xFF" "abc\x82", R + "abc" + R},
        {"lone continuation bytes", "\x80\xBF", R + R},
        {"sequence cut short", "\xE2\x82" "x", R + "x"},
        {"cut at the end", "a\xF0\x9F\x98", "a" + R},
        {"overlong", "\xC0\xAF\xE0\x80\xAF", R + R + R + R + R},
        {"encoded surrogate", "\xED\xA0\x80", R + R + R},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", R + R + R + R},
        {"invalid lead bytes", "\xF5\xF8\xFE", R + R + R},
    };
    for (const TextCase &c : cases) {
        EXPECT_EQ(toScriptText(c.bytes.data(), c.bytes.size()), c.text) << c.what;
    }
}

using ScriptTextHeapTest = ScriptHeapTest;

TEST_F(ScriptTextHeapTest, PushedBytesAreAStringOfTheirWholeLength) {
    const struct {
        std::string bytes;
        const char *expected;  // a script expression the pushed text must equal
    } cases[] = {
        {"\xFF" "abc", "'\\ufffdabc'"},
        {"\x82", "'\\ufffd'"},
        {std::string("ab\0cd", 5), "'ab\\u0000cd'"},
        {"\xF0\x9F\x98\x80", "'\\ud83d\\ude00'"},
    };
    for (const auto &c : cases) {
        duk_push_global_object(ctx);
        pushScriptText(ctx, c.bytes.data(), c.bytes.size());
        duk_put_prop_string(ctx, -2, "pushed");
        duk_pop(ctx);
        EXPECT_EQ(valueOf("typeof pushed"), "string") << c.expected;
        EXPECT_EQ(valueOf(std::string("pushed === ") + c.expected), "true") << c.expected;
    }
}

}  // namespace
