// The real player started in the test process on a tiny project in a scratch
// directory: a small offscreen window, the script engine and every subsystem that
// init starts. Tests drive single frames with processFrame and read pixels back.
#pragma once

#include "EnginePlayer.h"
#include "Logger.h"
#include "Settings.h"
#include "graphics/FboOpenGl.h"
#include "io/File.h"
#include "script/ScriptEngineDuktape.h"
#include "support/GlTestFixture.h"
#include "support/SceneFrame.h"
#include "support/TestSupport.h"
#include "support/TinyProject.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class PlayerTest : public ::testing::Test {
protected:
    // Tests change the project before calling startPlayer.
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        resetEngineState();
        scratch = std::make_unique<ScratchDirectory>();
        WindowSettings &window = WindowSettings::getInstance();
        window.fullscreen = false;
        window.verticalSync = false;
        window.setDimensions(64, 36);
        showMenu() = false;
        // The player and its clock are the process's, and a test that ran before in this
        // process left them as it ended: its demo loaded (the player loads on its own only
        // at its first start), the clock perhaps paused, and following the song it closed.
        // Each test starts as in a process of its own.
        player().scheduleLoad();
        player().getTimer().synchronizeToAudio(nullptr);
        player().getTimer().pause(false);
    }

    void TearDown() override {
        if (started) {
            player().exit();
        }
        scratch.reset();
    }

    void startPlayer(const TinyProject &project = TinyProject()) {
        writeTinyProject(scratch->path(), project);
        startProject();
    }

    // The project a test has already written into the scratch directory.
    void startProject() {
        setProjectPath(scratch->path());
        ASSERT_TRUE(ScriptEngineDuktape::getInstance()->init());
        ASSERT_TRUE(player().init());
        started = true;
    }

    // The same, with the first frame drawn and the clock stopped after it: from then on
    // a frame shows the demo time the test sets (drawAt), however long drawing takes.
    void startPaused() {
        startProject();
        if (started) {
            player().processFrame();
            player().getTimer().pause(true);
        }
    }

    // Draws the frame of one demo time while the clock stands still.
    static void drawAt(double seconds) {
        player().getTimer().setTime(seconds);
        player().forceRedraw();
        player().processFrame();
    }

    // The same frame, read back.
    static SceneFrame frameAt(double seconds) {
        drawAt(seconds);
        return readSceneFrame();
    }

    static EnginePlayer &player() { return EnginePlayer::getInstance(); }

    // The frame loop, until the demo ends by itself or, after `limitMs`, a quit event (as
    // a closed window sends) ends it: true when it ended by itself.
    static bool runDemo(uint64_t limitMs) {
        std::mutex mutex;
        std::condition_variable ended;
        bool done = false;
        std::thread watchdog([&] {
            std::unique_lock<std::mutex> lock(mutex);
            if (!ended.wait_for(lock, std::chrono::milliseconds(limitMs), [&] { return done; })) {
                SDL_Event quit;
                SDL_zero(quit);
                quit.type = SDL_QUIT;
                SDL_PushEvent(&quit);
            }
        });
        player().run();
        {
            std::lock_guard<std::mutex> lock(mutex);
            done = true;
        }
        ended.notify_one();
        watchdog.join();
        SDL_FlushEvent(SDL_QUIT);
        const bool quit = player().getInput()->isUserExit();
        player().getInput()->setUserExit(false);
        return !quit;
    }

    // A pixel of the main output framebuffer, (0, 0) being its lower-left corner.
    static Rgba outputPixel(int x, int y) {
        Fbo *fbo = MemoryManager<Fbo>::getInstance().getResource("mainOutputFbo", false);
        if (!fbo) {
            ADD_FAILURE() << "no mainOutputFbo";
            return Rgba();
        }
        glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<FboOpenGl *>(fbo)->getFramebufferId());
        Rgba pixel = GlTestWindow::readPixel(x, y);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        return pixel;
    }

    // Evaluates `expression` in the script heap; its value as text.
    static std::string scriptValue(const std::string &expression) {
        duk_context *ctx = static_cast<ScriptEngineDuktape *>(ScriptEngineDuktape::getInstance())->getContext();
        std::string result;
        if (duk_peval_string(ctx, expression.c_str()) != 0) {
            result = std::string("<error: ") + duk_safe_to_string(ctx, -1) + ">";
        } else {
            result = duk_safe_to_string(ctx, -1);
        }
        duk_pop(ctx);
        return result;
    }

    std::unique_ptr<ScratchDirectory> scratch;
    bool started = false;
};

// A window large enough to measure a 3D scene on in pixels, and no message box for a
// warning to wait on.
class PlayerSceneTest : public PlayerTest {
protected:
    static constexpr int WIDTH = 320;
    static constexpr int HEIGHT = 180;

    void SetUp() override {
        PlayerTest::SetUp();
        WindowSettings::getInstance().setDimensions(WIDTH, HEIGHT);
        LoggerSettings::getInstance().showMessageBox = false;
    }
};

// A key pressed, as the window's event queue gets it; the player reads it at its next
// frame.
inline void pushKeyDown(SDL_Keycode key) {
    SDL_Event event;
    SDL_zero(event);
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.keysym.sym = key;
    event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

// Ctrl held and `key` pressed: a tool-mode shortcut.
inline void pushShortcut(SDL_Keycode key) {
    pushKeyDown(SDLK_LCTRL);
    pushKeyDown(key);
}
