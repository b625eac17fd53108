// Live engine objects by kind, consulted by the bindings' pointer reader.
#include "script/ScriptObjectRegistry.h"

namespace {

// Each kind owns one bit of a 32-bit mask, so an address's kinds form a set: Mesh is mask 1,
// TexturedQuad mask 2, Texture mask 256. Kinds must stay below 32 for the shift to be defined.
uint32_t kindBit(ScriptObjectKind kind) {
    return 1u << static_cast<uint32_t>(kind);
}

}  // namespace

// This is the name readEngineObject puts in its error log; "unknown" covers a value outside the
// listed cases.
const char *getScriptObjectKindName(ScriptObjectKind kind) {
    switch (kind) {
    case ScriptObjectKind::Mesh:
        return "mesh";
    case ScriptObjectKind::TexturedQuad:
        return "textured quad";
    case ScriptObjectKind::ShaderProgram:
        return "shader program";
    case ScriptObjectKind::Shader:
        return "shader";
    case ScriptObjectKind::Fbo:
        return "framebuffer";
    case ScriptObjectKind::Model:
        return "model";
    case ScriptObjectKind::Socket:
        return "socket";
    case ScriptObjectKind::SyncTrack:
        return "sync track";
    case ScriptObjectKind::Texture:
        return "texture";
    }
    return "unknown";
}

ScriptObjectRegistry &ScriptObjectRegistry::getInstance() {
    static ScriptObjectRegistry instance;
    return instance;
}

// A null address is never recorded, so isAlive on null is false. A quad registered as both Mesh
// and TexturedQuad holds 1 | 2 = 3.
void ScriptObjectRegistry::add(const void *object, ScriptObjectKind kind) {
    if (object) {
        kindsByObject[object] |= kindBit(kind);
    }
}

// Clears only this kind's bit and erases the entry once no bit remains: 3 becomes 1, then 0 and
// gone. The same kind added twice shares one bit, so the first removal ends both.
void ScriptObjectRegistry::remove(const void *object, ScriptObjectKind kind) {
    auto found = kindsByObject.find(object);
    if (found == kindsByObject.end()) {
        return;
    }
    found->second &= ~kindBit(kind);
    if (found->second == 0) {
        kindsByObject.erase(found);
    }
}

bool ScriptObjectRegistry::isAlive(const void *object, ScriptObjectKind kind) const {
    auto found = kindsByObject.find(object);
    return found != kindsByObject.end() && (found->second & kindBit(kind)) != 0;
}

// Registration happens in the constructor and removal in the destructor, so the entry lasts
// exactly as long as the member.
ScriptObjectRegistration::ScriptObjectRegistration(const void *object, ScriptObjectKind kind)
    : object(object), kind(kind) {
    ScriptObjectRegistry::getInstance().add(object, kind);
}

ScriptObjectRegistration::~ScriptObjectRegistration() {
    ScriptObjectRegistry::getInstance().remove(object, kind);
}
