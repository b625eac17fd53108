// The bindings' shared state; see ScriptBindingState.h.
#include "script/bindings/ScriptBindingState.h"

ScriptBindingState &ScriptBindingState::getInstance() {
    static ScriptBindingState instance;
    return instance;
}

void ScriptBindingState::releaseScriptTextures() {
    scriptTextures.clear();
}

void ScriptBindingState::releaseGraphics() {
    releaseScriptTextures();
    scriptText.reset();
    immediateModeMesh.reset();
}
