// Windows on real SDL and Mesa: the shared GL context and its reference count, titles,
// fullscreen, swapping, resizes feeding the canvas, vertical sync and the message box.
#include "support/GlTestFixture.h"
#include "support/PrivateXServer.h"

#include "EnginePlayer.h"
#include "Logger.h"
#include "Settings.h"
#include "ui/GuiSdl.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

// Opens an extra window beside the fixture's. The opening step uses EXPECT rather than ASSERT
// because gtest's ASSERT macros only work in functions returning void, so a window that failed to
// open is still returned.
std::unique_ptr<WindowSdl> openSecondWindow(uint32_t width, uint32_t height) {
    std::unique_ptr<WindowSdl> window(WindowSdl::newInstance());
    window->init();
    window->setDimensions(width, height);
    window->setFullscreen(false);
    EXPECT_TRUE(window->open());
    return window;
}

using WindowSdlTest = GlTestFixture;

// The fixture's window holds the one context (count 1). A second window shares the same pointer
// and sees the first window's texture name. The main window's close and exit together drop the
// count by one only. The last release clears the context, and the next open makes a fresh one.
TEST_F(WindowSdlTest, WindowsShareOneContextThatTheLastCloseReleases) {
    ASSERT_EQ(WindowSdl::getContextReferenceCount(), 1);
    void *context = window().getGraphicsContext();
    ASSERT_NE(context, nullptr);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);

    std::unique_ptr<WindowSdl> editor = openSecondWindow(32, 32);
    EXPECT_EQ(WindowSdl::getContextReferenceCount(), 2);
    EXPECT_EQ(editor->getGraphicsContext(), context);
    // Binding the editor's context before glIsTexture shows that the name made under the main
    // window's binding is visible through the shared context.
    ASSERT_TRUE(editor->bindGraphicsContext());
    EXPECT_TRUE(glIsTexture(texture));

    // The exit sequence calls both close and exit: the context is released once.
    EXPECT_TRUE(window().close());
    // A second release here would take the count to 0 and leave the editor without the context the
    // next checks bind.
    EXPECT_TRUE(window().exit());
    EXPECT_EQ(WindowSdl::getContextReferenceCount(), 1);
    EXPECT_EQ(editor->getGraphicsContext(), context);
    ASSERT_TRUE(editor->bindGraphicsContext());
    EXPECT_TRUE(glIsTexture(texture));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    EXPECT_TRUE(editor->close());
    // After the editor's close and exit the count is 0, and the editor reports a null context.
    EXPECT_TRUE(editor->exit());
    EXPECT_EQ(WindowSdl::getContextReferenceCount(), 0);
    EXPECT_EQ(editor->getGraphicsContext(), nullptr);

    // A window opened afterwards starts a new context.
    std::unique_ptr<WindowSdl> next = openSecondWindow(16, 16);
    EXPECT_EQ(WindowSdl::getContextReferenceCount(), 1);
    EXPECT_NE(next->getGraphicsContext(), nullptr);
    // Only close is called here, and the count still reaches 0, so close alone gives the reference
    // back.
    next->close();
    EXPECT_EQ(WindowSdl::getContextReferenceCount(), 0);
}

