// The global script functions in registration order. Each group keeps its rows in its
// own lists, each list in registration order; ScriptFunctionTable.cpp strings the
// lists together in the order the global object is filled, so every name is written
// once, in the row that binds it. A row whose function is null names a function whose
// group is not built yet: its name holds its place, and nothing is installed for it.
#pragma once

#include "script/bindings/ScriptBindings.h"

#include <cstddef>
#include <vector>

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

// One stretch of a group's rows.
struct ScriptFunctionList {
    const ScriptFunctionRow *rows;
    size_t count;
};

template <size_t N> constexpr ScriptFunctionList makeScriptFunctionList(const ScriptFunctionRow (&rows)[N]) {
    return {rows, N};
}

// The 173 global functions, in registration order.
const std::vector<ScriptFunctionName> &getGlobalFunctions();
// The four sync-editor functions, registered before the global functions.
const std::vector<ScriptFunctionName> &getSyncEditorFunctions();

const char *getScriptFunctionGroupName(ScriptFunctionGroup group);

// Adds every bound row of the lists to `set`.
void addScriptFunctionLists(ScriptBindingSet &set);

// The lists, by the file that holds them.
// LegacyBindings.cpp
extern const ScriptFunctionList LEGACY_MATRIX_UPLOAD_FUNCTIONS;  // MATRIX4FV
extern const ScriptFunctionList LEGACY_DRAW_TEST_FUNCTIONS;      // drawTest
extern const ScriptFunctionList LEGACY_FIXED_FUNCTIONS;          // perspective2dBegin ... glVertex3f
// ScriptFunctionsDemo.cpp
extern const ScriptFunctionList UTILITY_ERROR_AND_DEVICE_FUNCTIONS;  // graphicsHandleErrors ... getAudioDevices
extern const ScriptFunctionList UTILITY_PLAYLIST_AND_WINDOW_FUNCTIONS;  // setPlaylistMusic ... setClearColor
extern const ScriptFunctionList UTILITY_SCENE_TIME_FUNCTIONS;  // getSceneStartTime ... notifyResourceLoaded
// ScriptFunctionsDiagnostics.cpp
extern const ScriptFunctionList UTILITY_LOGGING_FUNCTIONS;     // setScriptError ... loggerFatal
extern const ScriptFunctionList UTILITY_EVALUATION_FUNCTIONS;  // evalFile
// ScriptFunctionsMath.cpp
extern const ScriptFunctionList UTILITY_MATH_FUNCTIONS;  // interpolateLinear ... random
// ScriptFunctionsSync.cpp
extern const ScriptFunctionList SYNC_EDITOR_FUNCTIONS;  // syncEditorSetRowsPerBeat ... syncEditorGetTrackCurrentValue
// ScriptFunctionsMedia.cpp
extern const ScriptFunctionList AUDIO_FUNCTIONS;  // audioLoad ... audioStop
extern const ScriptFunctionList IMAGE_FUNCTIONS;  // imageLoadImage
// ScriptFunctionsTexture.cpp
extern const ScriptFunctionList TEXTURE_FUNCTIONS;  // setTextureSizeToScreenSize ... drawTexture
// ScriptFunctionsFbo.cpp
extern const ScriptFunctionList FBO_FUNCTIONS;  // fboInit ... fboUnbindTextures
// ScriptFunctionsMesh.cpp
extern const ScriptFunctionList MESH_FUNCTIONS;  // meshNew ... meshAddNormal
// ScriptFunctionsScene.cpp
extern const ScriptFunctionList MODEL_CAMERA_LIGHT_FUNCTIONS;  // setPerspective3d ... lightSetType
// ScriptFunctionsVideo.cpp
extern const ScriptFunctionList VIDEO_FUNCTIONS;  // videoLoad ... videoDraw
// ScriptFunctionsShader.cpp
extern const ScriptFunctionList SHADER_FUNCTIONS;  // shaderProgramLoad ... shaderProgramUse
// ScriptFunctionsScreen.cpp
extern const ScriptFunctionList SCREEN_FUNCTIONS;  // getScreenWidth ... timerGetBeatInSeconds
// ScriptFunctionsText.cpp
extern const ScriptFunctionList TEXT_FUNCTIONS;  // setTextPivot ... drawText
// ScriptFunctionsDevices.cpp
extern const ScriptFunctionList MIDI_FUNCTIONS;    // midiManagerPollEvents
extern const ScriptFunctionList SOCKET_FUNCTIONS;  // socketNew ... socketReceiveData
// ScriptFunctionsHttp.cpp
extern const ScriptFunctionList HTTP_FUNCTIONS;  // curlAsyncSend, processFutures
