// What a thrown script value says, pointed at the demo maker's own text: the error's
// text prefixed with the file and line where it happened in a demo file, and the
// definition whose code failed when the library has marked the error with it.
#pragma once

#include <duktape.h>

#include <string>

struct ScriptErrorReport {
    // "<error text>[ (at <file>:<line>)][ (in <what>)]": the error text starts with the
    // error's name; the place is left out when no script file is on the error's way.
    std::string text;
    // The interpreter's stack trace, empty for a thrown value that has none.
    std::string stack;
};

// Reads the value on top of the stack and leaves it there unchanged. Reading never
// throws: a value whose properties cannot be read is reported by its text alone.
ScriptErrorReport describeThrownValue(duk_context *ctx);

// The name a script file is compiled under, which errors and stack traces show. The
// library's compiled-in files keep "_embedded/..."; a real file is named by its path,
// made distinct from those when it lies in a working-directory "_embedded" folder.
std::string scriptFileName(const std::string &path, bool compiledIn);

// A file of the demo maker's: a script file that is not one of the library's.
bool isDemoScriptFile(const std::string &fileName);
