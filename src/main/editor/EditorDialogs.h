// The editor's dialogs and panels below the menu bar: MIDI test, new sync variable,
// active camera, documentation and about. Each draws only while its switch is on.
#pragma once

void showMidiTestDialog();
void showNewSyncVariableDialog();
void showActiveCameraPanel();
void showDocumentation();
void showAboutDialog();

// Opens a modal popup while its switch is on and begins it; true when its content is
// to be built (then end it with ImGui::EndPopup).
bool beginEditorModal(const char *name, bool *open);
