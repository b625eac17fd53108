// The editor's process-wide state.
#include "editor/EditorState.h"

#include <cstring>

EditorState::EditorState() {
    // At most one byte less than the buffer is copied, so the last byte is never overwritten.
    strncpy(exportSettings.command, Recorder::DEFAULT_COMMAND, sizeof(exportSettings.command) - 1);
}

// Built on first call and shared by every caller afterwards.
EditorState &editorState() {
    static EditorState state;
    return state;
}
