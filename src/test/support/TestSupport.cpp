/*
 * Shared test helpers that act on process-wide state: a fake millisecond clock, the engine's
 * settings and light singletons, the logger hooks, and the working directory. ScratchDirectory
 * switches the working directory and restores it, so relative paths passed to the file helpers,
 * and runEngine's child process, resolve inside it while it lives. runEngine runs the engine
 * binary through the shell under timeout and collects its output through temporary files.
 * countEngineThreads counts the entries of /proc/self/task.
 */
#include "support/TestSupport.h"

#include "support/BuildPaths.h"

#include "Logger.h"
#include "Settings.h"
#include "SettingsFile.h"
#include "graphics/LightManager.h"
#include "time/Timer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>


namespace fakeclock {
namespace {
// One value for the whole process. resetEngineState does not touch it, so a test that depends on
// it calls set first.
uint64_t current = START;
}
uint64_t now() {
    return current;
}
void set(uint64_t milliseconds) {
    current = milliseconds;
}
void advance(uint64_t milliseconds) {
    current += milliseconds;
}
}  // namespace fakeclock

void useAsLoggerClock(Timer &timer) {
    // Both lambdas hold timer by reference, so timer must outlive the hookup until
    // resetEngineState or another call detaches it.
    setLoggerClock([&timer] { return timer.getTimeInMilliseconds(); }, [&timer] { timer.pause(true); });
}

void resetEngineState() {
    DemoSettings::getInstance() = DemoSettings();
    GuiSettings::getInstance() = GuiSettings();
    WindowSettings::getInstance() = WindowSettings();
    AudioSettings::getInstance() = AudioSettings();
    LoggerSettings::getInstance() = LoggerSettings();
    // Turned off after the defaults are restored, so logging an error during tests opens no
    // message box.
    LoggerSettings::getInstance().showMessageBox = false;
    showMenu() = true;
    settingsFileName() = "settings.json";
    setLoggerClock(nullptr, nullptr);
    setLoggerTitleHandler(nullptr);
    setLoggerMessageBoxHandler(nullptr);
    setLoggerPrintState("N/A");
    // Lights are process-wide: a spot light left casting shadows adds shadow passes to
    // every later test's frames.
    LightManager &lights = LightManager::getInstance();
    // Every light slot gets a default Light, and then no slot stays active.
    for (uint32_t index = 0; index < lights.getLightCount(); index++) {
        lights.setLight(index, Light());
    }
    lights.setActiveLightCount(0);
    lights.setLighting(true);
}

namespace {

// Each embedded quote closes the quoting, adds an escaped quote and reopens it: it's becomes
// 'it'\''s'.
std::string shellQuote(const std::string &text) {
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'') {
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}

}  // namespace

ScratchDirectory::ScratchDirectory() {
    char pattern[] = "/tmp/engine-test-XXXXXX";
    // mkdtemp fills in the XXXXXX in place and creates the directory, so pattern then holds its
    // path.
    if (!mkdtemp(pattern)) {
        throw std::runtime_error("mkdtemp failed");
    }
    directory = pattern;
    // getcwd with a null buffer allocates the string, which is freed after copying; "/" is used
    // when it fails.
    char *cwd = getcwd(nullptr, 0);
    previous = cwd ? cwd : "/";
    free(cwd);
    if (chdir(directory.c_str()) != 0) {
        throw std::runtime_error("chdir failed");
    }
}

ScratchDirectory::~ScratchDirectory() {
    // The old directory is restored before the scratch directory is removed, so the process is not
    // left inside a deleted directory.
    if (chdir(previous.c_str()) != 0) {
        perror("chdir");
    }
    std::string command = "rm -rf " + shellQuote(directory);
    if (system(command.c_str()) != 0) {
        fprintf(stderr, "could not remove %s\n", directory.c_str());
    }
}

std::string captureStandardOutput(const std::function<void()> &body) {
    ::testing::internal::CaptureStdout();
    body();
    return ::testing::internal::GetCapturedStdout();
}

void writeTextFile(const std::string &path, const std::string &text) {
    std::ofstream stream(path, std::ios::binary);
    stream << text;
    if (!stream) {
        throw std::runtime_error("could not write " + path);
    }
}

std::string readTextFile(const std::string &path) {
    // A missing file gives an empty string rather than an error.
    std::ifstream stream(path, std::ios::binary);
    std::ostringstream text;
    text << stream.rdbuf();
    return text.str();
}

bool fileExists(const std::string &path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0;
}

ProcessResult runEngine(const std::vector<std::string> &arguments, int timeoutSeconds) {
    char outPattern[] = "/tmp/engine-out-XXXXXX";
    char errPattern[] = "/tmp/engine-err-XXXXXX";
    // mkstemp only reserves unique names; the descriptors are closed, and the shell redirections
    // overwrite the files.
    int outFd = mkstemp(outPattern);
    int errFd = mkstemp(errPattern);
    close(outFd);
    close(errFd);
    std::string command = "timeout -s KILL " + std::to_string(timeoutSeconds) + " " + shellQuote(engineBinary);
    // Nobody answers a start menu here, unless a test asks for one. Put first, the
    // option leaves the meaning of the test's own arguments as it is.
    bool menuGiven = false;
    for (const std::string &argument : arguments) {
        // rfind(..., 0) == 0 is a prefix test, so both "--show-menu" and "--show-menu=true" count
        // as given.
        menuGiven = menuGiven || argument.rfind("--show-menu", 0) == 0;
    }
    if (!menuGiven) {
        command += " --show-menu=false";
    }
    for (const std::string &argument : arguments) {
        command += " " + shellQuote(argument);
    }
    command += " >" + shellQuote(outPattern) + " 2>" + shellQuote(errPattern) + " </dev/null";
    int status = system(command.c_str());
    ProcessResult result;
    // The status is the shell's. It becomes -1 when system fails or the shell did not exit
    // normally.
    result.status = (status != -1 && WIFEXITED(status)) ? WEXITSTATUS(status) : -1;
    result.out = readTextFile(outPattern);
    result.err = readTextFile(errPattern);
    unlink(outPattern);
    unlink(errPattern);
    return result;
}

namespace {

int countThreads() {
    int count = 0;
    // Each entry is one thread of this process; "." and ".." are skipped, and -1 means the
    // directory could not be opened.
    DIR *tasks = opendir("/proc/self/task");
    if (!tasks) {
        return -1;
    }
    while (dirent *entry = readdir(tasks)) {
        if (entry->d_name[0] != '.') {
            count++;
        }
    }
    closedir(tasks);
    return count;
}

}  // namespace

int countEngineThreads() {
    int sanitizerThreads = 0;
#if defined(__SANITIZE_THREAD__)
    // The runtime's thread starts with the first thread the process makes and stays:
    // one is made here first if need be, so that there is always that one to leave out.
    static const bool runtimeThreadStarted = [] {
        pid_t made = 0;
        std::thread([&made] { made = static_cast<pid_t>(syscall(SYS_gettid)); }).join();
        // A joined thread is still listed until the kernel has released it.
        const std::string entry = "/proc/self/task/" + std::to_string(made);
        while (access(entry.c_str(), F_OK) == 0) {
            std::this_thread::yield();
        }
        return true;
    }();
    // The lambda always returns true, so under ThreadSanitizer exactly one thread is subtracted.
    sanitizerThreads = runtimeThreadStarted ? 1 : 0;
#endif
    return countThreads() - sanitizerThreads;
}
