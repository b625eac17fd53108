// The editor's main menu bar and, below it, every dialog and the screenshot.
#pragma once

void ShowEditorMenuBar();

// The menus one by one, for the menu bar (each builds the items of an open menu).
void showFileMenu();
void showViewMenu();
void showAudioSyncMenu();
void showHelpMenu();
