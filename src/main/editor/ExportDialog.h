// The video export dialog and the export it starts: the dialog makes a Recorder, the
// frame loop runs it after the frame and deletes it when it returns.
#pragma once

void showExportDialog();
// Runs the capture of a Recorder the dialog made (while the dialog is open) and
// deletes it afterwards; nothing when no export is pending.
void runPendingVideoExport();
