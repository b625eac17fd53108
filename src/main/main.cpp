// Program entry: brings the process from nothing to a running player and back, inside
// one exception guard. Steps that belong to subsystems not built yet are marked where
// they join the sequence.
#include "BuildInfo.h"
#include "CommandLine.h"
#include "ExceptionGuard.h"
#include "Logger.h"
#include "Settings.h"
#include "SettingsFile.h"
#include "io/File.h"
#include "profiler/Profiler.h"
#include "time/SystemTime.h"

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

    // Script engine start joins here: ScriptEngine::init, and on failure
    // FATAL "Failed to initialize script engine" with status 1.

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

    // Player start joins here: EnginePlayer::init; on failure status 0 when the user
    // chose Exit in the start menu, else ERROR "Could not initialize player, exiting"
    // and status 1, in both cases without the exit sequence below.

    LOG_DEBUG("Preloading time %" PRIu64 " ms", SystemTime::getMonotonicTimeInMilliseconds() - startTick);

    // The frame loop joins here: EnginePlayer::run.

    setLoggerPrintState("EXIT");
    uint64_t exitTick = SystemTime::getMonotonicTimeInMilliseconds();
    // Player exit joins here: EnginePlayer::exit, WARNING "Could not exit player
    // properly!" when it fails.
    LOG_INFO("Demo exited. Exiting time %" PRIu64 " ms. Exit time: %" PRIu64,
             SystemTime::getMonotonicTimeInMilliseconds() - exitTick, SystemTime::getTimeInMilliseconds());

    if (gui.profiler) {
        endProfiler();
    }
    if (!gui.logFile.empty()) {
        fclose(stdout);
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
