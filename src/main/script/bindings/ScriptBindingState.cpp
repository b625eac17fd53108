// The bindings' shared state; see ScriptBindingState.h.
#include "script/bindings/ScriptBindingState.h"

#include "graphics/Mesh.h"
#include "graphics/TexturedQuad.h"
#include "io/Socket.h"
#include "script/bindings/CurlCall.h"

#include <algorithm>

ScriptBindingState &ScriptBindingState::getInstance() {
    static ScriptBindingState instance;
    return instance;
}

// Drops the quads, the text object and the immediate-mode mesh, then deletes each raw Mesh that
// meshNew made and meshDelete has not yet deleted. The set is emptied last, so a second call finds
// nothing left to delete.
void ScriptBindingState::releaseGraphics() {
    scriptTextures.clear();
    scriptText.reset();
    immediateModeMesh.reset();
    for (Mesh *mesh : scriptMeshes) {
        delete mesh;
    }
    scriptMeshes.clear();
}

// The key is read before `quad` is moved into the entry. Adding a quad that is already in the set
// replaces its holder list with just `holder`; for example, a quad held by {s1, s2} that is added
// again for s3 is held by {s3} alone.
void ScriptTextureSet::add(std::shared_ptr<TexturedQuad> quad, const void *holder) {
    const TexturedQuad *key = quad.get();
    entries[key] = Entry{std::move(quad), {holder}};
}

// Each holder appears at most once in a quad's list, so holding the same quad twice from one
// script needs only one release.
void ScriptTextureSet::hold(const TexturedQuad *quad, const void *holder) {
    auto found = entries.find(quad);
    if (found == entries.end()) {
        return;
    }
    std::vector<const void *> &holders = found->second.holders;
    if (std::find(holders.begin(), holders.end(), holder) == holders.end()) {
        holders.push_back(holder);
    }
}

// Example: quad A held by {s1, s2} and quad B held by {s1}; after release(s1), A stays held by
// {s2}, and B is erased and its pointer is moved into `released`. That vector is destroyed on
// return, after the loop has finished with the map. A null holder releases the engine's quads.
void ScriptTextureSet::release(const void *holder) {
    // Collected first: a quad's destructor must not run while the map is being walked.
    std::vector<std::shared_ptr<TexturedQuad>> released;
    for (auto entry = entries.begin(); entry != entries.end();) {
        std::vector<const void *> &holders = entry->second.holders;
        holders.erase(std::remove(holders.begin(), holders.end(), holder), holders.end());
        if (holders.empty()) {
            released.push_back(std::move(entry->second.quad));
            entry = entries.erase(entry);
        } else {
            ++entry;
        }
    }
}

// The swap leaves `entries` empty before the local map and its quads are destroyed at return.
void ScriptTextureSet::clear() {
    std::unordered_map<const TexturedQuad *, Entry> released;
    released.swap(entries);
}

// The futures are cleared before the sockets are deleted.
void ScriptBindingState::releaseNetwork() {
    curlFutures.clear();
    for (Socket *socket : scriptSockets) {
        delete socket;
    }
    scriptSockets.clear();
}

namespace {

// Script files whose code runs now, innermost last.
std::vector<const void *> runningScripts;

// Script loads in progress; loads nest through evalFile and roll-backs.
int loadDepth = 0;

}  // namespace

// Scopes must end in the reverse order of their construction, as stack objects do, because the
// destructor pops whatever is on top.
ScriptHolderScope::ScriptHolderScope(const void *script) {
    runningScripts.push_back(script);
}

ScriptHolderScope::~ScriptHolderScope() {
    runningScripts.pop_back();
}

const void *ScriptHolderScope::current() {
    return runningScripts.empty() ? nullptr : runningScripts.back();
}

// Only the outermost load resets the counters. Example: an outer load raises depth 0→1, zeroes the
// counters and records 0 and 0; a nested evalFile load raises depth 1→2 and records the outer
// load's current values, say 5 and 3, so its restore() puts back 5 and 3.
ScriptLoadingScope::ScriptLoadingScope() {
    ScriptBindingState &state = ScriptBindingState::getInstance();
    if (loadDepth++ == 0) {
        state.resourceCount = 0;
        state.resourcesLoaded = 0;
        state.missingShadersReported.clear();
    }
    resourceCount = state.resourceCount;
    resourcesLoaded = state.resourcesLoaded;
}

// Lowers the depth only; the counters come back only through an explicit restore().
ScriptLoadingScope::~ScriptLoadingScope() {
    loadDepth--;
}

void ScriptLoadingScope::restore() {
    ScriptBindingState &state = ScriptBindingState::getInstance();
    state.resourceCount = resourceCount;
    state.resourcesLoaded = resourcesLoaded;
}
