// The engine objects that scripts may hand back as pointers, by kind. An object is
// registered for as long as it lives (ScriptObjectRegistration is a member of its
// class), so a binding can refuse a stale or wrong pointer instead of following it.
// Main thread only, like every script binding.
#pragma once

#include <cstdint>
#include <unordered_map>

enum class ScriptObjectKind : uint32_t {
    Mesh,
    TexturedQuad,
    ShaderProgram,
    Shader,
    Fbo,
    Model,
    Socket,
    SyncTrack,
    Texture,
};

const char *getScriptObjectKindName(ScriptObjectKind kind);

class ScriptObjectRegistry {
public:
    static ScriptObjectRegistry &getInstance();

    // One address may be registered under several kinds (a textured quad is also a mesh).
    void add(const void *object, ScriptObjectKind kind);
    void remove(const void *object, ScriptObjectKind kind);
    bool isAlive(const void *object, ScriptObjectKind kind) const;

private:
    ScriptObjectRegistry() = default;

    std::unordered_map<const void *, uint32_t> kindsByObject;
};

// Keeps `object` registered under `kind` from construction to destruction. Objects
// that carry one are not copyable: a copy would live at an unregistered address.
class ScriptObjectRegistration {
public:
    ScriptObjectRegistration(const void *object, ScriptObjectKind kind);
    ~ScriptObjectRegistration();
    ScriptObjectRegistration(const ScriptObjectRegistration &) = delete;
    ScriptObjectRegistration &operator=(const ScriptObjectRegistration &) = delete;

private:
    const void *object;
    ScriptObjectKind kind;
};
