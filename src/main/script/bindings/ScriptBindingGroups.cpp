// The list of binding groups. The global functions come from the function lists
// (ScriptFunctionTable.h), which also give their registration order; the classes,
// global objects and constants of each group are added here with one call each.
#include "script/bindings/LegacyBindings.h"
#include "script/bindings/ScriptBindings.h"
#include "script/bindings/ScriptFunctionTable.h"
#include "script/bindings/ScriptImGui.h"
#include "script/webgl/WebGlContext.h"

void addScriptBindingGroups(ScriptBindingSet &set) {
    addWebGlBindings(set);
    addImGuiBindings(set);
    addScriptFunctionLists(set);
    addLegacyBindings(set);
}
