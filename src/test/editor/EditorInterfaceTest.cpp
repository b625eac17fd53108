// The editor frame in the real player with the editor window and the GUI library's
// SDL2 and OpenGL 3 back ends: every menu and every dialog, panel and viewer builds
// and leaves the library's stacks balanced; the editor pass renders the draw data.
#include "support/PlayerTestSupport.h"

#include "editor/EditorState.h"
#include "graphics/ShaderOpenGl.h"
#include "graphics/ShaderProgramOpenGl.h"
#include "io/MemoryManager.h"
#include "script/ScriptDuktape.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <functional>

namespace {

struct InterfaceCase {
    const char *name;
    // Switches something on before the frame; returns the title of the window the
    // frame must build.
    std::function<std::string()> setUp;
};

void PrintTo(const InterfaceCase &c, std::ostream *out) {
    *out << c.name;
}

// Opens a menu of the main menu bar for the next frame, as a click on its title does.
std::function<std::string()> openMenu(const char *title) {
    return [title] {
        ImGui::NewFrame();
        if (ImGui::BeginMainMenuBar()) {
            ImGui::OpenPopup(title);
            ImGui::EndMainMenuBar();
        }
        ImGui::EndFrame();
        return std::string("##Menu_00");
    };
}

std::function<std::string()> switchOn(bool EditorState::*flag, const char *title) {
    return [flag, title] {
        editorState().*flag = true;
        return std::string(title);
    };
}

template <typename T> std::function<std::string()> openViewer(ViewerMap EditorState::*viewers, const char *key) {
    return [viewers, key] {
        std::string name = key;
        if (name.empty()) {
            const auto &resources = MemoryManager<T>::getInstance().getResources();
            if (resources.empty()) {
                ADD_FAILURE() << "no resource to view";
                return std::string();
            }
            name = resources.begin()->first;
        }
        (editorState().*viewers)[name] = true;
        return name;
    };
}

class EditorInterfaceTest : public PlayerTest, public testing::WithParamInterface<InterfaceCase> {};

TEST_P(EditorInterfaceTest, BuildsItsWindowWithBalancedGuiStacks) {
    startPlayer();
    GuiSettings::getInstance().editor = true;
    player().processFrame();
    ASSERT_NE(player().getWindow(WINDOW_TYPE_EDITOR), nullptr);

    std::string title = GetParam().setUp();
    ASSERT_FALSE(title.empty());
    player().forceRedraw();
    player().processFrame();

    ImGuiContext &g = *ImGui::GetCurrentContext();
    ImGuiWindow *window = ImGui::FindWindowByName(title.c_str());
    ASSERT_NE(window, nullptr) << title;
    EXPECT_TRUE(window->Active) << title;
    EXPECT_EQ(g.CurrentWindowStack.Size, 0);
    EXPECT_EQ(g.StyleVarStack.Size, 0);
    EXPECT_EQ(g.ColorStack.Size, 0);
    EXPECT_EQ(g.BeginPopupStack.Size, 0);
    EXPECT_EQ(g.GroupStack.Size, 0);
    ImDrawData *drawData = ImGui::GetDrawData();
    ASSERT_NE(drawData, nullptr);
    EXPECT_TRUE(drawData->Valid);
    EXPECT_GT(drawData->TotalVtxCount, 0);
    // The frame reached the editor pass and nothing in it was left for GL to report.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

INSTANTIATE_TEST_SUITE_P(
    Editor, EditorInterfaceTest,
    testing::Values(
        InterfaceCase{"FileMenu", openMenu("File")}, InterfaceCase{"ViewMenu", openMenu("View")},
        InterfaceCase{"AudioAndSyncMenu", openMenu("Audio & Sync")}, InterfaceCase{"HelpMenu", openMenu("Help")},
        InterfaceCase{"DemoScreenWithGrid", switchOn(&EditorState::demoScreenGrid, "Demo screen")},
        InterfaceCase{"Timeline", switchOn(&EditorState::timelineShown, "Timeline")},
        InterfaceCase{"MidiTest", switchOn(&EditorState::midiTestOpen, "MidiTest")},
        InterfaceCase{"NewSyncVariable", switchOn(&EditorState::newSyncVariableOpen, "NewSyncVariable")},
        InterfaceCase{"ActiveCamera", switchOn(&EditorState::activeCameraShown, "Active Camera details")},
        InterfaceCase{"Documentation", switchOn(&EditorState::documentationShown, "Documentation")},
        InterfaceCase{"About", switchOn(&EditorState::aboutOpen, "About")},
        InterfaceCase{"Export", switchOn(&EditorState::exportDialogOpen, "ExportVideo")},
        InterfaceCase{"FramebufferViewer", openViewer<Fbo>(&EditorState::fboViewers, "mainOutputFbo")},
        InterfaceCase{"ScriptViewer", openViewer<Script>(&EditorState::scriptViewers, "")},
        InterfaceCase{"ShaderViewer", openViewer<Shader>(&EditorState::shaderViewers, "")},
        InterfaceCase{"UniformViewer", openViewer<ShaderProgram>(&EditorState::shaderProgramViewers, "Default")}),
    [](const testing::TestParamInfo<InterfaceCase> &info) { return info.param.name; });

}  // namespace
