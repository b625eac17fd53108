// A small long-option parser for the command line: "--name=value" or "--name value",
// the first occurrence of an option counts, and parsing stops at the first argument
// that is not an option (or after "--"). Also builds the usage text from the table.
#pragma once

#include <string>
#include <vector>

struct OptionDescriptor {
    int id;
    // Long name without the dashes; nullptr marks the entry that collects unknown
    // options (it takes no value and its help text heads the usage text).
    const char *name;
    bool takesValue;
    const char *help;
};

struct ParsedOption {
    // The argument that named the option, as written ("--log-level=2" or "--log-level").
    std::string written;
    std::string value;
};

class OptionParser {
public:
    explicit OptionParser(std::vector<OptionDescriptor> table);

    // Parses the arguments after the program name. Returns false on a parse error: an
    // option that needs a value has none, or one that takes none was given one.
    bool parse(int argc, const char *const argv[]);
    // What the parse error was: the argument as written and why it failed.
    const std::string &getError() const { return error; }

    // The first occurrence of the option with this id, or nullptr.
    const ParsedOption *get(int id) const;
    // Options that no entry names, in command-line order.
    const std::vector<ParsedOption> &getUnknownOptions() const { return unknownOptions; }
    // The first argument that is not an option and everything after it.
    const std::vector<std::string> &getNonOptions() const { return nonOptions; }

    // Every entry's help text in table order, each line followed by a newline; a line
    // wider than `width` columns is wrapped at a blank and continued under its text.
    std::string getUsage(size_t width = 80) const;

private:
    const OptionDescriptor *find(const std::string &name) const;
    void record(int id, ParsedOption option);

    std::vector<OptionDescriptor> table;
    std::vector<std::pair<int, ParsedOption>> options;
    std::vector<ParsedOption> unknownOptions;
    std::vector<std::string> nonOptions;
    std::string error;
};
