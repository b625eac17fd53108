// File viewer: the newest data of the file in a read-only multi-line field. Reload
// hands the file to hot reload through the editor's hooks.
#include "editor/FileEditorWindow.h"

#include "Logger.h"
#include "editor/EditorEscape.h"
#include "editor/EditorHooks.h"
#include "editor/EditorStyle.h"
#include "io/File.h"

#include <imgui.h>

void FileEditorWindow::Draw(const char *title, bool *open) {
    if (!file || !file->getData()) {
        LOG_ERROR("file NULL, can't open editor, title:%s, file:%p", title, static_cast<void *>(file));
        return;
    }
    if (!file->isFile()) {
        LOG_ERROR("file does not exist, can't open editor, title:%s, filePath:%s", title,
                  file->getFilePath().c_str());
        return;
    }
    ImGui::SetNextWindowSize(ImVec2(EDITOR_PANEL_WIDTH, EDITOR_PANEL_HEIGHT), ImGuiCond_FirstUseEver);
    const bool visible = ImGui::Begin(title, open);
    closeFocusedWindowOnEscape(open);
    if (visible) {
        EditorStyle style;
        const EditorHooks &hooks = editorHooks();
        if (hooks.markFileForRefresh) {
            if (ImGui::Button("Reload")) {
                hooks.markFileForRefresh(*file);
            }
        } else {
            // Without hot reload in the build there is nothing to queue the file to.
            ImGui::TextDisabled("Reload");
        }
        // The field needs room for the terminating NUL: given only the file's size,
        // the GUI library drops the last character once the field is clicked.
        const size_t bufferSize = static_cast<size_t>(file->getDataSize()) + 1;
        ImGui::InputTextMultiline("##source", const_cast<char *>(file->getData()), bufferSize,
                                  ImVec2(-1.0f, ImGui::GetWindowHeight()),
                                  ImGuiInputTextFlags_ReadOnly | ImGuiInputTextFlags_AllowTabInput);
    }
    ImGui::End();
}
