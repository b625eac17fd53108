// The list of binding groups. Each group lives in its own file with its tables and
// adds them here with one call, in any order: registration order comes from the
// function table, not from this list.
#include "script/bindings/LegacyBindings.h"
#include "script/bindings/ScriptBindings.h"
#include "script/bindings/ScriptFunctionsMedia.h"
#include "script/bindings/ScriptFunctionsUtility.h"
#include "script/webgl/WebGlContext.h"

void addScriptBindingGroups(ScriptBindingSet &set) {
    addWebGlBindings(set);
    addLegacyBindings(set);
    addUtilityFunctions(set);
    addMediaFunctions(set);
}
