// Dialogs of the editor. Modal popups are opened anew while their switch is on, and
// their close button clears the switch.
#include "editor/EditorDialogs.h"

#include "BuildInfo.h"
#include "EnginePlayer.h"
#include "editor/EditorActions.h"
#include "editor/EditorEscape.h"
#include "editor/EditorHooks.h"
#include "editor/EditorState.h"
#include "editor/EditorStyle.h"
#include "editor/FileEditorWindow.h"
#include "graphics/Camera.h"

#include <imgui.h>

namespace {

// Loaded only the first time the documentation is shown, then kept in the editor state.
const char *const DOCUMENTATION_FILE = "_embedded/README.md";

}  // namespace

bool beginEditorModal(const char *name, bool *open) {
    // One modal at a time: a second one waits for the first to close, instead of
    // taking its place and being taken back the next frame.
    if (*open && !ImGui::IsPopupOpen(name) && !ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId)) {
        // Asking whether this popup is already open keeps it from being reopened, and its state
        // reset, on every frame.
        ImGui::OpenPopup(name);
    }
    // The popup's close button clears *open through this pointer. False means the popup is not
    // showing this frame, so the caller must not call EndPopup.
    if (!ImGui::BeginPopupModal(name, open)) {
        return false;
    }
    // The one open is in front: Escape closes it as its close button does.
    closeOnEscape(open, true);
    // When Escape cleared the switch, the popup is closed in the same frame. The result is still
    // true, so the caller builds the content once more and ends the popup.
    if (!*open) {
        ImGui::CloseCurrentPopup();
    }
    return true;
}

void showMidiTestDialog() {
    EditorState &state = editorState();
    if (!state.midiTestOpen) {
        return;
    }
    const EditorHooks &hooks = editorHooks();
    // Events are taken even while another modal holds this one back, so none pile up in the hook.
    if (hooks.takeNewMidiEvents) {
        for (const std::string &event : hooks.takeNewMidiEvents()) {
            // The hook hands events out oldest first. Inserting each at the front puts the newest
            // on top of the log.
            state.midiTestLog.insert(0, event + "\n");
        }
    }
    if (beginEditorModal("MidiTest", &state.midiTestOpen)) {
        {
            EditorStyle style;
            if (!hooks.takeNewMidiEvents) {
                ImGui::TextDisabled("MIDI input is not available in this build");
            }
            // The size passed includes the terminating zero. Being read only, the field never
            // writes into the string's buffer.
            ImGui::InputTextMultiline("MidiTestLog", state.midiTestLog.data(), state.midiTestLog.size() + 1,
                                      ImVec2(640.0f, 300.0f), ImGuiInputTextFlags_ReadOnly);
        }
        ImGui::EndPopup();
    }
}

void showNewSyncVariableDialog() {
    EditorState &state = editorState();
    if (!state.newSyncVariableOpen) {
        return;
    }
    if (beginEditorModal("NewSyncVariable", &state.newSyncVariableOpen)) {
        {
            EditorStyle style;
            ImGui::InputText("New Variable", state.newSyncVariableName, sizeof(state.newSyncVariableName));
            if (ImGui::Button("Save")) {
                // The typed name stays in the buffer, so reopening the dialog shows it again.
                addSyncVariable(state.newSyncVariableName);
                state.newSyncVariableOpen = false;
                ImGui::CloseCurrentPopup();
            }
        }
        ImGui::EndPopup();
    }
}

void showActiveCameraPanel() {
    EditorState &state = editorState();
    Camera *camera = EnginePlayer::getInstance().getActiveCamera();
    // With no active camera the window is not begun at all. The switch keeps its value until a
    // camera returns.
    if (!state.activeCameraShown || !camera) {
        return;
    }
    ImGui::SetNextWindowSize(ImVec2(EDITOR_PANEL_WIDTH, EDITOR_PANEL_HEIGHT), ImGuiCond_FirstUseEver);
    // End must follow Begin even when the window is collapsed, so it is called outside the visible
    // branch.
    const bool visible = ImGui::Begin("Active Camera details", &state.activeCameraShown);
    closeFocusedWindowOnEscape(&state.activeCameraShown);
    if (visible) {
        EditorStyle style;
        // As plain text: a "%" in the name is no format.
        ImGui::TextUnformatted(camera->getName().c_str());
        const Vector3 &up = camera->getUpVector();
        const Vector3 &position = camera->getPosition();
        const Vector3 &lookAt = camera->getLookAt();
        float upValues[3] = {static_cast<float>(up.x), static_cast<float>(up.y), static_cast<float>(up.z)};
        float positionValues[3] = {static_cast<float>(position.x), static_cast<float>(position.y),
                                   static_cast<float>(position.z)};
        float lookAtValues[3] = {static_cast<float>(lookAt.x), static_cast<float>(lookAt.y),
                                 static_cast<float>(lookAt.z)};
        float clip[2] = {static_cast<float>(camera->getNearClip()), static_cast<float>(camera->getFarClip())};
        float fov = static_cast<float>(camera->getFov());
        float aspect = static_cast<float>(camera->getAspectRatio());
        ImGui::InputFloat3("Up", upValues, "%.3f");
        ImGui::InputFloat3("Position", positionValues, "%.3f");
        ImGui::InputFloat3("Look at", lookAtValues, "%.3f");
        ImGui::InputFloat2("Clip plane", clip, "%.3f");
        ImGui::InputFloat("Horizontal FOV", &fov, 0.0f, 0.0f, "%.3f");
        ImGui::InputFloat("Aspect ratio", &aspect, 0.0f, 0.0f, "%.3f");
        // The edited values are written back on every visible frame, changed or not. Each time,
        // the camera's values pass through float.
        camera->setUpVector(upValues[0], upValues[1], upValues[2]);
        camera->setPosition(positionValues[0], positionValues[1], positionValues[2]);
        camera->setLookAt(lookAtValues[0], lookAtValues[1], lookAtValues[2]);
        camera->setNearClip(clip[0]);
        camera->setFarClip(clip[1]);
        camera->setFov(fov);
        camera->setAspectRatio(aspect);
    }
    ImGui::End();
}

void showDocumentation() {
    EditorState &state = editorState();
    if (!state.documentationShown) {
        return;
    }
    if (!state.documentation) {
        state.documentation = std::make_unique<File>(DOCUMENTATION_FILE);
    }
    if (!state.documentation->isLoaded()) {
        // A load that leaves the file unloaded is tried again on each frame while the
        // documentation is shown.
        state.documentation->load(false);
    }
    // A new viewer is built each frame around the kept file. Its close button clears
    // documentationShown.
    FileEditorWindow(state.documentation.get()).Draw("Documentation", &state.documentationShown);
}

void showAboutDialog() {
    EditorState &state = editorState();
    if (!state.aboutOpen) {
        return;
    }
    if (beginEditorModal("About", &state.aboutOpen)) {
        // The version numbers are fixed; the commit and build time come in at compile time.
        ImGui::Text("Version: %d.%d.%d (%s %s)", 0, 0, 1, ENGINE_COMMIT, __DATE__ __TIME__);
        ImGui::EndPopup();
    }
}
