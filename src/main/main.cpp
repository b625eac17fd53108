// Program entry: brings the process from nothing to a running player and back, inside
// one exception guard.
#include "BuildInfo.h"
#include "CommandLine.h"
#include "EnginePlayer.h"
#include "ExceptionGuard.h"
#include "Logger.h"
#include "Settings.h"
#include "SettingsFile.h"
#include "io/File.h"
#include "profiler/Profiler.h"
#include "script/ScriptEngineDuktape.h"
#include "time/SystemTime.h"
#include "ui/Input.h"

#include <cinttypes>
#include <csignal>
#include <cstdio>

namespace {

const char *const PROFILER_CAPTURE_FILE = "engine_easy_profiler_dump.prof";
constexpr uint16_t PROFILER_PORT = 28077;

void startProfiler() {
    LOG_TRACE("Enabling profiler");
    profiler::setEnabled(true);
    profiler::registerThread("Main");
    if (GuiSettings::getInstance().profilerListener) {
        profiler::startListen(PROFILER_PORT);
        if (!profiler::isListening()) {
            LOG_WARNING("Could not start listening!");
        }
    }
}

void endProfiler() {
    if (GuiSettings::getInstance().profilerListener) {
        profiler::stopListen();
        if (profiler::isListening()) {
            LOG_WARNING("Could not stop listening!");
        }
    } else {
        profiler::dumpBlocksToFile(PROFILER_CAPTURE_FILE);
    }
}

int run(int argc, char *argv[]) {
    setLoggerPrintState("START");
    // Printed times are wall-clock; durations are measured on the monotonic clock, so
    // a stepped system clock cannot make them negative.
    uint64_t startTime = SystemTime::getTimeInMilliseconds();
    uint64_t startTick = SystemTime::getMonotonicTimeInMilliseconds();

    if (!ScriptEngineDuktape::getInstance()->init()) {
        LOG_FATAL("Failed to initialize script engine");
        return 1;
    }

    // Looked up under the default project path, then in the working directory: the
    // command line that may change the project path has not been read yet.
    File settingsFile("settings.json");
    if (settingsFile.isFile() && !loadSettings(settingsFile.getFilePath())) {
        printf("Could not load settings %s\n", settingsFile.getFilePath().c_str());
        fflush(stdout);
        return 1;
    }

    parseCommandLine(argc, argv);

    LOG_INFO("Program '%s' starting. Demo version %s (commit %s). Start time: %" PRIu64, argc > 0 ? argv[0] : "",
             ENGINE_VERSION, ENGINE_COMMIT, startTime);

    const GuiSettings &gui = GuiSettings::getInstance();
    if (gui.profiler) {
        startProfiler();
    }

    // A failed start skips the exit sequence, the profiler's end and the closing of
    // the log file: what started has not reached a state worth shutting down in order.
    EnginePlayer &player = EnginePlayer::getInstance();
    if (!player.init()) {
        if (player.getInput()->isUserExit()) {
            return 0;
        }
        LOG_ERROR("Could not initialize player, exiting");
        return 1;
    }

    LOG_DEBUG("Preloading time %" PRIu64 " ms", SystemTime::getMonotonicTimeInMilliseconds() - startTick);

    player.run();

    setLoggerPrintState("EXIT");
    uint64_t exitTick = SystemTime::getMonotonicTimeInMilliseconds();
    if (!player.exit()) {
        LOG_WARNING("Could not exit player properly!");
    }
    LOG_INFO("Demo exited. Exiting time %" PRIu64 " ms. Exit time: %" PRIu64,
             SystemTime::getMonotonicTimeInMilliseconds() - exitTick, SystemTime::getTimeInMilliseconds());

    if (gui.profiler) {
        endProfiler();
    }
    if (!gui.logFile.empty()) {
        closeLoggerOutput();
    }
    return 0;
}

}  // namespace

int main(int argc, char *argv[]) {
    // A vanished peer (socket, encoder pipe) must give its own warning, not end the
    // process.
    signal(SIGPIPE, SIG_IGN);
    return runWithExceptionGuard([&] { return run(argc, argv); });
}
