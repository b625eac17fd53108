// Collecting binding tables and installing them on the heap in registration order.
#include "script/bindings/ScriptBindings.h"

#include "Logger.h"
#include "script/bindings/ScriptFunctionTable.h"

#include <unordered_set>

namespace {

// Built once, on first call, from both tables; names are compared by content, so a row's name
// matches even when it is a different char pointer.
bool isTableName(const std::string &name) {
    static const std::unordered_set<std::string> names = [] {
        std::unordered_set<std::string> all;
        for (const ScriptFunctionName &function : getGlobalFunctions()) {
            all.insert(function.name);
        }
        for (const ScriptFunctionName &function : getSyncEditorFunctions()) {
            all.insert(function.name);
        }
        return all;
    }();
    return names.count(name) != 0;
}

// Expects the target object on top of the stack. Table names with no row (for example, a
// null-function row that was never added) are skipped, so that global stays undefined.
void putTableFunctions(duk_context *ctx, const ScriptBindingSet &set, const std::vector<ScriptFunctionName> &table) {
    for (const ScriptFunctionName &function : table) {
        const ScriptFunctionRow *row = set.findFunction(function.name);
        if (row) {
            putFunctionRows(ctx, -1, row, 1);
        }
    }
}

}  // namespace

void ScriptBindingSet::addClassInstaller(ScriptInstaller installer) {
    classInstallers.push_back(installer);
}

void ScriptBindingSet::addGlobalObjectInstaller(ScriptInstaller installer) {
    globalObjectInstallers.push_back(installer);
}

// A duplicate name keeps its first row and is left out of functionOrder. A name that is in neither
// table is still stored and logged, but install never puts it anywhere, because install walks only
// the tables.
void ScriptBindingSet::addFunctions(const ScriptFunctionRow *rows, size_t count) {
    for (size_t i = 0; i < count; i++) {
        const ScriptFunctionRow &row = rows[i];
        if (!functionsByName.emplace(row.name, row).second) {
            LOG_ERROR("Script function registered twice, keeping the first. name:'%s'", row.name);
            continue;
        }
        functionOrder.push_back(row.name);
        if (!isTableName(row.name)) {
            LOG_ERROR("Script function is not in the table of global functions. name:'%s'", row.name);
        }
    }
}

// No duplicate check is made: two constants with one name are both put, and the later one wins.
void ScriptBindingSet::addConstants(const ScriptConstantRow *rows, size_t count) {
    constants.insert(constants.end(), rows, rows + count);
}

// The pointer refers to the row stored in the map; unordered_map keeps element addresses across
// inserts, so it stays valid while the set lives.
const ScriptFunctionRow *ScriptBindingSet::findFunction(const std::string &name) const {
    auto found = functionsByName.find(name);
    return found == functionsByName.end() ? nullptr : &found->second;
}

// Reported in the order they were added; duplicates rejected by addFunctions never appear.
std::vector<std::string> ScriptBindingSet::getUnknownNames() const {
    std::vector<std::string> unknown;
    for (const std::string &name : functionOrder) {
        if (!isTableName(name)) {
            unknown.push_back(name);
        }
    }
    return unknown;
}

// Installers must leave the stack as they found it, or the final duk_pop removes the wrong value.
// Constants come last, so a constant sharing a function's name replaces that function.
void ScriptBindingSet::install(duk_context *ctx) const {
    for (ScriptInstaller installer : classInstallers) {
        installer(ctx);
    }
    duk_push_global_object(ctx);
    for (ScriptInstaller installer : globalObjectInstallers) {
        installer(ctx);
    }
    putTableFunctions(ctx, *this, getSyncEditorFunctions());
    putTableFunctions(ctx, *this, getGlobalFunctions());
    for (const ScriptConstantRow &constant : constants) {
        duk_push_uint(ctx, constant.value);
        duk_put_prop_string(ctx, -2, constant.name);
    }
    duk_pop(ctx);
}

const ScriptBindingSet &getScriptBindings() {
    static const ScriptBindingSet bindings = [] {
        ScriptBindingSet set;
        addScriptBindingGroups(set);
        return set;
    }();
    return bindings;
}

// The index is normalised because each push shifts relative indices: with objectIndex -1, the
// object sits at -2 once the function is pushed.
void putFunctionRows(duk_context *ctx, duk_idx_t objectIndex, const ScriptFunctionRow *rows, size_t count) {
    duk_idx_t object = duk_normalize_index(ctx, objectIndex);
    for (size_t i = 0; i < count; i++) {
        duk_push_c_function(ctx, rows[i].function, rows[i].argumentCount);
        duk_put_prop_string(ctx, object, rows[i].name);
    }
}
