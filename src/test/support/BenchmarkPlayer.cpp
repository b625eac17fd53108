/*
 * One engine player is kept running across benchmarks, keyed by project path plus tool mode. A
 * repeated request returns at once, while a new key exits the current player and starts afresh.
 * Exiting is registered once as a run-end action, so the last player closes before static objects
 * go.
 */
#include "support/BenchmarkPlayer.h"

#include "EnginePlayer.h"
#include "Logger.h"
#include "Settings.h"
#include "io/File.h"
#include "script/ScriptEngineDuktape.h"
#include "support/BenchmarkSession.h"
#include "support/TestSupport.h"
#include "ui/Window.h"

#include <cstdlib>

namespace {

// Key of the running player; empty means none, which makes exitPlayer do nothing.
std::string &playing() {
    static std::string project;
    return project;
}

void exitPlayer() {
    if (playing().empty()) {
        return;
    }
    EnginePlayer &player = EnginePlayer::getInstance();
    // Other windows of the benchmark may have left their context current.
    if (Window *window = player.getWindow(WINDOW_TYPE_MAIN)) {
        window->bindGraphicsContext();
    }
    player.exit();
    playing().clear();
}

}  // namespace

bool playBenchmarkProject(const std::string &projectPath, int width, int height, bool tool) {
    const std::string key = projectPath + (tool ? " (tool)" : "");
    if (playing() == key) {
        return true;
    }
    static bool closesAtTheEnd = false;
    if (!closesAtTheEnd) {
        closesAtTheEnd = true;
        atBenchmarkRunEnd(exitPlayer);
    }
    exitPlayer();
    // The last argument 0 keeps drivers already chosen in the environment.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    resetEngineState();
    showMenu() = false;
    GuiSettings::getInstance().tool = tool;
    LoggerSettings::getInstance().showMessageBox = false;
    LoggerSettings::getInstance().logLevel = LOG_LEVEL_ERROR;
    WindowSettings &window = WindowSettings::getInstance();
    window.fullscreen = false;
    window.verticalSync = false;
    window.setDimensions(width, height);
    setProjectPath(projectPath);
    // A player started again loads its new demo at its first frame, as a new one does.
    EnginePlayer::getInstance().scheduleLoad();
    // On failure playing() stays empty, so the next request tries a full start again.
    if (!ScriptEngineDuktape::getInstance()->init() || !EnginePlayer::getInstance().init()) {
        return false;
    }
    playing() = key;
    // The first frame loads the demo.
    EnginePlayer::getInstance().processFrame();
    return true;
}
