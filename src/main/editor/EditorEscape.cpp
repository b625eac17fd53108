// Escape for the editor's dialogs; the input layer keeps the key from ending the program.
#include "editor/EditorEscape.h"

#include "EnginePlayer.h"
#include "ui/Input.h"

#include <imgui.h>

namespace {

bool dialogHasKeyboard = false;

}  // namespace

void beginEscapeFrame() { dialogHasKeyboard = false; }

void endEscapeFrame() {
    if (Input *input = EnginePlayer::getInstance().getInput()) {
        input->setEditorDialogFocused(dialogHasKeyboard);
    }
}

void closeOnEscape(bool *open, bool inFront) {
    if (!inFront || !open) {
        return;
    }
    dialogHasKeyboard = true;
    if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false)) {
        *open = false;
    }
}

void closeFocusedWindowOnEscape(bool *open) {
    closeOnEscape(open, ImGui::IsWindowFocused(ImGuiFocusedFlags_RootAndChildWindows));
}
