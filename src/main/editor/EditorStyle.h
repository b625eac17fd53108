// The look every editor window and panel shares: small rounded frames, tight spacing.
// Pushed at the start of a window's content and popped at its end, so the style
// stack is balanced whatever the window draws.
#pragma once

#include <imgui.h>

class EditorStyle {
public:
    EditorStyle() {
        ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, 3.0f);
        ImGui::PushStyleVar(ImGuiStyleVar_ItemInnerSpacing, ImVec2(2.0f, 1.0f));
        ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0.0f, 0.0f));
    }
    ~EditorStyle() { ImGui::PopStyleVar(3); }
    EditorStyle(const EditorStyle &) = delete;
    EditorStyle &operator=(const EditorStyle &) = delete;
};

// Default size of a panel the engine does not place itself.
constexpr float EDITOR_PANEL_WIDTH = 500.0f;
constexpr float EDITOR_PANEL_HEIGHT = 300.0f;
