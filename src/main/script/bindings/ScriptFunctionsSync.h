// The sync-editor script functions: rows per beat, track handles and a track's value
// at the current row, on the player's GNU Rocket sync.
#pragma once

#include "script/bindings/ScriptBindings.h"

// syncEditorSetRowsPerBeat, syncEditorGetRowsPerBeat, syncEditorGetTrack,
// syncEditorGetTrackCurrentValue.
void addSyncEditorFunctions(ScriptBindingSet &set);
