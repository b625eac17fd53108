// The bindings' shared state; see ScriptBindingState.h.
#include "script/bindings/ScriptBindingState.h"

#include "graphics/Mesh.h"
#include "io/Socket.h"
#include "script/bindings/CurlCall.h"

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
    for (Mesh *mesh : scriptMeshes) {
        delete mesh;
    }
    scriptMeshes.clear();
}

void ScriptBindingState::releaseNetwork() {
    curlFutures.clear();
    for (Socket *socket : scriptSockets) {
        delete socket;
    }
    scriptSockets.clear();
}

namespace {

// Script loads in progress; loads nest through evalFile and roll-backs.
int loadDepth = 0;

}  // namespace

ScriptLoadingScope::ScriptLoadingScope() {
    ScriptBindingState &state = ScriptBindingState::getInstance();
    if (loadDepth++ == 0) {
        state.resourceCount = 0;
        state.resourcesLoaded = 0;
    }
    resourceCount = state.resourceCount;
    resourcesLoaded = state.resourcesLoaded;
}

ScriptLoadingScope::~ScriptLoadingScope() {
    loadDepth--;
}

void ScriptLoadingScope::restore() {
    ScriptBindingState &state = ScriptBindingState::getInstance();
    state.resourceCount = resourceCount;
    state.resourcesLoaded = resourcesLoaded;
}
