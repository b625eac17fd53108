// Bindings as data: each group of script functions is a table of rows (script name,
// native function, argument count) and each group of constants a table of (name,
// value). A row whose script arguments map one to one onto a native call is made by
// ScriptCall.h; the global functions' lists and their order are in
// ScriptFunctionTable.h. A ScriptBindingSet collects every group's tables and installs
// them on a heap in the order scripts see them; ScriptBindingGroups.cpp lists the groups.
//
// Native functions run inside Duktape, which this engine builds as C++ with C++
// exceptions: a script error raised in a binding (duk_require_*, duk_error) unwinds
// the binding's C++ frames with their destructors. Bindings therefore may hold
// std::string and other owning locals, and must never catch (...) around Duktape
// calls, which would swallow the interpreter's own unwinding.
#pragma once

#include <duktape.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

struct ScriptFunctionRow {
    const char *name;
    duk_c_function function;
    // A fixed count, or DUK_VARARGS for functions that count their arguments.
    duk_idx_t argumentCount;
};

struct ScriptConstantRow {
    const char *name;
    uint32_t value;
};

// Puts native functions that are not rows of the global table in place (a class with
// its prototype, an object with its own functions).
using ScriptInstaller = void (*)(duk_context *ctx);

class ScriptBindingSet {
public:
    // Runs before anything else is put on the global object (the WebGL2RenderingContext class).
    void addClassInstaller(ScriptInstaller installer);
    // Runs with the global object on top of the value stack (the ImGui object).
    void addGlobalObjectInstaller(ScriptInstaller installer);
    // Rows for names of the global function table (the function lists add theirs); a
    // name added twice keeps its first row.
    void addFunctions(const ScriptFunctionRow *rows, size_t count);
    template <size_t N> void addFunctions(const ScriptFunctionRow (&rows)[N]) { addFunctions(rows, N); }
    // Constants put on the global object after every function, in the order added.
    void addConstants(const ScriptConstantRow *rows, size_t count);
    template <size_t N> void addConstants(const ScriptConstantRow (&rows)[N]) { addConstants(rows, N); }

    const ScriptFunctionRow *findFunction(const std::string &name) const;
    // Names added that are in neither the global nor the sync-editor table; they are never installed.
    std::vector<std::string> getUnknownNames() const;

    // Classes, then on the global object: global objects, the sync-editor functions and
    // the global functions in table order, then the constants. Raises a script error
    // when the heap runs out of memory, so call it inside a protected call.
    void install(duk_context *ctx) const;

private:
    std::vector<ScriptInstaller> classInstallers;
    std::vector<ScriptInstaller> globalObjectInstallers;
    std::unordered_map<std::string, ScriptFunctionRow> functionsByName;
    std::vector<std::string> functionOrder;
    std::vector<ScriptConstantRow> constants;
};

// Every binding group of the engine, collected on first use.
const ScriptBindingSet &getScriptBindings();

// Adds each group's tables to `set`. Each group of bindings adds its own line here.
void addScriptBindingGroups(ScriptBindingSet &set);

// Puts `rows` as ordinary (writable, enumerable, configurable) properties on the
// object at `objectIndex`, so a script may replace any of them.
void putFunctionRows(duk_context *ctx, duk_idx_t objectIndex, const ScriptFunctionRow *rows, size_t count);
