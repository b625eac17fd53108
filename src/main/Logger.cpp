// Logger: format, filtering, repeat suppression and the title, pause and exit
// thresholds. One mutex covers the repeat check and the write of each entry.
#include "Logger.h"

#include "Settings.h"

#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

const char *const LEVEL_NAMES[] = {"TRACE", "DEBUG", "INFO", "WARNING", "ERROR", "FATAL"};
constexpr size_t INITIAL_BUFFER = 1024;
constexpr size_t TITLE_LENGTH = 128;
// Scripts set the stage word, which every later entry repeats: a long one would
// multiply the size of the whole log.
constexpr size_t STAGE_LENGTH = 64;
// Stamp of entries written before the demo clock exists.
const char *const NO_TIME = "00:00:00.000";

struct LoggerState {
    std::mutex mutex;
    std::string stage = "N/A";
    // Both guarded by `mutex`; `hasClock` lets the pause test skip the lock.
    LoggerClockTime clockTime;
    LoggerClockPause clockPause;
    std::atomic<bool> hasClock{false};
    std::string lastMessage;
    uint64_t lastMessageTime = 0;
    LoggerTitleHandler titleHandler = nullptr;
    LoggerMessageBoxHandler messageBoxHandler = nullptr;
    // Effects of entries written off the main thread, applied by loggerDeliverPending.
    std::mutex pendingMutex;
    bool pendingTitleSet = false;
    std::string pendingTitle;
    bool pendingPause = false;
    // A log that cannot be written (a full disk) is said once on standard error.
    bool writeFailureReported = false;
    // Set once the log file is closed at the program's end.
    bool outputClosed = false;
};

LoggerState &state() {
    static LoggerState instance;
    return instance;
}

// Holds of the main thread's titles (LoggerTitleHold); other threads never hold.
thread_local int titleHolds = 0;

// Static initialisation runs on the thread that runs main.
const std::thread::id mainThreadId = std::this_thread::get_id();

// Formats into `buffer` (the caller's stack buffer at first), moving to `heap` and
// growing it until the message fits. Returns false when the entry must be dropped.
bool formatMessage(char *&buffer, size_t &size, std::vector<char> &heap, const char *format, va_list args) {
    for (;;) {
        va_list copy;
        va_copy(copy, args);
        int length = vsnprintf(buffer, size, format, copy);
        va_end(copy);
        if (length < 0) {
            return false;
        }
        if (static_cast<size_t>(length) < size) {
            return true;
        }
        try {
            heap.resize(static_cast<size_t>(length) + 1);
        } catch (...) {
            fputs("Could not allocate memory for logging...", stderr);
            fflush(stderr);
            fflush(stdout);
            _exit(1);
        }
        buffer = heap.data();
        size = heap.size();
    }
}

void applyTitle(const std::string &title) {
    LoggerTitleHandler handler = state().titleHandler;
    if (handler) {
        handler(title);
    }
}

void applyPause() {
    LoggerClockPause pause;
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        pause = state().clockPause;
    }
    if (pause) {
        pause();
    }
}

// The stamp's "HH:mm:ss.SSS": the hour wraps at a day, as a time of day does.
std::string formatStamp(uint64_t milliseconds) {
    char text[32];
    snprintf(text, sizeof(text), "%02u:%02u:%02u.%03u", static_cast<unsigned>(milliseconds / 3600000 % 24),
             static_cast<unsigned>(milliseconds / 60000 % 60), static_cast<unsigned>(milliseconds / 1000 % 60),
             static_cast<unsigned>(milliseconds % 1000));
    return text;
}

// Whether two descriptors write to the same file or terminal.
bool sameOutput(int first, int second) {
    struct stat a;
    struct stat b;
    return fstat(first, &a) == 0 && fstat(second, &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

[[noreturn]] void exitOnFailure(int level, const char *message) {
    // The log may be a file nobody is looking at: what ends the program is said on the
    // console too, as a wrong command line is (unless the log is the console already).
    // It is said before the message box opens, which waits for its button: the terminal
    // tells at once why the program stops, and a box nobody can see (a remote display)
    // keeps nothing from the console.
    if (!sameOutput(STDOUT_FILENO, STDERR_FILENO)) {
        fprintf(stderr, "%s: %s\n", getLogLevelName(level), message);
        fflush(stderr);
    }
    LoggerMessageBoxHandler handler = state().messageBoxHandler;
    if (handler && LoggerSettings::getInstance().showMessageBox) {
        handler(level, "Failure", message);
    }
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        state().stage = "EXIT_FAILURE";
    }
    fflush(stdout);
    fflush(stderr);
    // Static destructors must not run under threads that are still working.
    _exit(1);
}

}  // namespace

const char *getLogLevelName(int level) {
    if (level < LOG_LEVEL_TRACE || level > LOG_LEVEL_FATAL) {
        return LEVEL_NAMES[0];
    }
    return LEVEL_NAMES[level];
}

