// The process-wide hook table; empty until the player connects the subsystems.
#include "editor/EditorHooks.h"

EditorHooks &editorHooks() {
    static EditorHooks hooks;
    return hooks;
}
