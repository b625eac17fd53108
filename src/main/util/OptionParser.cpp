/*
 * Parses long options against a table of descriptors. It records each known option's first
 * occurrence by id, collects unknown ones, and keeps the non-option tail; a missing or unwanted
 * value stops the parse with an error. Usage text is every entry's help lines, each wrapped to a
 * width, with continuation lines indented under the description column.
 */
#include "util/OptionParser.h"

#include <cstring>

namespace {

// Column where a help line's description starts: after the first run of two or more
// blanks that follows the option's own text. 0 when the line has no such column.
size_t descriptionColumn(const std::string &line) {
    size_t text = line.find_first_not_of(' ');
    if (text == std::string::npos) {
        return 0;
    }
    // Example: in "  --help  Show help." the text starts at 2, the gap at 8, and the description
    // at column 10.
    size_t gap = line.find("  ", text);
    if (gap == std::string::npos) {
        return 0;
    }
    size_t description = line.find_first_not_of(' ', gap);
    return description == std::string::npos ? 0 : description;
}

void appendWrapped(std::string &out, const std::string &line, size_t width) {
    size_t indent = descriptionColumn(line);
    // A description that starts too far right cannot take continuation lines.
    if (indent * 2 > width) {
        indent = 0;
    }
    std::string rest = line;
    while (rest.size() > width) {
        // Breaks at the last blank at or before the width. With no blank past the indent, the line
        // is cut hard at the width.
        size_t cut = rest.rfind(' ', width);
        size_t next;
        if (cut == std::string::npos || cut <= indent) {
            cut = width;
            next = width;
        } else {
            next = cut + 1;
        }
        // Blanks before the cut are dropped from the emitted line, and the remainder restarts
        // under the description column.
        size_t end = rest.find_last_not_of(' ', cut - 1);
        out.append(rest, 0, end == std::string::npos ? 0 : end + 1);
        out += '\n';
        size_t start = rest.find_first_not_of(' ', next);
        rest = std::string(indent, ' ') + (start == std::string::npos ? std::string() : rest.substr(start));
    }
    out += rest;
    out += '\n';
}

}  // namespace

OptionParser::OptionParser(std::vector<OptionDescriptor> table) : table(std::move(table)) {}

const OptionDescriptor *OptionParser::find(const std::string &name) const {
    for (const OptionDescriptor &descriptor : table) {
        // The entry with a null name is never matched by name.
        if (descriptor.name && name == descriptor.name) {
            return &descriptor;
        }
    }
    return nullptr;
}

void OptionParser::record(int id, ParsedOption option) {
    // Only the first occurrence is kept: later repeats are still parsed and checked for value
    // errors, then dropped.
    if (!get(id)) {
        options.emplace_back(id, std::move(option));
    }
}

bool OptionParser::parse(int argc, const char *const argv[]) {
    for (int i = 0; i < argc; i++) {
        const char *argument = argv[i];
        // The "--" itself is dropped, and everything after it is a non-option, even text that
        // starts with a dash.
        if (strcmp(argument, "--") == 0) {
            nonOptions.assign(argv + i + 1, argv + argc);
            return true;
        }
        if (argument[0] != '-' || argument[1] == '\0') {
            // Not an option (a lone "-" included): it and everything after it.
            nonOptions.assign(argv + i, argv + argc);
            return true;
        }
        // A single-dash argument such as "-v" is unknown rather than an error, and parsing goes
        // on.
        if (argument[1] != '-') {
            // No option has a short form.
            unknownOptions.push_back({argument, ""});
            continue;
        }
        const char *name = argument + 2;
        const char *equals = strchr(name, '=');
        // The name ends at the first '='. Example: "--log-level=2" looks up "log-level" with the
        // value "2".
        std::string optionName = equals ? std::string(name, equals) : std::string(name);
        const OptionDescriptor *descriptor = find(optionName);
        if (!descriptor) {
            unknownOptions.push_back({argument, ""});
            continue;
        }
        ParsedOption option{argument, ""};
        if (descriptor->takesValue) {
            if (equals) {
                option.value = equals + 1;
            } else if (i + 1 < argc) {
                // The separate form takes the next argument whatever it is, even one that starts
                // with dashes, and skips past it.
                option.value = argv[++i];
            } else {
                // Stops at once; options recorded before this point stay recorded.
                error = std::string(argument) + ": a value is required";
                return false;
            }
        } else if (equals) {
            error = std::string(argument) + ": --" + optionName + " takes no value";
            return false;
        }
        record(descriptor->id, std::move(option));
    }
    return true;
}

const ParsedOption *OptionParser::get(int id) const {
    for (const auto &entry : options) {
        if (entry.first == id) {
            return &entry.second;
        }
    }
    return nullptr;
}

std::string OptionParser::getUsage(size_t width) const {
    std::string usage;
    for (const OptionDescriptor &descriptor : table) {
        // A help text may hold several lines separated by newlines, and each line is wrapped on
        // its own.
        std::string help = descriptor.help;
        size_t start = 0;
        for (;;) {
            size_t end = help.find('\n', start);
            appendWrapped(usage, help.substr(start, end == std::string::npos ? std::string::npos : end - start),
                          width);
            if (end == std::string::npos) {
                break;
            }
            start = end + 1;
        }
    }
    return usage;
}
