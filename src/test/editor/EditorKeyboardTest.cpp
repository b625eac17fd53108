// Keys typed into an editor dialog are the editor's: they reach neither the tool
// shortcuts nor the demo's key map, and Escape closes the dialog instead of ending
// the program, tapped or held, modal dialog or focused window. Real SDL events, the
// real player and its editor window.
#include "support/PlayerTestSupport.h"

#include "editor/EditorState.h"
#include "ui/InputSdl.h"
#include "ui/WindowSdl.h"

#include <imgui.h>

namespace {

class EditorKeyboardTest : public PlayerTest {
protected:
    void TearDown() override {
        EditorState &state = editorState();
        state.newSyncVariableOpen = false;
        state.exportDialogOpen = false;
        state.documentationShown = false;
        InputSdl::getInstance().setUserExit(false);
        PlayerTest::TearDown();
    }

    // The player on a long demo, in tool mode with its editor window.
    const Window *startEditor() {
        TinyProject project;
        project.length = 60.0;
        startPlayer(project);
        GuiSettings::getInstance().tool = true;
        GuiSettings::getInstance().editor = true;
        player().processFrame();
        return player().getWindow(WINDOW_TYPE_EDITOR);
    }

    void pushKey(Uint32 type, SDL_Keycode key, const Window *window, Uint8 repeat = 0) {
        SDL_Event event;
        SDL_zero(event);
        event.type = type;
        event.key.windowID = static_cast<const WindowSdl *>(window)->getWindowId();
        event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.key.repeat = repeat;
        event.key.keysym.sym = key;
        event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    }
};

TEST_F(EditorKeyboardTest, EscapeClosesTheDialogAndItsKeysNeverReachTheDemo) {
    TinyProject project;
    project.length = 60.0;
    startPlayer(project);
    GuiSettings::getInstance().tool = true;
    GuiSettings::getInstance().editor = true;
    player().processFrame();
    const Window *editor = player().getWindow(WINDOW_TYPE_EDITOR);
    const Window *main = player().getWindow(WINDOW_TYPE_MAIN);
    ASSERT_NE(editor, nullptr);
    InputSdl &input = InputSdl::getInstance();
    Timer &timer = player().getTimer();

    editorState().newSyncVariableOpen = true;
    player().processFrame();
    player().processFrame();
    ASSERT_TRUE(ImGui::GetIO().WantCaptureKeyboard) << "the dialog did not open";

    // Ctrl+3 would pause the demo and enter "number_3" into the demo's key map.
    pushKey(SDL_KEYDOWN, SDLK_LCTRL, editor);
    pushKey(SDL_KEYDOWN, SDLK_3, editor);
    player().processFrame();
    EXPECT_FALSE(timer.isPaused());
    EXPECT_EQ(input.getPressedKeyMap().count("number_3"), 0u);
    pushKey(SDL_KEYUP, SDLK_3, editor);
    pushKey(SDL_KEYUP, SDLK_LCTRL, editor);

    pushKey(SDL_KEYDOWN, SDLK_ESCAPE, editor);
    player().processFrame();
    EXPECT_FALSE(input.isUserExit());
    EXPECT_FALSE(editorState().newSyncVariableOpen);
    pushKey(SDL_KEYUP, SDLK_ESCAPE, editor);
    player().processFrame();
    player().processFrame();
    EXPECT_FALSE(ImGui::GetIO().WantCaptureKeyboard);

    // With the dialog closed the shortcuts work, and Escape ends the program again.
    pushKey(SDL_KEYDOWN, SDLK_LCTRL, editor);
    pushKey(SDL_KEYDOWN, SDLK_3, editor);
    player().processFrame();
    EXPECT_TRUE(timer.isPaused());
    pushKey(SDL_KEYUP, SDLK_3, editor);
    pushKey(SDL_KEYUP, SDLK_LCTRL, editor);
    pushKey(SDL_KEYDOWN, SDLK_ESCAPE, editor);
    player().processFrame();
    EXPECT_TRUE(input.isUserExit());

    // Keys typed into the demo's own window are the demo's even while a dialog is open.
    input.setUserExit(false);
    editorState().newSyncVariableOpen = true;
    player().forceRedraw();
    player().processFrame();
    player().forceRedraw();
    player().processFrame();
    ASSERT_TRUE(ImGui::GetIO().WantCaptureKeyboard);
    pushKey(SDL_KEYDOWN, SDLK_ESCAPE, main);
    player().processFrame();
    EXPECT_TRUE(input.isUserExit());
}

// Escape tapped, pressed and released between two frames (a quick hand while the editor
// draws slowly, or a key that a tool sends), closes File > Export video, the modal dialog
// that hides File > Exit, as a held Escape does; the program goes on. The GUI library,
// which keeps only whether a key is down at its frame, saw no press in such a tap.
TEST_F(EditorKeyboardTest, EscapeTappedBetweenTwoFramesClosesTheExportDialog) {
    const Window *editor = startEditor();
    ASSERT_NE(editor, nullptr);
    InputSdl &input = InputSdl::getInstance();
    editorState().exportDialogOpen = true;
    player().processFrame();
    player().processFrame();
    ASSERT_TRUE(ImGui::GetIO().WantCaptureKeyboard) << "the dialog did not open";

    pushKey(SDL_KEYDOWN, SDLK_ESCAPE, editor);
    pushKey(SDL_KEYUP, SDLK_ESCAPE, editor);
    player().processFrame();
    EXPECT_FALSE(editorState().exportDialogOpen);
    EXPECT_FALSE(input.isUserExit());
    player().processFrame();
    player().processFrame();
    EXPECT_FALSE(ImGui::GetIO().WantCaptureKeyboard) << "the dialog is still open";
    EXPECT_FALSE(ImGui::IsKeyDown(ImGui::GetKeyIndex(ImGuiKey_Escape))) << "the release was lost";

    // With no dialog, a tap ends the program, as everywhere.
    pushKey(SDL_KEYDOWN, SDLK_ESCAPE, editor);
    pushKey(SDL_KEYUP, SDLK_ESCAPE, editor);
    player().processFrame();
    EXPECT_TRUE(input.isUserExit());
}

// A dialog that is not modal (the documentation; the camera panel and the resource
// viewers alike) is closed by Escape while it has the focus, and the program goes on,
// also while the key is held on (its automatic repeats). With the focus on the editor's
// own layout, the demo screen, Escape ends the program.
TEST_F(EditorKeyboardTest, EscapeClosesTheFocusedDocumentationButNotTheDemoScreen) {
    const Window *editor = startEditor();
    ASSERT_NE(editor, nullptr);
    InputSdl &input = InputSdl::getInstance();
    EditorState &state = editorState();
    state.documentationShown = true;
    player().processFrame();
    ImGui::SetWindowFocus("Documentation");
    player().processFrame();
    EXPECT_TRUE(input.isEditorDialogFocused());

    pushKey(SDL_KEYDOWN, SDLK_ESCAPE, editor);
    player().processFrame();
    EXPECT_FALSE(input.isUserExit());
    EXPECT_FALSE(state.documentationShown);
    pushKey(SDL_KEYDOWN, SDLK_ESCAPE, editor, 1);
    pushKey(SDL_KEYDOWN, SDLK_ESCAPE, editor, 1);
    player().processFrame();
    EXPECT_FALSE(input.isUserExit()) << "held on after it closed the dialog";
    pushKey(SDL_KEYUP, SDLK_ESCAPE, editor);
    player().processFrame();
    EXPECT_FALSE(input.isEditorDialogFocused());

    ImGui::SetWindowFocus("Demo screen");
    player().processFrame();
    pushKey(SDL_KEYDOWN, SDLK_ESCAPE, editor);
    player().processFrame();
    EXPECT_TRUE(input.isUserExit());
    EXPECT_TRUE(state.demoScreenShown);
}

}  // namespace
