// The list of binding groups. Each group lives in its own file with its tables and
// adds them here with one call, in any order: registration order comes from the
// function table, not from this list.
#include "script/bindings/ScriptBindings.h"

void addScriptBindingGroups(ScriptBindingSet &set) {
    // No group is built yet; each one adds itself here as it arrives.
    (void)set;
}
