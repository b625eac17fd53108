// The long-option parser: values, first occurrence, errors, the end of options and
// the usage text.
#include "util/OptionParser.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// UNKNOWN is the id of the header row, which has no option name.
enum { UNKNOWN, FLAG, NAME };

// The first row has a null name and only usage text, which getUsage prints first as a header.
const std::vector<OptionDescriptor> TABLE = {
    {UNKNOWN, nullptr, false, "USAGE: tool [options]\n\nOptions:"},
    {FLAG, "flag", false, "  --flag        A flag."},
    {NAME, "name", true, "  --name=<n>    A name."},
};

// `flag` is compared with the text as typed (`written`) and `name` with the parsed `value`, where
// nullptr means the option must be absent.
struct ParseCase {
    std::vector<const char *> arguments;
    bool parsed;
    const char *flag;  // nullptr: absent
    const char *name;  // nullptr: absent
    std::vector<std::string> unknown;
    std::vector<std::string> nonOptions;
};

// The cases cover these rules. A value-taking option without "=" takes the next argument, even
// "--flag". The first occurrence wins. Misspelled and short options are collected as unknown
// without failing. The first non-option or "-" ends option parsing, and "--" ends it and is
// dropped. A missing value or a value given to a flag fails.
TEST(OptionParserTest, ParsesLongOptions) {
    const ParseCase cases[] = {
        {{"--name=a", "--flag"}, true, "--flag", "a", {}, {}},
        {{"--name", "b"}, true, nullptr, "b", {}, {}},
        {{"--name=", "--flag"}, true, "--flag", "", {}, {}},
        {{"--name", "--flag"}, true, nullptr, "--flag", {}, {}},  // the next argument is the value
        {{"--name=first", "--name=second"}, true, nullptr, "first", {}, {}},
        {{"--nam=x", "-f", "--flag"}, true, "--flag", nullptr, {"--nam=x", "-f"}, {}},
        {{"--flag", "stray", "--name=x"}, true, "--flag", nullptr, {}, {"stray", "--name=x"}},
        {{"-", "--flag"}, true, nullptr, nullptr, {}, {"-", "--flag"}},
        {{"--", "--flag", "x"}, true, nullptr, nullptr, {}, {"--flag", "x"}},
        {{"--flag", "--name"}, false, "--flag", nullptr, {}, {}},
        {{"--flag=yes"}, false, nullptr, nullptr, {}, {}},
        {{}, true, nullptr, nullptr, {}, {}},
    };
    for (const ParseCase &c : cases) {
        std::ostringstream label;
        for (const char *argument : c.arguments) {
            label << argument << " ";
        }
        OptionParser parser(TABLE);
        // The argument list has no program name: parsing starts at its first element, and the
        // empty case passes a count of 0.
        EXPECT_EQ(parser.parse(static_cast<int>(c.arguments.size()), c.arguments.data()), c.parsed) << label.str();
        const ParsedOption *flag = parser.get(FLAG);
        const ParsedOption *name = parser.get(NAME);
        // A missing option is shown as "(absent)" on both sides, so a mismatch reads plainly.
        EXPECT_EQ(flag ? flag->written : "(absent)", c.flag ? c.flag : "(absent)") << label.str();
        EXPECT_EQ(name ? name->value : "(absent)", c.name ? c.name : "(absent)") << label.str();
        std::vector<std::string> unknown;
        for (const ParsedOption &option : parser.getUnknownOptions()) {
            unknown.push_back(option.written);
        }
        EXPECT_EQ(unknown, c.unknown) << label.str();
        EXPECT_EQ(parser.getNonOptions(), c.nonOptions) << label.str();
    }
}

// At width 40 the first line stops at 39 columns, and the rest is indented 16 spaces to the
// description column. At 25 the continuation starts at column 0 and fills all 25 columns.
TEST(OptionParserTest, UsageWrapsLongLinesUnderTheirDescription) {
    EXPECT_EQ(OptionParser(TABLE).getUsage(80),
              "USAGE: tool [options]\n\nOptions:\n  --flag        A flag.\n  --name=<n>    A name.\n");
    std::vector<OptionDescriptor> table = {
        {1, "long", false, "  --long        one two three four five six seven"},
    };
    EXPECT_EQ(OptionParser(table).getUsage(40),
              "  --long        one two three four five\n"
              "                six seven\n");
    EXPECT_EQ(OptionParser(table).getUsage(25),
              "  --long        one two\n"
              "three four five six seven\n");  // no room for the description column
}

}  // namespace