const char *getBaseName(const char *path) {
    const char *slash = strrchr(path, '/');
    if (slash) {
        return slash + 1;
    }
    const char *backslash = strrchr(path, '\\');
    return backslash ? backslash + 1 : path;
}

bool isMainThread() {
    return std::this_thread::get_id() == mainThreadId;
}

void logger(const char *file, const char *func, int line, int level, const char *format, ...) {
    const LoggerSettings &settings = LoggerSettings::getInstance();
    if (level < settings.logLevel) {
        return;
    }

    char stackBuffer[INITIAL_BUFFER];
    char *buffer = stackBuffer;
    size_t size = sizeof(stackBuffer);
    std::vector<char> heap;
    va_list args;
    va_start(args, format);
    bool formatted = formatMessage(buffer, size, heap, format, args);
    va_end(args);
    if (!formatted) {
        return;
    }
    size_t length = strlen(buffer);
    if (length > 0 && buffer[length - 1] == '\n') {
        buffer[--length] = '\0';
    }
    const char *message = buffer;
    const char *levelName = getLogLevelName(level);

    LoggerState &s = state();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        bool stamped = static_cast<bool>(s.clockTime);
        std::string timeText;
        if (stamped) {
            uint64_t now = s.clockTime();
            timeText = formatStamp(now);
            if (now - s.lastMessageTime < settings.duplicateLogGracePeriod && s.lastMessage == message) {
                return;
            }
            s.lastMessage = message;
            s.lastMessageTime = now;
        }
        uint32_t threadMark = static_cast<uint32_t>(std::hash<std::thread::id>{}(std::this_thread::get_id()));
        if (!s.outputClosed) {
            printf("[%s] %s %x %s:%s():%d %s:\n", stamped ? timeText.c_str() : NO_TIME, s.stage.c_str(), threadMark,
                   getBaseName(file), func, line, levelName);
            printf("%s\n", message);
            if ((fflush(stdout) != 0 || ferror(stdout)) && !s.writeFailureReported) {
                s.writeFailureReported = true;
                fprintf(stderr, "Could not write the log: %s\n", strerror(errno));
            }
        }
    }

    if (level >= settings.exitLogLevel) {
        exitOnFailure(level, message);
    }

    bool setTitle = level >= settings.titleLogLevel && titleHolds == 0;
    bool pause = s.hasClock.load() && level >= settings.pauseLogLevel && GuiSettings::getInstance().tool;
    if (!setTitle && !pause) {
        return;
    }
    std::string title;
    if (setTitle) {
        // An entry says what went wrong on its first line; what follows (a dump, a
        // trace, a tool's report) would push that out of a one-line title.
        title = std::string(levelName) + ": " + std::string(message, strcspn(message, "\n"));
        if (title.size() > TITLE_LENGTH) {
            title.resize(TITLE_LENGTH);
        }
    }
    if (isMainThread()) {
        if (setTitle) {
            applyTitle(title);
        }
        if (pause) {
            applyPause();
        }
        return;
    }
    std::lock_guard<std::mutex> lock(s.pendingMutex);
    if (setTitle) {
        s.pendingTitleSet = true;
        s.pendingTitle = title;
    }
    s.pendingPause = s.pendingPause || pause;
}

LoggerTitleHold::LoggerTitleHold() {
    titleHolds++;
}

LoggerTitleHold::~LoggerTitleHold() {
    titleHolds--;
}

void loggerDeliverPending() {
    LoggerState &s = state();
    bool setTitle = false;
    bool pause = false;
    std::string title;
    {
        std::lock_guard<std::mutex> lock(s.pendingMutex);
        setTitle = s.pendingTitleSet;
        title.swap(s.pendingTitle);
        pause = s.pendingPause;
        s.pendingTitleSet = false;
        s.pendingPause = false;
    }
    if (setTitle) {
        applyTitle(title);
    }
    if (pause) {
        applyPause();
    }
}

void closeLoggerOutput() {
    LoggerState &s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.outputClosed) {
        fclose(stdout);
        s.outputClosed = true;
    }
}

void setLoggerPrintState(const char *stageWord) {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().stage = stageWord ? std::string(stageWord, strnlen(stageWord, STAGE_LENGTH)) : "";
}

std::string getLoggerPrintState() {
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().stage;
}

void setLoggerClock(LoggerClockTime time, LoggerClockPause pause) {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().hasClock.store(static_cast<bool>(time));
    state().clockTime = std::move(time);
    state().clockPause = std::move(pause);
}

bool hasLoggerClock() {
    return state().hasClock.load();
}

void setLoggerTitleHandler(LoggerTitleHandler handler) {
    state().titleHandler = handler;
}

void setLoggerMessageBoxHandler(LoggerMessageBoxHandler handler) {
    state().messageBoxHandler = handler;
}