// swapBuffers must leave the draw framebuffer binding alone, not rebind the default framebuffer,
// or rendering into an offscreen target would break after every swap.
TEST_F(WindowSdlTest, SwapKeepsAnOffscreenFramebufferBound) {
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
    window().swapBuffers();
    GLint bound = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(bound, static_cast<GLint>(framebuffer));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// setTitle compares the new pair with the texts it stored last, not with what SDL currently shows.
// It returns true and writes only when they differ.
TEST_F(WindowSdlTest, TitleChangesReachTheScreenOnlyWhenTheTextsDiffer) {
    SDL_Window *sdl = window().getSdlWindow();
    // Title and suffix are joined as they stand: "Demo" + " - 00:01" gives "Demo - 00:01".
    EXPECT_TRUE(window().setTitle("Demo", " - 00:01"));
    EXPECT_STREQ(SDL_GetWindowTitle(sdl), "Demo - 00:01");

    SDL_SetWindowTitle(sdl, "set elsewhere");
    // The pair equals the stored one, so nothing is written, even though SDL's title was changed
    // behind the window's back.
    EXPECT_FALSE(window().setTitle("Demo", " - 00:01"));
    EXPECT_STREQ(SDL_GetWindowTitle(sdl), "set elsewhere");

    EXPECT_TRUE(window().setTitle("Demo", " - 00:02"));
    EXPECT_STREQ(SDL_GetWindowTitle(sdl), "Demo - 00:02");
    // The two parts stay readable separately after the joined text went to SDL.
    EXPECT_EQ(window().getTitle(), "Demo");
    EXPECT_EQ(window().getTitleSuffix(), " - 00:02");
}

// The fixture's main window is 64x64. An editor window registered with the player resizes itself
// only, while the singleton settings follow the main window alone.
TEST_F(WindowSdlTest, OnlyTheMainWindowsSizeFeedsTheWindowSettings) {
    WindowSettings &settings = WindowSettings::getInstance();
    ASSERT_EQ(settings.width, 64u);
    std::unique_ptr<WindowSdl> editor = openSecondWindow(40, 30);
    EnginePlayer::getInstance().setEditorWindow(editor.get());

    SDL_SetWindowSize(editor->getSdlWindow(), 200, 100);
    // resize reads the new size from the SDL window, so SDL_SetWindowSize must come first.
    editor->resize();
    EXPECT_EQ(editor->getWidth(), 200u);
    EXPECT_EQ(editor->getHeight(), 100u);
    EXPECT_EQ(settings.width, 64u);
    EXPECT_EQ(settings.height, 64u);
    EXPECT_EQ(settings.canvasWidth, 64u);

    // Info level is needed for the resize message to reach the captured output.
    LoggerSettings::getInstance().logLevel = LOG_LEVEL_INFO;
    SDL_SetWindowSize(window().getSdlWindow(), 128, 64);
    CaptureStdout();
    window().resize();
    // The second resize sees an unchanged size, so it logs nothing; the last check finds no second
    // message.
    window().resize();
    std::string log = GetCapturedStdout();
    EXPECT_EQ(settings.width, 128u);
    EXPECT_EQ(settings.height, 64u);
    // These values match a 64-wide canvas centred in the 128-wide window: (128 - 64) / 2 = 32.
    EXPECT_EQ(settings.canvasX, 32u);
    EXPECT_EQ(settings.canvasWidth, 64u);
    EXPECT_NE(log.find("Window resized to 128x64!"), std::string::npos) << log;
    EXPECT_EQ(log.find("Window resized", log.find("Window resized") + 1), std::string::npos) << log;

    // The editor is destroyed when the test ends, so the player must not keep pointing at it.
    EnginePlayer::getInstance().setEditorWindow(nullptr);
}

// Without an SDL window, fullscreen and focus are only stored and reported back. Binding and
// showing each log an error, and close still succeeds without touching the context count.
TEST(WindowSdlUnopenedTest, FullscreenAndFocusAreStoredWithoutAWindow) {
    // No message box is tried for the errors logged below.
    LoggerSettings::getInstance().showMessageBox = false;
    std::unique_ptr<WindowSdl> window(WindowSdl::newInstance());
    EXPECT_FALSE(window->isFullscreen());
    EXPECT_TRUE(window->setFullscreen(true));
    EXPECT_TRUE(window->isFullscreen());
    EXPECT_TRUE(window->setFocus(true));
    EXPECT_TRUE(window->hasFocus());
    EXPECT_EQ(window->getSdlWindow(), nullptr);
    EXPECT_EQ(window->getGraphicsContext(), nullptr);

    CaptureStdout();
    EXPECT_FALSE(window->bindGraphicsContext());
    window->show(true);
    std::string log = GetCapturedStdout();
    size_t first = log.find("ERROR:\nWindow not created");
    ASSERT_NE(first, std::string::npos) << log;
    // Searching again from just past the first hit demands a second error: one from
    // bindGraphicsContext, one from show.
    EXPECT_NE(log.find("ERROR:\nWindow not created", first + 1), std::string::npos) << log;
    // The failed show leaves the stored focus as it was.
    EXPECT_TRUE(window->hasFocus());
    EXPECT_TRUE(window->close());
    EXPECT_EQ(WindowSdl::getContextReferenceCount(), 0);
}

// One case per verticalSync setting. `name` names the instantiated test, and `fallbackLogged` says
// whether the adaptive-sync fallback message is expected.
struct VerticalSyncCase {
    const char *name;
    bool verticalSync;
    bool fallbackLogged;
};

// Lets gtest print a case by its name instead of its raw bytes.
void PrintTo(const VerticalSyncCase &c, std::ostream *out) {
    *out << c.name;
}

class VerticalSyncTest : public testing::TestWithParam<VerticalSyncCase> {};

// Mesa's offscreen surfaces refuse adaptive sync and accept the plain one.
TEST_P(VerticalSyncTest, AdaptiveSyncFallsBackToPlainSync) {
    // Set before the window opens, since opening is where vertical sync is applied.
    WindowSettings::getInstance().verticalSync = GetParam().verticalSync;
    // Debug level lets the fallback message through.
    LoggerSettings::getInstance().logLevel = LOG_LEVEL_DEBUG;
    CaptureStdout();
    {
        // The scope closes the window before the captured output is read.
        GlTestWindow gl;
        EXPECT_TRUE(gl.isOpen());
    }
    std::string log = GetCapturedStdout();
    bool fallback = log.find("Could not enable VSYNC with late swap tearing, attempting to fallback to normal "
                             "VSYNC. error: ") != std::string::npos;
    EXPECT_EQ(fallback, GetParam().fallbackLogged) << log;
    // The plain sync has to succeed in both cases, so its failure message never appears.
    EXPECT_EQ(log.find("Could not 'enable' VSYNC"), std::string::npos) << log;
}

// The lambda names the runs after the case, giving the suffixes On and Off.
INSTANTIATE_TEST_SUITE_P(Settings, VerticalSyncTest,
                         testing::Values(VerticalSyncCase{"On", true, true}, VerticalSyncCase{"Off", false, false}),
                         [](const testing::TestParamInfo<VerticalSyncCase> &info) { return info.param.name; });

// Without any display to show it on, the box reports that it could not be shown.
TEST(MessageBoxTest, ShownOnlyWhenTheSettingIsOnAndFailuresWarn) {
    // With neither variable set, SDL has no display for the box.
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    CaptureStdout();
    LoggerSettings::getInstance().showMessageBox = false;
    WindowSdl::showMessageBox(LOG_LEVEL_FATAL, "Failure", "off");
    std::string quiet = GetCapturedStdout();
    // With the setting off no box is tried, so no failure is reported.
    EXPECT_EQ(quiet.find("Could not show message box"), std::string::npos) << quiet;

    CaptureStdout();
    LoggerSettings::getInstance().showMessageBox = true;
    WindowSdl::showMessageBox(LOG_LEVEL_FATAL, "Failure", "on");
    std::string log = GetCapturedStdout();
    // The failure to show the box is a warning, not an error.
    EXPECT_NE(log.find("WARNING:\nCould not show message box, error: "), std::string::npos) << log;
}

TEST(MessageBoxTest, TheWindowLayerGivesTheLoggerItsMessageBox) {
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    // The last argument 0 keeps any video driver already chosen in the environment.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    // Capture starts before fork, so the child's writes to the inherited standard output land in
    // it.
    CaptureStdout();
    pid_t child = fork();
    if (child == 0) {
        LoggerSettings::getInstance().showMessageBox = true;
        GuiSdl::getInstance().init();
        // A fatal entry ends the process with status 1. The _exit(0) after it would give 0, so the
        // status check shows the fatal entry ended the child itself.
        LOG_FATAL("fatal for the box");
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    std::string log = GetCapturedStdout();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    EXPECT_NE(log.find("fatal for the box"), std::string::npos) << log;
    EXPECT_NE(log.find("Could not show message box"), std::string::npos) << log;
}

// On a display the box of a failure waits for its button, under Xvfb for ever: the
// terminal hears why the program ends before the box opens, not after it closes.
TEST(MessageBoxXTest, AFailureIsOnStandardErrorWhileItsBoxIsOpen) {
    // The display string is empty when Xvfb could not start.
    PrivateXServer server(320, 240);
    ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
    // The child's standard error goes into this pipe, so the parent can read it while the box is
    // still open.
    int errors[2];
    ASSERT_EQ(pipe(errors), 0);
    pid_t child = fork();
    if (child == 0) {
        // Each side closes the end it does not use.
        close(errors[0]);
        setenv("DISPLAY", server.display().c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        // The log goes elsewhere, as to the log file.
        if (!freopen("/dev/null", "w", stdout)) {
            // Status 2 marks a child that could not redirect its standard output.
            _exit(2);
        }
        dup2(errors[1], STDERR_FILENO);
        LoggerSettings::getInstance().showMessageBox = true;
        GuiSdl::getInstance().init();
        LOG_FATAL("fatal for the box");
        _exit(0);
    }
    close(errors[1]);
    // fork returns -1 on failure. The write end is closed first, so a failed assertion does not
    // leave it open.
    ASSERT_GT(child, 0);

    bool boxOpen = false;
    bool exited = false;
    // Bounded only so that a box that never comes fails instead of hanging.
    for (int attempt = 0; attempt < 600 && !boxOpen && !exited; attempt++) {
        // "Failure" is the title the box's window is looked up by. WNOHANG lets the loop also
        // notice a child that ended without a box.
        boxOpen = server.hasWindowNamed("Failure");
        exited = waitpid(child, nullptr, WNOHANG) == child;
        if (!boxOpen && !exited) {
            usleep(100000);
        }
    }
    std::string errorText;
    if (boxOpen) {
        // Non-blocking, because the child is still alive with the write end open. A blocking read
        // would wait for ever once the pipe is drained, whereas now read returns -1 and the loop
        // stops.
        fcntl(errors[0], F_SETFL, O_NONBLOCK);
        char buffer[256];
        ssize_t count;
        while ((count = read(errors[0], buffer, sizeof(buffer))) > 0) {
            errorText.append(buffer, static_cast<size_t>(count));
        }
    }
    // The box ignores SIGTERM.
    if (!exited) {
        // Only SIGKILL ends the child while its box is open, and waitpid reaps it.
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
    close(errors[0]);
    // Checked only after the child is gone, so a failure never leaves it running.
    ASSERT_TRUE(boxOpen) << "the box did not open";
    // (The X library may say something of its own there too.)
    EXPECT_NE(errorText.find("FATAL: fatal for the box\n"), std::string::npos) << errorText;
}

// A real X server (Xvfb) is needed for a desktop-sized fullscreen window.
TEST(WindowSdlXTest, FullscreenOpenTakesTheDesktopSizeAndHidesTheCursor) {
    // Without DISPLAY there is no X server to open on, so the test is skipped.
    if (!getenv("DISPLAY")) {
        GTEST_SKIP() << "no X display";
    }
    setenv("SDL_VIDEODRIVER", "x11", 1);
    LoggerSettings::getInstance().showMessageBox = false;
    ASSERT_TRUE(GuiSdl::getInstance().init());
    SDL_DisplayMode desktop;
    ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &desktop), 0);

    std::unique_ptr<WindowSdl> window(WindowSdl::newInstance());
    // Registered as the main window, so its size feeds the window settings.
    EnginePlayer::getInstance().setMainWindow(window.get());
    window->init();
    // The requested 320x180 is ignored in fullscreen: the settings take the desktop mode's size.
    window->setDimensions(320, 180);
    window->setFullscreen(true);
    ASSERT_TRUE(window->open());
    EXPECT_TRUE(SDL_GetWindowFlags(window->getSdlWindow()) & SDL_WINDOW_FULLSCREEN_DESKTOP);
    EXPECT_EQ(WindowSettings::getInstance().width, static_cast<uint32_t>(desktop.w));
    EXPECT_EQ(WindowSettings::getInstance().height, static_cast<uint32_t>(desktop.h));
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);

    EXPECT_TRUE(window->setFullscreen(false));
    // SDL_WINDOW_FULLSCREEN_DESKTOP includes the SDL_WINDOW_FULLSCREEN bit, so this checks that
    // both fullscreen modes are gone.
    EXPECT_FALSE(SDL_GetWindowFlags(window->getSdlWindow()) & SDL_WINDOW_FULLSCREEN);

    GuiSettings::getInstance().editor = true;
    window->showCursor(false);
    // With the editor setting on, a request to hide the cursor leaves it shown.
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);

    // The window is closed and unregistered before GuiSdl exits.
    window->close();
    EnginePlayer::getInstance().setMainWindow(nullptr);
    GuiSdl::getInstance().exit();
}

}  // namespace
