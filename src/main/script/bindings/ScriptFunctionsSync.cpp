// Sync-editor functions. A track handle is the track's pointer; a handle whose track
// went away with its device (the editor connection toggled, the player exited) reads
// as no track and gives 0 instead of being followed.
#include "script/bindings/ScriptFunctionTable.h"

#include "Logger.h"
#include "script/bindings/ScriptArguments.h"
#include "sync/SyncRocket.h"

#include <cmath>

namespace {

duk_ret_t duk_syncEditorSetRowsPerBeat(duk_context *ctx) {
    SyncRocket::getInstance().setRowsPerBeat(readInteger(ctx, 0));
    return 0;
}

duk_ret_t duk_syncEditorGetRowsPerBeat(duk_context *ctx) {
    // A whole number, but as large as the setting may be: no cast into a C integer.
    duk_push_number(ctx, std::trunc(SyncRocket::getInstance().getRowsPerBeat()));
    return 1;
}

duk_ret_t duk_syncEditorGetTrack(duk_context *ctx) {
    const char *name = readText(ctx, 0);
    sync_track *track = nullptr;
    if (!name) {
        LOG_ERROR("Sync track name must be a string");
    } else {
        track = SyncRocket::getInstance().getTrack(name);
        if (!track) {
            LOG_WARNING("Sync track not available, the project has no sync directory. track:'%s'", name);
        }
    }
    pushPointerObject(ctx, track);
    if (name) {
        duk_push_string(ctx, name);
        duk_put_prop_string(ctx, -2, "name");
    }
    return 1;
}

duk_ret_t duk_syncEditorGetTrackCurrentValue(duk_context *ctx) {
    const sync_track *track = readEngineObject<sync_track>(ctx, 0, ScriptObjectKind::SyncTrack, __func__);
    duk_push_number(ctx, track ? SyncRocket::getInstance().getTrackValue(track) : 0.0);
    return 1;
}

const ScriptFunctionRow SYNC_EDITOR_ROWS[] = {
    {"syncEditorSetRowsPerBeat", duk_syncEditorSetRowsPerBeat, 1},
    {"syncEditorGetRowsPerBeat", duk_syncEditorGetRowsPerBeat, 0},
    {"syncEditorGetTrack", duk_syncEditorGetTrack, 1},
    {"syncEditorGetTrackCurrentValue", duk_syncEditorGetTrackCurrentValue, 1},
};

}  // namespace

const ScriptFunctionList SYNC_EDITOR_FUNCTIONS = makeScriptFunctionList(SYNC_EDITOR_ROWS);
