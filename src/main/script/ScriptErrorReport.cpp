// Script errors reported at the demo maker's file and line. The interpreter knows the
// file and line an error was created at (for a syntax error, where the compiler
// stopped) and writes a stack trace; errors raised inside native bindings or library
// code carry positions that mean nothing to the demo maker, so the report takes the
// innermost position that lies in one of the demo's own files. Code that the library
// makes from a definition's text has no file: the library marks such errors with the
// definition and the place in the demo's text that added it.
#include "script/ScriptErrorReport.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

const char *const LIBRARY_PREFIX = "_embedded/";

struct Position {
    std::string file;
    long line = 0;
};

struct ThrownFields {
    std::string stack;
    Position created;
    std::string definition;
    Position definitionAdded;
};

std::string readString(duk_context *ctx, const char *key) {
    duk_get_prop_string(ctx, -1, key);
    std::string value = duk_is_string(ctx, -1) ? duk_get_string(ctx, -1) : "";
    duk_pop(ctx);
    return value;
}

// A line number, 0 when unknown: a script may throw an object whose line is any number
// at all (1e308, NaN, Infinity, -5, 2.5), and only a whole line of a file counts.
long readLine(duk_context *ctx, const char *key) {
    duk_get_prop_string(ctx, -1, key);
    const double number = duk_is_number(ctx, -1) ? duk_get_number(ctx, -1) : 0.0;
    duk_pop(ctx);
    constexpr double MOST_LINES = 2147483647.0;
    if (!(number >= 1.0 && number <= MOST_LINES) || std::floor(number) != number) {
        return 0;
    }
    return static_cast<long>(number);
}

// Property reads may run script getters that throw: this runs protected.
duk_ret_t readThrownFields(duk_context *ctx, void *udata) {
    ThrownFields &fields = *static_cast<ThrownFields *>(udata);
    // The thrown value was copied to the top before the call.
    if (!duk_is_object(ctx, -1)) {
        return 0;
    }
    fields.stack = readString(ctx, "stack");
    fields.created = {readString(ctx, "fileName"), readLine(ctx, "lineNumber")};
    fields.definition = readString(ctx, "definitionCode");
    fields.definitionAdded = {readString(ctx, "definitionFile"), readLine(ctx, "definitionLine")};
    return 0;
}

bool endsWithScriptExtension(const std::string &file) {
    if (file.size() < 3) {
        return false;
    }
    std::string extension = file.substr(file.size() - 3);
    return extension[0] == '.' && (extension[1] == 'j' || extension[1] == 'J') &&
           (extension[2] == 's' || extension[2] == 'S');
}

// The positions of a stack trace, innermost first: its lines read
// "    at <function> (<file>:<line>)" followed by optional flags; native frames
// have no line.
std::vector<Position> stackPositions(const std::string &stack) {
    std::vector<Position> positions;
    size_t start = 0;
    while (start < stack.size()) {
        size_t end = stack.find('\n', start);
        if (end == std::string::npos) {
            end = stack.size();
        }
        std::string line = stack.substr(start, end - start);
        start = end + 1;
        size_t at = line.find_first_not_of(' ');
        size_t close = line.rfind(')');
        size_t open = close == std::string::npos ? std::string::npos : line.rfind('(', close);
        if (at == std::string::npos || line.compare(at, 3, "at ") != 0 || open == std::string::npos) {
            continue;
        }
        std::string place = line.substr(open + 1, close - open - 1);
        size_t colon = place.rfind(':');
        if (colon == std::string::npos || colon + 1 >= place.size()) {
            continue;
        }
        char *digitsEnd = nullptr;
        long number = strtol(place.c_str() + colon + 1, &digitsEnd, 10);
        if (*digitsEnd != '\0' || number <= 0) {
            continue;
        }
        positions.push_back({place.substr(0, colon), number});
    }
    return positions;
}

}  // namespace

bool isDemoScriptFile(const std::string &fileName) {
    return endsWithScriptExtension(fileName) && fileName.compare(0, strlen(LIBRARY_PREFIX), LIBRARY_PREFIX) != 0;
}

std::string scriptFileName(const std::string &path, bool compiledIn) {
    if (!compiledIn && path.compare(0, strlen(LIBRARY_PREFIX), LIBRARY_PREFIX) == 0) {
        return "./" + path;
    }
    return path;
}

ScriptErrorReport describeThrownValue(duk_context *ctx) {
    ThrownFields fields;
    duk_dup(ctx, -1);
    if (duk_safe_call(ctx, readThrownFields, &fields, 1, 1) != DUK_EXEC_SUCCESS) {
        fields = ThrownFields();
    }
    duk_pop(ctx);
    duk_dup(ctx, -1);
    std::string error = duk_safe_to_string(ctx, -1);
    duk_pop(ctx);

    // Where the error was created comes first, then the trace from the inside out, then
    // the place that added the definition whose code failed.
    std::vector<Position> candidates;
    if (fields.created.line > 0) {
        candidates.push_back(fields.created);
    }
    for (const Position &position : stackPositions(fields.stack)) {
        candidates.push_back(position);
    }
    if (fields.definitionAdded.line > 0) {
        candidates.push_back(fields.definitionAdded);
    }
    const Position *chosen = nullptr;
    for (const Position &position : candidates) {
        if (isDemoScriptFile(position.file)) {
            chosen = &position;
            break;
        }
    }
    // No demo file on the way: the library's own position is still better than none.
    for (size_t i = 0; chosen == nullptr && i < candidates.size(); i++) {
        if (endsWithScriptExtension(candidates[i].file)) {
            chosen = &candidates[i];
        }
    }

    ScriptErrorReport report;
    report.stack = fields.stack;
    // The error's own text comes first (its name, "SyntaxError: ..."), the place after it.
    report.text = error;
    if (chosen != nullptr) {
        report.text += " (at " + chosen->file + ":" + std::to_string(chosen->line) + ")";
    }
    if (!fields.definition.empty()) {
        report.text += " (in " + fields.definition + ")";
    }
    return report;
}
