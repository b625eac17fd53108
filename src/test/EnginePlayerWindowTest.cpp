// The player's windows: which one each window type gives, and log entries at the
// title level reaching the main and editor window titles.
#include "EnginePlayer.h"
#include "Logger.h"
#include "Settings.h"
#include "ui/WindowSdl.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Each test gets three fresh windows that these pointers own, so the player's pointers to them
// must be set back to null before the struct is destroyed at the end of the test.
struct Windows {
    std::unique_ptr<WindowSdl> main{WindowSdl::newInstance()};
    std::unique_ptr<WindowSdl> editor{WindowSdl::newInstance()};
    std::unique_ptr<WindowSdl> menu{WindowSdl::newInstance()};
};

// One row of the table below: which of the three windows the player is given, whether the editor
// window has focus, and a one-letter code for the window that WINDOW_TYPE_CURRENT should return.
struct CurrentWindowCase {
    const char *name;
    bool main, editor, menu, editorFocused;
    // 'm' main, 'e' editor, 'n' menu, '-' none
    char expected;
};

// Makes gtest print only the case name for a failing row, not the struct's raw bytes.
void PrintTo(const CurrentWindowCase &c, std::ostream *out) {
    *out << c.name;
}

class CurrentWindowTest : public testing::TestWithParam<CurrentWindowCase> {};

// From the table: a focused editor wins; otherwise main, then menu. An unfocused editor is never
// the current window, as "EditorWithoutMain" (editor and menu set, no focus) gives the menu.
TEST_P(CurrentWindowTest, EditorWithFocusThenMainThenMenu) {
    const CurrentWindowCase &c = GetParam();
    Windows windows;
    windows.editor->setFocus(c.editorFocused);
    EnginePlayer &player = EnginePlayer::getInstance();
    player.setMainWindow(c.main ? windows.main.get() : nullptr);
    player.setEditorWindow(c.editor ? windows.editor.get() : nullptr);
    player.setMenuWindow(c.menu ? windows.menu.get() : nullptr);

    // Turns the row's code into a pointer; '-' or any other letter gives null, as in the "None"
    // row.
    Window *expected = c.expected == 'm'   ? windows.main.get()
                       : c.expected == 'e' ? windows.editor.get()
                       : c.expected == 'n' ? windows.menu.get()
                                           : nullptr;
    EXPECT_EQ(player.getWindow(WINDOW_TYPE_CURRENT), expected);
    // The fixed types give back exactly what was set, null included, whatever the focus.
    EXPECT_EQ(player.getWindow(WINDOW_TYPE_MAIN), c.main ? windows.main.get() : nullptr);
    EXPECT_EQ(player.getWindow(WINDOW_TYPE_EDITOR), c.editor ? windows.editor.get() : nullptr);
    EXPECT_EQ(player.getWindow(WINDOW_TYPE_MENU), c.menu ? windows.menu.get() : nullptr);

    // The player is a single instance that outlives this test, so the pointers are cleared before
    // `windows` destroys its windows and before the next row runs.
    player.setMainWindow(nullptr);
    player.setEditorWindow(nullptr);
    player.setMenuWindow(nullptr);
}

// The last argument names each instance after its row, for example ".../FocusedEditor"; gtest
// accepts only letters, digits and underscores there, which the names keep to.
INSTANTIATE_TEST_SUITE_P(Windows, CurrentWindowTest,
                         testing::Values(CurrentWindowCase{"FocusedEditor", true, true, false, true, 'e'},
                                         CurrentWindowCase{"UnfocusedEditor", true, true, false, false, 'm'},
                                         CurrentWindowCase{"EditorWithoutMain", false, true, true, false, 'n'},
                                         CurrentWindowCase{"MenuOnly", false, false, true, false, 'n'},
                                         CurrentWindowCase{"MainBeforeMenu", true, false, true, false, 'm'},
                                         CurrentWindowCase{"None", false, false, false, false, '-'}),
                         [](const testing::TestParamInfo<CurrentWindowCase> &info) { return info.param.name; });

// Type 7 is not one the player handles, so getWindow ends the death-test child with status 1. The
// message box is turned off, so that path prints its entry rather than showing a box.
TEST(EnginePlayerWindowTest, AnUnknownWindowTypeIsFatal) {
    LoggerSettings::getInstance().showMessageBox = false;
    EXPECT_EXIT(EnginePlayer::getInstance().getWindow(7), testing::ExitedWithCode(1), "");
}

// A WARNING entry replaces the title of the main and editor windows and empties their suffix. The
// INFO entry after it is below the title level and leaves that title in place, and the menu window
// is not retitled.
TEST(EnginePlayerWindowTest, EntriesAtTheTitleLevelBecomeTheWindowTitles) {
    LoggerSettings::getInstance().showMessageBox = false;
    Windows windows;
    windows.main->setTitle("Demo", " (v0.0.1) - 00:01");
    windows.editor->setTitle("Demo", " (v0.0.1) - 00:01");
    windows.menu->setTitle("Menu", "");
    EnginePlayer &player = EnginePlayer::getInstance();
    player.setMainWindow(windows.main.get());
    player.setEditorWindow(windows.editor.get());
    player.setMenuWindow(windows.menu.get());

    // The entries are captured only to keep them out of the test's output; the text is thrown
    // away.
    testing::internal::CaptureStdout();
    LOG_WARNING("shader %s failed", "a.fs");
    LOG_INFO("below the title level");
    testing::internal::GetCapturedStdout();

    for (WindowSdl *window : {windows.main.get(), windows.editor.get()}) {
        EXPECT_EQ(window->getTitle(), "WARNING: shader a.fs failed");
        EXPECT_EQ(window->getTitleSuffix(), "");
    }
    EXPECT_EQ(windows.menu->getTitle(), "Menu");

    player.setMainWindow(nullptr);
    player.setEditorWindow(nullptr);
    player.setMenuWindow(nullptr);
}

}  // namespace
