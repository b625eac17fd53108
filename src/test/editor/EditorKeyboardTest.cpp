// Keys typed into an editor dialog are the editor's: they reach neither the tool
// shortcuts nor the demo's key map, and Escape closes the dialog instead of ending
// the program. Real SDL events, the real player and its editor window.
#include "support/PlayerTestSupport.h"

#include "editor/EditorState.h"
#include "ui/InputSdl.h"
#include "ui/WindowSdl.h"

#include <imgui.h>

namespace {

class EditorKeyboardTest : public PlayerTest {
protected:
    void TearDown() override {
        editorState().newSyncVariableOpen = false;
        InputSdl::getInstance().setUserExit(false);
        PlayerTest::TearDown();
    }

    void pushKey(Uint32 type, SDL_Keycode key, const Window *window) {
        SDL_Event event;
        SDL_zero(event);
        event.type = type;
        event.key.windowID = static_cast<const WindowSdl *>(window)->getWindowId();
        event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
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

}  // namespace
