// Menu bar: File, View (windows and one sub-menu per resource type), Audio & Sync and
// Help. Items that need a subsystem this build lacks are shown disabled.
#include "editor/EditorMenuBar.h"

#include "EnginePlayer.h"
#include "Settings.h"
#include "editor/EditorActions.h"
#include "editor/EditorDialogs.h"
#include "editor/EditorHooks.h"
#include "editor/EditorState.h"
#include "editor/ExportDialog.h"
#include "graphics/FboOpenGl.h"
#include "graphics/ImageStb.h"
#include "graphics/ShaderOpenGl.h"
#include "graphics/ShaderProgramOpenGl.h"
#include "io/MemoryManager.h"
#include "script/ScriptDuktape.h"
#include "sync/SyncRocket.h"
#include "ui/Input.h"

#include <imgui.h>

namespace {

// One check item per resource the manager holds, in its name order; a file is
// labelled with its resolved path, which is also its key.
template <typename T> void showResourceMenu(ViewerMap &viewers) {
    MemoryManager<T> &manager = MemoryManager<T>::getInstance();
    // A closed menu returns before the resources are walked, so nothing is listed.
    if (!ImGui::BeginMenu(manager.getName().c_str())) {
        return;
    }
    for (const auto &entry : manager.getResources()) {
        // The switch is looked up by the resource's key. The item therefore ticks and unticks the
        // same switch that the resource's viewer reads.
        bool &open = viewers[entry.first];
        ImGui::MenuItem(entry.first.c_str(), nullptr, &open);
    }
    ImGui::EndMenu();
}

}  // namespace

void showFileMenu() {
    EditorState &state = editorState();
    if (ImGui::MenuItem("Export screenshot")) {
        // Only a request is set here. The screenshot is taken at the end of ShowEditorMenuBar,
        // after every dialog has been built.
        state.screenshotRequested = true;
    }
    if (ImGui::MenuItem("Export video")) {
        state.exportDialogOpen = true;
    }
    if (ImGui::MenuItem("Save Settings")) {
        saveEditorSettings();
    }
    if (ImGui::MenuItem("Exit")) {
        // Without an input layer the item does nothing.
        Input *input = EnginePlayer::getInstance().getInput();
        if (input) {
            input->setUserExit(true);
        }
    }
}

void showViewMenu() {
    EditorState &state = editorState();
    ImGui::MenuItem("Timeline", nullptr, &state.timelineShown);
    ImGui::MenuItem("Demo screen", nullptr, &state.demoScreenShown);
    ImGui::MenuItem("Demo screen grid", nullptr, &state.demoScreenGrid);
    if (ImGui::BeginMenu("Camera")) {
        ImGui::MenuItem("Active camera", nullptr, &state.activeCameraShown);
        ImGui::EndMenu();
    }
    showResourceMenu<Image>(state.imageViewers);
    showResourceMenu<Fbo>(state.fboViewers);
    showResourceMenu<Script>(state.scriptViewers);
    showResourceMenu<Shader>(state.shaderViewers);
    showResourceMenu<ShaderProgram>(state.shaderProgramViewers);
}

void showAudioSyncMenu() {
    EditorState &state = editorState();
    EnginePlayer &player = EnginePlayer::getInstance();
    // Bound straight to the audio setting, so a click flips mute with no further action.
    ImGui::MenuItem("Mute", nullptr, &AudioSettings::getInstance().mute);
    Timer &timer = player.getTimer();
    // The tick shows the timer's state, and a click flips it.
    if (ImGui::MenuItem("Pause", nullptr, timer.isPaused())) {
        timer.pause(!timer.isPaused());
    }
    if (ImGui::MenuItem("GNU Rocket connection", nullptr, SyncRocket::getInstance().isConnected())) {
        toggleSyncConnection();
    }
    if (ImGui::MenuItem("New sync variable")) {
        state.newSyncVariableOpen = true;
    }
    const EditorHooks &hooks = editorHooks();
    const bool midi = hooks.hasMidi();
    // The item is enabled only when every MIDI hook is set. The && also keeps an empty
    // hasMidiControllers from being called.
    if (ImGui::MenuItem("Midi", nullptr, midi && hooks.hasMidiControllers(), midi)) {
        toggleMidi();
    }
    // A click both opens and closes the dialog. Either way the log is cleared, so each opening
    // starts empty.
    if (ImGui::MenuItem("MidiTest", nullptr, &state.midiTestOpen)) {
        state.midiTestLog.clear();
    }
}

void showHelpMenu() {
    EditorState &state = editorState();
    if (ImGui::MenuItem("Documentation")) {
        state.documentationShown = true;
    }
    if (ImGui::MenuItem("About")) {
        state.aboutOpen = true;
    }
}

void ShowEditorMenuBar() {
    EditorState &state = editorState();
    if (ImGui::BeginMainMenuBar()) {
        struct Menu {
            const char *title;
            void (*show)();
        };
        // The table's order is the order of the menus in the bar.
        static const Menu MENUS[] = {
            {"File", showFileMenu},
            {"View", showViewMenu},
            {"Audio & Sync", showAudioSyncMenu},
            {"Help", showHelpMenu},
        };
        for (const Menu &menu : MENUS) {
            if (ImGui::BeginMenu(menu.title)) {
                menu.show();
                ImGui::EndMenu();
            }
        }
        // Recorded only on frames when the bar begins. Otherwise the last size is kept.
        state.menuBarSize = ImGui::GetWindowSize();
        ImGui::EndMainMenuBar();
    }
    // These run on every frame, whether or not the bar showed. Each returns at once while its
    // switch is off.
    showMidiTestDialog();
    showNewSyncVariableDialog();
    showActiveCameraPanel();
    showDocumentation();
    showAboutDialog();
    showExportDialog();
    if (state.screenshotRequested) {
        // The request is cleared before the attempt, so a failed screenshot is not retried on the
        // next frame.
        state.screenshotRequested = false;
        takeScreenshot();
    }
}
