// The names of every global script function in registration order, with the group
// that implements each. Bindings are registered against these names, so the global
// object is filled in this order whatever order the groups add their rows in.
#pragma once

#include <cstddef>

enum class ScriptFunctionGroup {
    SyncEditor,  // sync-tracker access, registered before the global functions
    Screen,      // screen, settings, input, start menu, timer, text
    Scene,       // meshes, shaders and uniforms, models, camera, lights
    Media,       // audio, video, images and textured quads, framebuffers
    Utility,     // interpolation, random numbers, scene time, loading, window, errors, logging, evaluation
    Legacy,      // fixed-function emulation and diagnostics
    Http,        // asynchronous HTTP requests
    SocketMidi,  // sockets and MIDI events
};

struct ScriptFunctionName {
    const char *name;
    ScriptFunctionGroup group;
};

// The 173 global functions, in registration order.
extern const ScriptFunctionName GLOBAL_FUNCTIONS[];
extern const size_t GLOBAL_FUNCTION_COUNT;

// The four sync-editor functions, registered before the global functions.
extern const ScriptFunctionName SYNC_EDITOR_FUNCTIONS[];
extern const size_t SYNC_EDITOR_FUNCTION_COUNT;

const char *getScriptFunctionGroupName(ScriptFunctionGroup group);
