// The start menu as the player runs it at start-up, on real SDL windows and GL, with a
// project's own "_embedded/Menu.js" in place of the compiled-in one: the menu script
// ends the loop through the global functions, and SDL events pushed into the queue
// stand for the viewer's keys and the window manager.
#include "support/PlayerTestSupport.h"

#include "ui/Input.h"
#include "ui/menu/Menu.h"

#include <SDL.h>

#include <sys/stat.h>

#include <functional>
#include <string>

namespace {

bool contains(const std::string &text, const std::string &part) {
    return text.find(part) != std::string::npos;
}

// A menu script that counts its frames in `menuFrames`; `render` is the body of its
// render method.
std::string menuScript(const std::string &render) {
    return "var menuFrames = 0;\n"
           "function Menu() { this.width = menuGetWidth(); this.height = menuGetHeight(); }\n"
           "Menu.prototype.render = function() {\n"
           "    menuFrames++;\n" +
           render + "\n};\n";
}

const char *const START = "menuSetQuit(false); inputSetUserExit(true);";
const char *const EXIT = "inputSetUserExit(true);";

// Sees the windows SDL shows: the first one shown is the menu's. `onShown` may push
// events for it.
struct WindowWatch {
    std::function<void(SDL_Window *)> onShown;
    uint32_t firstShownId = 0;
    int width = 0;
    int height = 0;
    std::string title;

    static int watch(void *data, SDL_Event *event) {
        auto *self = static_cast<WindowWatch *>(data);
        if (event->type == SDL_WINDOWEVENT && event->window.event == SDL_WINDOWEVENT_SHOWN &&
            self->firstShownId == 0) {
            self->firstShownId = event->window.windowID;
            SDL_Window *window = SDL_GetWindowFromID(event->window.windowID);
            SDL_GetWindowSize(window, &self->width, &self->height);
            self->title = SDL_GetWindowTitle(window);
            if (self->onShown) {
                self->onShown(window);
            }
        }
        return 1;
    }
};

void pushEvent(SDL_Event event) {
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

class MenuImGuiTest : public PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        showMenu() = true;
        LoggerSettings::getInstance().logLevel = LOG_LEVEL_TRACE;
        watch = WindowWatch();
        attempted = false;
        // The input outlives each start-up; the previous test may have left it set.
        player().getInput()->setUserExit(false);
        // The menu keeps its own size whatever the main window's settings say.
        WindowSettings::getInstance().setDimensions(1024, 768);
    }

    void TearDown() override {
        if (watching) {
            SDL_DelEventWatch(WindowWatch::watch, &watch);
            watching = false;
        }
        // A start-up that ended in the menu has still started subsystems to release.
        started = attempted;
        PlayerTest::TearDown();
    }

    // Runs the player's start-up with the menu script `script`; the log it wrote.
    std::string startWithMenu(const std::string &script) {
        writeTinyProject(scratch->path());
        mkdir((scratch->path() + "/_embedded").c_str(), 0755);
        writeTextFile(scratch->path() + "/_embedded/Menu.js", script);
        setProjectPath(scratch->path());
        EXPECT_TRUE(ScriptEngineDuktape::getInstance()->init());
        attempted = true;
        return captureStandardOutput([this] {
            // The watch goes in once the windowing layer runs, which the player starts.
            SDL_InitSubSystem(SDL_INIT_VIDEO);
            SDL_AddEventWatch(WindowWatch::watch, &watch);
            watching = true;
            initResult = player().init();
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
        });
    }

    static std::string menuFrames() { return scriptValue("menuFrames"); }

    WindowWatch watch;
    bool watching = false;
    bool attempted = false;
    bool initResult = false;
};

TEST_F(MenuImGuiTest, StartOpensTheMainWindow) {
    std::string log = startWithMenu(menuScript(START));
    ASSERT_TRUE(initResult) << log;
    // The project's script was the one that ran, once.
    EXPECT_EQ(menuFrames(), "1");
    EXPECT_FALSE(player().getInput()->isUserExit());
    Window *main = player().getWindow(WINDOW_TYPE_MAIN);
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->getWidth(), 1024u);
    EXPECT_NE(static_cast<WindowSdl *>(main)->getWindowId(), watch.firstShownId);

    // The menu stays the player's window of its type, at its own size.
    Window *menuWindow = player().getWindow(WINDOW_TYPE_MENU);
    ASSERT_NE(menuWindow, nullptr);
    EXPECT_EQ(menuWindow->getWidth(), 800u);
    EXPECT_EQ(menuWindow->getHeight(), 400u);
    EXPECT_EQ(watch.width, 800);
    EXPECT_EQ(watch.height, 400);
    EXPECT_EQ(watch.title, "Tiny");
    EXPECT_EQ(scriptValue("menu.width + 'x' + menu.height"), "800x400");
    EXPECT_EQ(scriptValue("menuGetWidth() + 'x' + menuGetHeight()"), "800x400");
    EXPECT_TRUE(contains(log, "Open menu")) << log;
}

