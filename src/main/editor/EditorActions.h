// What the editor's menu items and dialog buttons do, apart from drawing them, so that
// every action can be run and checked on its own.
#pragma once

#include <string>

// A message box at the given log level (shown while the logger's "showMessageBox" is
// on); the same text also goes to the log at INFO, so it is on record without boxes.
void showEditorMessage(int level, const char *title, const char *text);

// Writes the current settings file; a failed write is reported in a message box.
bool saveEditorSettings();
// Toggles the sync-tracker connection; a failed connect is reported in a message box.
void toggleSyncConnection();
// Connects or disconnects MIDI, as the "Midi" item; false when a connect failed.
bool toggleMidi();
// Creates the sync track `name` and relinks every shader program with an active
// uniform of that name, so the uniform follows the new track. The count relinked.
int addSyncVariable(const std::string &name);
// Writes the main output framebuffer to "screenshot_frame_%05lu.png"; false when the
// framebuffer is missing or the file is not written.
bool takeScreenshot();
// The file name of the screenshot at a total frame count.
std::string screenshotFileName(uint64_t frameCount);
