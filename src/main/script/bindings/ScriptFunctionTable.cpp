// The registration order of the global script functions, strung together from the
// groups' lists; see ScriptFunctionTable.h.
#include "script/bindings/ScriptFunctionTable.h"

namespace {

// One of a group's lists, tagged with the group its names report.
struct Stretch {
    ScriptFunctionGroup group;
    const ScriptFunctionList *list;
};

// The order in which the global functions are listed and installed. A group such as Utility is
// split across several stretches, so a group's names are not contiguous.
const Stretch GLOBAL_ORDER[] = {
    {ScriptFunctionGroup::Legacy, &LEGACY_MATRIX_UPLOAD_FUNCTIONS},
    {ScriptFunctionGroup::SocketMidi, &MIDI_FUNCTIONS},
    {ScriptFunctionGroup::Legacy, &LEGACY_DRAW_TEST_FUNCTIONS},
    {ScriptFunctionGroup::Http, &HTTP_FUNCTIONS},
    {ScriptFunctionGroup::SocketMidi, &SOCKET_FUNCTIONS},
    {ScriptFunctionGroup::Utility, &UTILITY_ERROR_AND_DEVICE_FUNCTIONS},
    {ScriptFunctionGroup::Utility, &UTILITY_LOGGING_FUNCTIONS},
    {ScriptFunctionGroup::Scene, &MESH_FUNCTIONS},
    {ScriptFunctionGroup::Legacy, &LEGACY_FIXED_FUNCTIONS},
    {ScriptFunctionGroup::Screen, &SCREEN_FUNCTIONS},
    {ScriptFunctionGroup::Screen, &TEXT_FUNCTIONS},
    {ScriptFunctionGroup::Scene, &SHADER_FUNCTIONS},
    {ScriptFunctionGroup::Utility, &UTILITY_EVALUATION_FUNCTIONS},
    {ScriptFunctionGroup::Utility, &UTILITY_PLAYLIST_AND_WINDOW_FUNCTIONS},
    {ScriptFunctionGroup::Scene, &MODEL_CAMERA_LIGHT_FUNCTIONS},
    {ScriptFunctionGroup::Media, &AUDIO_FUNCTIONS},
    {ScriptFunctionGroup::Media, &VIDEO_FUNCTIONS},
    {ScriptFunctionGroup::Media, &IMAGE_FUNCTIONS},
    {ScriptFunctionGroup::Utility, &UTILITY_SCENE_TIME_FUNCTIONS},
    {ScriptFunctionGroup::Media, &TEXTURE_FUNCTIONS},
    {ScriptFunctionGroup::Media, &FBO_FUNCTIONS},
    {ScriptFunctionGroup::Utility, &UTILITY_MATH_FUNCTIONS},
};

const Stretch SYNC_EDITOR_ORDER[] = {
    {ScriptFunctionGroup::SyncEditor, &SYNC_EDITOR_FUNCTIONS},
};

// Includes rows whose function is null, so a name keeps its place in the order even while nothing
// is installed for it.
template <size_t N> std::vector<ScriptFunctionName> collectNames(const Stretch (&order)[N]) {
    std::vector<ScriptFunctionName> names;
    for (const Stretch &stretch : order) {
        for (size_t i = 0; i < stretch.list->count; i++) {
            names.push_back({stretch.list->rows[i].name, stretch.group});
        }
    }
    return names;
}

// Skips null-function rows. Adding one row at a time lets addFunctions log each duplicate or
// unknown name by itself.
template <size_t N> void addBoundRows(ScriptBindingSet &set, const Stretch (&order)[N]) {
    for (const Stretch &stretch : order) {
        for (size_t i = 0; i < stretch.list->count; i++) {
            if (stretch.list->rows[i].function) {
                set.addFunctions(&stretch.list->rows[i], 1);
            }
        }
    }
}

}  // namespace

// Built once, on first call, and kept for the life of the process.
const std::vector<ScriptFunctionName> &getGlobalFunctions() {
    static const std::vector<ScriptFunctionName> names = collectNames(GLOBAL_ORDER);
    return names;
}

const std::vector<ScriptFunctionName> &getSyncEditorFunctions() {
    static const std::vector<ScriptFunctionName> names = collectNames(SYNC_EDITOR_ORDER);
    return names;
}

// The sync-editor rows go in first, so if a name appears in both orders, its sync-editor row is
// the one kept.
void addScriptFunctionLists(ScriptBindingSet &set) {
    addBoundRows(set, SYNC_EDITOR_ORDER);
    addBoundRows(set, GLOBAL_ORDER);
}

// The switch covers each enumerator; the final return is reached only by a value outside them,
// such as an integer cast to the enum.
const char *getScriptFunctionGroupName(ScriptFunctionGroup group) {
    switch (group) {
    case ScriptFunctionGroup::SyncEditor:
        return "sync editor";
    case ScriptFunctionGroup::Screen:
        return "screen, settings, input, menu, timer, text";
    case ScriptFunctionGroup::Scene:
        return "meshes, shaders, models, camera, lights";
    case ScriptFunctionGroup::Media:
        return "audio, video, images, textures, framebuffers";
    case ScriptFunctionGroup::Utility:
        return "math, scene time, resources, window, errors, logging, evaluation";
    case ScriptFunctionGroup::Legacy:
        return "legacy fixed-function";
    case ScriptFunctionGroup::Http:
        return "HTTP requests";
    case ScriptFunctionGroup::SocketMidi:
        return "sockets and MIDI";
    }
    return "unknown";
}
