// Input on real SDL events (SDL_PushEvent): user exit, the pressed-key map, the tool-
// mode shortcuts and their seeks, window events routed to their window, and events
// reaching Dear ImGui.
#include "support/GlTestFixture.h"

#include "EnginePlayer.h"
#include "Logger.h"
#include "Settings.h"
#include "ui/GuiSdl.h"
#include "ui/InputSdl.h"

#include <backends/imgui_impl_sdl.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>

namespace {

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

// Pushes one keyboard event. Its state matches the type (pressed for down, released for up), and a
// nonzero repeat marks an auto-repeat. A failed push stops only this helper, not the calling test.
void pushKey(Uint32 type, SDL_Keycode key, Uint8 repeat = 0) {
    SDL_Event event;
    SDL_zero(event);
    event.type = type;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = repeat;
    event.key.keysym.sym = key;
    // The scancode is derived from the key so that the event carries both fields a real keyboard
    // event would.
    event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

// The window ID is what routes the event to one window, so each call targets exactly the window
// passed.
void pushWindowEvent(const WindowSdl &window, SDL_WindowEventID id) {
    SDL_Event event;
    SDL_zero(event);
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = window.getWindowId();
    event.window.event = id;
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

void pushLeftClick() {
    SDL_Event event;
    SDL_zero(event);
    event.type = SDL_MOUSEBUTTONDOWN;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.state = SDL_PRESSED;
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

// An event carrying nothing but its type, such as SDL_QUIT.
void pushType(Uint32 type) {
    SDL_Event event;
    SDL_zero(event);
    event.type = type;
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

// Events without windows: the video subsystem only, a paused clock at a known time.
class InputSdlTest : public testing::Test {
protected:
    void SetUp() override {
        LoggerSettings::getInstance().showMessageBox = false;
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        ASSERT_TRUE(GuiSdl::getInstance().init());
        // Dropping whatever init or earlier tests queued leaves each poll with only the events the
        // test pushed.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        Timer &timer = EnginePlayer::getInstance().getTimer();
        timer.start();
        timer.pause(true);
        // Clock readings hold the value of the last update, so one update here makes the paused
        // clock readable from the start.
        timer.update();
    }

    void TearDown() override { GuiSdl::getInstance().exit(); }

    // A single instance for the whole process: flags such as the user exit persist between tests
    // and are reset where a test checks them.
    InputSdl &input = InputSdl::getInstance();
};

TEST_F(InputSdlTest, QuitAndEscapeRequestExit) {
    // Escape requests exit both in tool mode and outside it.
    for (bool tool : {false, true}) {
        GuiSettings::getInstance().tool = tool;
        input.setUserExit(false);
        pushKey(SDL_KEYDOWN, SDLK_ESCAPE);
        input.pollEvents();
        EXPECT_TRUE(input.isUserExit());
    }
    input.setUserExit(false);
    pushType(SDL_QUIT);
    input.pollEvents();
    EXPECT_TRUE(input.isUserExit());
}

TEST_F(InputSdlTest, KeyMapFollowsPressesAndReleases) {
    pushKey(SDL_KEYDOWN, SDLK_3);
    pushKey(SDL_KEYDOWN, SDLK_5);
    pushKey(SDL_KEYDOWN, SDLK_DELETE);
    pushKey(SDL_KEYDOWN, SDLK_RCTRL);
    pushKey(SDL_KEYDOWN, SDLK_LSHIFT);
    pushKey(SDL_KEYDOWN, SDLK_a);
    input.pollEvents();
    using KeyMap = std::map<std::string, bool>;
    // Both control keys appear as "ctrl", and digits appear as "number_N". The letter a is pressed
    // but never enters the map.
    EXPECT_EQ(input.getPressedKeyMap(), (KeyMap{{"ctrl", true},
                                                {"delete", true},
                                                {"number_3", true},
                                                {"number_5", true},
                                                {"shift", true}}));

    pushKey(SDL_KEYUP, SDLK_3);
    pushKey(SDL_KEYUP, SDLK_DELETE);
    pushKey(SDL_KEYUP, SDLK_RCTRL);
    pushKey(SDL_KEYUP, SDLK_LSHIFT);
    pushKey(SDL_KEYUP, SDLK_9);  // released without a press seen
    input.pollEvents();
    // Released keys leave the map rather than turning false, so only the 5 that is still held
    // remains.
    EXPECT_EQ(input.getPressedKeyMap(), (KeyMap{{"number_5", true}}));
}

struct ShortcutCase {
    const char *name;
    bool tool;
    double startSeconds;
    double length;
    SDL_Keycode key;
    Uint8 repeat;
    // The clock after the shortcut, in milliseconds; -1 when it runs and is not compared.
    int64_t expectedMilliseconds;
    bool expectedPaused;
    bool expectedRedraw;
};

void PrintTo(const ShortcutCase &c, std::ostream *out) {
    *out << c.name;
}

class ShortcutTest : public InputSdlTest, public testing::WithParamInterface<ShortcutCase> {};

// Each case sets the mode and demo length, seeks the paused clock, and sends Ctrl and one key in a
// single poll.
TEST_P(ShortcutTest, CtrlShortcutMovesTheClock) {
    const ShortcutCase &c = GetParam();
    GuiSettings::getInstance().tool = c.tool;
    DemoSettings::getInstance().length = c.length;
    Timer &timer = EnginePlayer::getInstance().getTimer();
    timer.setTime(c.startSeconds);
    // The redraw flag must be clear beforehand, so that a true value afterwards comes from the
    // shortcut.
    ASSERT_FALSE(EnginePlayer::getInstance().isRedrawForced());

    // Ctrl goes down first so that it counts as held when the second key is handled in the same
    // poll.
    pushKey(SDL_KEYDOWN, SDLK_LCTRL);
    pushKey(SDL_KEYDOWN, c.key, c.repeat);
    input.pollEvents();

    if (c.expectedMilliseconds >= 0) {
        EXPECT_EQ(timer.getTimeInMilliseconds(), static_cast<uint64_t>(c.expectedMilliseconds));
    }
    EXPECT_EQ(timer.isPaused(), c.expectedPaused);
    EXPECT_EQ(EnginePlayer::getInstance().isRedrawForced(), c.expectedRedraw);
    EXPECT_FALSE(input.isUserExit());
}

// Traced seeks, all leaving the clock paused. Ctrl+1 and Ctrl+2 move one second: 0.5 clamps to 0,
// and 178.5 goes to 179.5. PageUp moves ten seconds forward but stops 100 ms before the length:
// 185 becomes 179.9, or stays 185 with no length. PageDown moves ten seconds back, and 5 clamps to
// 0. End goes to length minus 100 ms, or to 0 with no length or when 0.05 − 0.1 would be negative.
// Ctrl+3 resumes the clock, so its time is not compared.
INSTANTIATE_TEST_SUITE_P(
    Keys, ShortcutTest,
    testing::Values(ShortcutCase{"BackOneSecondStopsAtZero", true, 0.5, 180, SDLK_1, 0, 0, true, true},
                    ShortcutCase{"ForwardOneSecond", true, 178.5, 180, SDLK_2, 0, 179500, true, true},
                    ShortcutCase{"PageUpStopsBeforeTheEnd", true, 175, 180, SDLK_PAGEUP, 0, 179900, true, true},
                    ShortcutCase{"PageUpWithoutLengthHasNoLimit", true, 175, -1, SDLK_PAGEUP, 0, 185000, true, true},
                    ShortcutCase{"PageDownStopsAtZero", true, 5, 180, SDLK_PAGEDOWN, 0, 0, true, true},
                    ShortcutCase{"PageDown", true, 42, 180, SDLK_PAGEDOWN, 0, 32000, true, true},
                    ShortcutCase{"HomeRewinds", true, 42, 180, SDLK_HOME, 0, 0, true, true},
                    ShortcutCase{"EndPausesBeforeTheEnd", true, 10, 180, SDLK_END, 0, 179900, true, true},
                    ShortcutCase{"EndWithoutLengthGoesToZero", true, 10, -1, SDLK_END, 0, 0, true, true},
                    ShortcutCase{"EndOfAVeryShortDemoIsZero", true, 0.02, 0.05, SDLK_END, 0, 0, true, true},
                    ShortcutCase{"ThreeResumesAPausedClock", true, 10, 180, SDLK_3, 0, -1, false, true},
                    ShortcutCase{"NothingOutsideToolMode", false, 5, 180, SDLK_1, 0, 5000, true, false},
                    ShortcutCase{"RepeatsDoNothing", true, 5, 180, SDLK_2, 1, 5000, true, false},
                    ShortcutCase{"TabIsReserved", true, 5, 180, SDLK_TAB, 0, 5000, true, false},
                    ShortcutCase{"OtherKeysDoNothing", true, 5, 180, SDLK_q, 0, 5000, true, false}),
    [](const testing::TestParamInfo<ShortcutCase> &info) { return info.param.name; });

TEST_F(InputSdlTest, ShortcutsNeedCtrlHeldAndDigitsStillEnterTheKeyMap) {
    GuiSettings::getInstance().tool = true;
    Timer &timer = EnginePlayer::getInstance().getTimer();
    timer.setTime(5);

    pushKey(SDL_KEYDOWN, SDLK_2);
    pushKey(SDL_KEYUP, SDLK_2);
    input.pollEvents();
    // Without Ctrl the digit moves nothing, and 5 s stays 5000 ms.
    EXPECT_EQ(timer.getTimeInMilliseconds(), 5000u);

    pushKey(SDL_KEYDOWN, SDLK_RCTRL);
    pushKey(SDL_KEYDOWN, SDLK_2);
    input.pollEvents();
    EXPECT_EQ(timer.getTimeInMilliseconds(), 6000u);
    // The digit that triggered the seek still enters the pressed-key map.
    EXPECT_EQ(input.getPressedKeyMap().count("number_2"), 1u);

    pushKey(SDL_KEYUP, SDLK_RCTRL);
    pushKey(SDL_KEYUP, SDLK_2);
    pushKey(SDL_KEYDOWN, SDLK_2);
    input.pollEvents();
    // With Ctrl released before the fresh press of 2, the clock stays at 6000 ms.
    EXPECT_EQ(timer.getTimeInMilliseconds(), 6000u);
}

TEST_F(InputSdlTest, ReloadAndDroppedFilesAreLoggedInToolMode) {
    GuiSettings::getInstance().tool = true;
    // Info level is needed for both messages to reach the captured stdout.
    LoggerSettings::getInstance().logLevel = LOG_LEVEL_INFO;
    CaptureStdout();
    pushKey(SDL_KEYDOWN, SDLK_LCTRL);
    pushKey(SDL_KEYDOWN, SDLK_5);
    SDL_Event drop;
    SDL_zero(drop);
    drop.type = SDL_DROPFILE;
    drop.drop.file = SDL_strdup("/tmp/dropped.png");
    SDL_PushEvent(&drop);
    input.pollEvents();
    std::string log = GetCapturedStdout();
    EXPECT_NE(log.find("INFO:\nUser requested reload"), std::string::npos) << log;
    EXPECT_NE(log.find("INFO:\nFile dropped: '/tmp/dropped.png'"), std::string::npos) << log;
}

TEST_F(InputSdlTest, CtrlEOutsideToolModeOnlyChangesTheKeyMap) {
    GuiSettings::getInstance().tool = false;
    GuiSettings::getInstance().editor = false;
    pushKey(SDL_KEYDOWN, SDLK_LCTRL);
    pushKey(SDL_KEYDOWN, SDLK_e);
    input.pollEvents();
    EXPECT_FALSE(GuiSettings::getInstance().editor);
    EXPECT_FALSE(EnginePlayer::getInstance().isRedrawForced());
    // Only Ctrl is recorded, and the editor setting and redraw flag stay untouched outside tool
    // mode.
    EXPECT_EQ(input.getPressedKeyMap(), (std::map<std::string, bool>{{"ctrl", true}}));
}

// A main window (the fixture's) and an editor window, both registered with the player.
class InputWindowTest : public GlTestFixture {
protected:
    // Creates and opens a 48x32 windowed editor beside the fixture's main window. It registers the
    // editor with the player and turns tool and editor mode on.
    void SetUp() override {
        GlTestFixture::SetUp();
        editor.reset(WindowSdl::newInstance());
        editor->init();
        editor->setDimensions(48, 32);
        editor->setFullscreen(false);
        ASSERT_TRUE(editor->open());
        EnginePlayer::getInstance().setEditorWindow(editor.get());
        // Opening a window queues events of its own. Flushing them leaves each test's polls with
        // only the events it pushed.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        GuiSettings::getInstance().tool = true;
        GuiSettings::getInstance().editor = true;
        input.setUserExit(false);
    }

    void TearDown() override {
        // The player drops its pointer to the editor before the window is destroyed, so it never
        // holds a destroyed window.
        EnginePlayer::getInstance().setEditorWindow(nullptr);
        editor.reset();
        GlTestFixture::TearDown();
    }

    InputSdl &input = InputSdl::getInstance();
    std::unique_ptr<WindowSdl> editor;
};

TEST_F(InputWindowTest, ClosingTheEditorTurnsItOffAndClosingTheMainWindowExits) {
    pushWindowEvent(*editor, SDL_WINDOWEVENT_CLOSE);
    input.pollEvents();
    input.pollEvents();
    // Closing the editor only hides it and turns editor mode off. It does not request exit.
    EXPECT_FALSE(GuiSettings::getInstance().editor);
    EXPECT_TRUE(SDL_GetWindowFlags(editor->getSdlWindow()) & SDL_WINDOW_HIDDEN);
    EXPECT_FALSE(input.isUserExit());

    LoggerSettings::getInstance().logLevel = LOG_LEVEL_INFO;
    CaptureStdout();
    pushWindowEvent(window(), SDL_WINDOWEVENT_CLOSE);
    input.pollEvents();
    input.pollEvents();
    std::string log = GetCapturedStdout();
    EXPECT_TRUE(input.isUserExit());
    // Closing the main window requests exit and logs it at info level.
    EXPECT_NE(log.find("INFO:\nWindow closed. Exitting application."), std::string::npos) << log;
}

TEST_F(InputWindowTest, CtrlETogglesTheEditorWindow) {
    pushKey(SDL_KEYDOWN, SDLK_LCTRL);
    pushKey(SDL_KEYDOWN, SDLK_e);
    pushKey(SDL_KEYUP, SDLK_e);
    input.pollEvents();
    EXPECT_FALSE(GuiSettings::getInstance().editor);
    EXPECT_TRUE(SDL_GetWindowFlags(editor->getSdlWindow()) & SDL_WINDOW_HIDDEN);
    EXPECT_FALSE(editor->hasFocus());
    EXPECT_TRUE(window().hasFocus());
    EXPECT_TRUE(EnginePlayer::getInstance().isRedrawForced());

    // Ctrl is still held from the first press, so E alone toggles the editor back on, shows it and
    // gives it the focus.
    pushKey(SDL_KEYDOWN, SDLK_e);
    input.pollEvents();
    EXPECT_TRUE(GuiSettings::getInstance().editor);
    EXPECT_FALSE(SDL_GetWindowFlags(editor->getSdlWindow()) & SDL_WINDOW_HIDDEN);
    EXPECT_TRUE(editor->hasFocus());
}

TEST_F(InputWindowTest, CtrlFTogglesTheMainWindowsFullscreen) {
    ASSERT_FALSE(window().isFullscreen());
    pushKey(SDL_KEYDOWN, SDLK_LCTRL);
    pushKey(SDL_KEYDOWN, SDLK_f);
    input.pollEvents();
    EXPECT_TRUE(window().isFullscreen());
    // The main window goes to desktop fullscreen, while the editor keeps its windowed state.
    EXPECT_TRUE(SDL_GetWindowFlags(window().getSdlWindow()) & SDL_WINDOW_FULLSCREEN_DESKTOP);
    EXPECT_FALSE(editor->isFullscreen());
    EXPECT_TRUE(EnginePlayer::getInstance().isRedrawForced());
}

TEST_F(InputWindowTest, FocusAndResizeEventsReachTheirOwnWindow) {
    EnginePlayer &player = EnginePlayer::getInstance();
    pushWindowEvent(*editor, SDL_WINDOWEVENT_FOCUS_GAINED);
    input.pollEvents();
    EXPECT_TRUE(editor->hasFocus());
    EXPECT_FALSE(window().hasFocus());
    // Focus on the editor makes it the player's current window.
    EXPECT_EQ(player.getWindow(WINDOW_TYPE_CURRENT), editor.get());

    // Resizing the editor leaves the canvas where it is.
    WindowSettings &settings = WindowSettings::getInstance();
    SDL_SetWindowSize(editor->getSdlWindow(), 300, 100);
    pushWindowEvent(*editor, SDL_WINDOWEVENT_RESIZED);
    input.pollEvents();
    EXPECT_EQ(editor->getWidth(), 300u);
    // The editor's resize leaves the window settings at their earlier width and the canvas at x 0.
    EXPECT_EQ(settings.width, 64u);
    EXPECT_EQ(settings.canvasX, 0u);
    EXPECT_TRUE(player.isRedrawForced());

    SDL_SetWindowSize(window().getSdlWindow(), 96, 64);
    pushWindowEvent(window(), SDL_WINDOWEVENT_SIZE_CHANGED);
    pushWindowEvent(*editor, SDL_WINDOWEVENT_FOCUS_LOST);
    input.pollEvents();
    EXPECT_EQ(settings.width, 96u);
    // Only the main window's resize reaches the window settings, and the canvas moves right to x
    // 16.
    EXPECT_EQ(settings.canvasX, 16u);
    EXPECT_FALSE(editor->hasFocus());
    // Losing the editor's focus returns the current window to the main one.
    EXPECT_EQ(player.getWindow(WINDOW_TYPE_CURRENT), &window());
}

TEST_F(InputWindowTest, EventsReachTheGuiLibraryOnceItsBackEndRuns) {
    // No context yet, then a context without its back end: nothing may be handed over.
    pushLeftClick();
    input.pollEvents();
    ImGuiContext *context = ImGui::CreateContext();
    // A null ini file name keeps Dear ImGui from reading or writing its settings file during the
    // test.
    ImGui::GetIO().IniFilename = nullptr;
    pushLeftClick();
    input.pollEvents();

    // Only after the SDL back end is set up for the editor window do events reach the library's
    // input state.
    ASSERT_TRUE(ImGui_ImplSDL2_InitForOpenGL(editor->getSdlWindow(), editor->getGraphicsContext()));
    SDL_Event wheel;
    SDL_zero(wheel);
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = 2;
    SDL_PushEvent(&wheel);
    SDL_Event text;
    SDL_zero(text);
    text.type = SDL_TEXTINPUT;
    SDL_strlcpy(text.text.text, "x", sizeof(text.text.text));
    SDL_PushEvent(&text);
    input.pollEvents();
    // A wheel step of y 2 must show as positive wheel movement, and the typed text as one queued
    // character.
    EXPECT_GT(ImGui::GetIO().MouseWheel, 0.0f);
    ASSERT_EQ(ImGui::GetIO().InputQueueCharacters.Size, 1);
    EXPECT_EQ(ImGui::GetIO().InputQueueCharacters[0], 'x');

    // The back end is shut down before its context is destroyed.
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext(context);
}

}  // namespace
