// Export dialog: the time range, frame rate, encoder switch and command, and the
// progress of a running capture, which keeps drawing this dialog every frame it renders.
#include "editor/ExportDialog.h"

#include "Logger.h"
#include "Settings.h"
#include "editor/EditorDialogs.h"
#include "editor/EditorResources.h"
#include "editor/EditorState.h"
#include "editor/EditorStyle.h"
#include "graphics/FboOpenGl.h"

#include <imgui.h>

namespace {

// The framebuffer that is exported and whose size the dialog shows; it is looked up again each
// time, so it may be missing, and then its size shows as 0x0.
const char *const OUTPUT_FBO = "mainOutputFbo";

// While a recorder exists, the only button is Stop, which asks its capture to end before the next
// frame. Otherwise Save makes a recorder from the dialog's current values, and
// runPendingVideoExport runs it after this frame.
void startOrStop(ExportSettings &settings) {
    if (settings.recorder) {
        if (ImGui::Button("Stop")) {
            settings.recorder->stop();
        }
        return;
    }
    if (ImGui::Button("Save")) {
        settings.recorder = std::make_unique<Recorder>();
        settings.recorder->setEncodeOutput(settings.encodeOutput);
        settings.recorder->setCommand(settings.command);
        settings.recorder->setFps(settings.fps);
        settings.recorder->setStartTime(settings.time[0]);
        settings.recorder->setEndTime(settings.time[1]);
    }
}

}  // namespace

void showExportDialog() {
    EditorState &state = editorState();
    ExportSettings &settings = state.exportSettings;
    // Closing the dialog stops an export. A recorder that is not recording was made by Save and
    // has not run yet, so it is dropped and never runs.
    if (!state.exportDialogOpen && settings.recorder) {
        settings.recorder->stop();
        if (!settings.recorder->isRecording()) {
            settings.recorder.reset();
        }
    }
    if (!state.exportDialogOpen) {
        return;
    }
    // The end time takes the demo's length only the first time the dialog opens; after that the
    // user's value is kept, across reopenings too.
    if (!settings.endTimeSet) {
        settings.time[1] = static_cast<float>(DemoSettings::getInstance().length);
        settings.endTimeSet = true;
    }
    // When the modal is not shown there is no popup to end, so EndPopup runs only after this
    // succeeds.
    if (!beginEditorModal("ExportVideo", &state.exportDialogOpen)) {
        return;
    }
    {
        EditorStyle style;
        ImGui::InputFloat2("Time", settings.time, "%.3f");
        ImGui::InputFloat("FPS", &settings.fps, 0.0f, 0.0f, "%.3f");
        ImGui::Checkbox("Encode output", &settings.encodeOutput);
        ImGui::InputText("Encoder command", settings.command, sizeof(settings.command));
        startOrStop(settings);

        Fbo *fbo = findEditorResource<Fbo>(OUTPUT_FBO);
        ImGui::Text("Dimensions: %dx%d", fbo ? static_cast<int>(fbo->getWidth()) : 0,
                    fbo ? static_cast<int>(fbo->getHeight()) : 0);
        const Recorder *recorder = settings.recorder.get();
        ImGui::Text("Capture FPS: %.2f", recorder ? recorder->getCaptureFps() : 0.0);
        ImGui::Text("RAW output size: %.2f MB", recorder ? recorder->getRawOutputSize() : 0.0);
        ImGui::ProgressBar(recorder ? static_cast<float>(recorder->getProgress()) : 0.0f, ImVec2(-1.0f, 0.0f));
    }
    ImGui::EndPopup();
}

void runPendingVideoExport() {
    EditorState &state = editorState();
    ExportSettings &settings = state.exportSettings;
    // Only a recorder made by Save is run, and only while the dialog is open and no capture of it
    // is running, so one capture is never started inside another.
    if (!settings.recorder || !state.exportDialogOpen || settings.recorder->isRecording()) {
        return;
    }
    Fbo *fbo = findEditorResource<Fbo>(OUTPUT_FBO);
    if (!fbo || !settings.recorder->capture(*fbo)) {
        LOG_WARNING("Capturing failed");
    }
    // The recorder is deleted whether the capture worked or not, so the next Save starts from a
    // fresh one.
    settings.recorder.reset();
}