// Exit from the script, Escape and a closed window all end start-up quietly in the
// menu: no main window, the user-exit flag set for the program entry.
TEST_F(MenuImGuiTest, ExitEscapeAndClosingEndInTheMenu) {
    const struct {
        const char *name;
        const char *render;
        std::function<void(SDL_Window *)> onShown;
        const char *entry;
    } cases[] = {
        {"exit", EXIT, nullptr, "User requested exit in the menu"},
        {"escape", "",
         [](SDL_Window *) {
             SDL_Event event;
             SDL_zero(event);
             event.type = SDL_KEYDOWN;
             event.key.state = SDL_PRESSED;
             event.key.keysym.sym = SDLK_ESCAPE;
             event.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
             pushEvent(event);
         },
         "User requested exit"},
        {"close", "",
         [](SDL_Window *window) {
             SDL_Event event;
             SDL_zero(event);
             event.type = SDL_WINDOWEVENT;
             event.window.event = SDL_WINDOWEVENT_CLOSE;
             event.window.windowID = SDL_GetWindowID(window);
             pushEvent(event);
         },
         "Window closed. Exitting application."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        watch.onShown = c.onShown;
        std::string log = startWithMenu(menuScript(c.render));
        EXPECT_FALSE(initResult);
        EXPECT_TRUE(player().getInput()->isUserExit());
        EXPECT_EQ(player().getWindow(WINDOW_TYPE_MAIN), nullptr);
        EXPECT_TRUE(contains(log, c.entry)) << log;
        EXPECT_TRUE(contains(log, "User requested exit in the menu")) << log;
        EXPECT_TRUE(contains(log, "Exit menu")) << log;
        EXPECT_FALSE(contains(log, "Screen dimensions")) << log;
    }
}

// The script throws before it ends its GUI frame; the next frame still starts and the
// menu goes on to Start.
TEST_F(MenuImGuiTest, ThrowingRenderDoesNotBreakTheNextFrame) {
    std::string log =
        startWithMenu(menuScript(std::string("if (menuFrames == 1) { throw new Error('menu draw failed'); }") + START));
    ASSERT_TRUE(initResult) << log;
    EXPECT_EQ(menuFrames(), "2");
    EXPECT_TRUE(contains(log, "menu draw failed")) << log;
    EXPECT_NE(player().getWindow(WINDOW_TYPE_MAIN), nullptr);
}

// A menu script without the class has nothing to show: the demo starts.
TEST_F(MenuImGuiTest, MissingMenuClassStartsTheDemo) {
    std::string log = startWithMenu("var notAMenu = 1;");
    ASSERT_TRUE(initResult) << log;
    EXPECT_TRUE(contains(log, "Could not create the start menu, starting without it")) << log;
    EXPECT_NE(player().getWindow(WINDOW_TYPE_MAIN), nullptr);
}

TEST_F(MenuImGuiTest, WithoutTheMenuThereIsNoMenuWindow) {
    showMenu() = false;
    std::string log = startWithMenu(menuScript(EXIT));
    ASSERT_TRUE(initResult) << log;
    EXPECT_EQ(player().getWindow(WINDOW_TYPE_MENU), nullptr);
    EXPECT_EQ(player().getMenu(), nullptr);
    EXPECT_EQ(scriptValue("menuFrames"), "0");
    EXPECT_EQ(scriptValue("menuGetWidth()"), "0");
    // The first window shown is the main one.
    EXPECT_EQ(static_cast<WindowSdl *>(player().getWindow(WINDOW_TYPE_MAIN))->getWindowId(), watch.firstShownId);
}

class MenuProgramTest : public ::testing::Test {
protected:
    ScratchDirectory scratch;
};

TEST_F(MenuProgramTest, ExitInTheMenuEndsWithSuccess) {
    writeTinyProject(".");
    mkdir("_embedded", 0755);
    writeTextFile("_embedded/Menu.js", menuScript(EXIT));
    ProcessResult result = runEngine({"--show-menu=true", "--project-path=.", "--log-file=", "--log-level=1",
                                      "--fullscreen=false", "--resolution=64x36"});
    EXPECT_EQ(result.status, 0) << result.out;
    EXPECT_TRUE(contains(result.out, "User requested exit in the menu")) << result.out;
    EXPECT_FALSE(contains(result.out, "Could not initialize player")) << result.out;
    EXPECT_FALSE(contains(result.out, "Screen dimensions")) << result.out;
    EXPECT_FALSE(contains(result.out, "Demo exited")) << result.out;
}

}  // namespace
