// The one logging function of the engine and its stage word, demo-time stamp and
// thresholds. Every thread logs through here; window-title and clock-pause effects of
// an entry are applied on the main thread (see loggerDeliverPending).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

enum LogLevel : int {
    LOG_LEVEL_TRACE = 0,
    LOG_LEVEL_DEBUG = 1,
    LOG_LEVEL_INFO = 2,
    LOG_LEVEL_WARNING = 3,
    LOG_LEVEL_ERROR = 4,
    LOG_LEVEL_FATAL = 5,
};

// Writes one entry. `level` is a LogLevel, or any other number (printed as "TRACE").
void logger(const char *file, const char *func, int line, int level, const char *format, ...)
    __attribute__((format(printf, 5, 6)));

// Closes the log file at the program's end. Entries after it (objects destroyed on the
// way out) are dropped rather than written to a closed stream.
void closeLoggerOutput();

// Keeps the first 64 bytes of the text.
void setLoggerPrintState(const char *stageWord);
std::string getLoggerPrintState();
// The demo clock as the logger sees it, installed by the player while its clock runs:
// `time` gives the demo time in milliseconds for each entry's stamp, `pause` stops the
// clock when an entry asks for it in tool mode. Without a clock entries carry the zero
// stamp and never pause anything.
using LoggerClockTime = std::function<uint64_t()>;
using LoggerClockPause = std::function<void()>;
void setLoggerClock(LoggerClockTime time, LoggerClockPause pause);
bool hasLoggerClock();
const char *getBaseName(const char *path);
const char *getLogLevelName(int level);

// Where an entry's side effects go. Registered by the subsystems that own them (the
// player routes titles to its windows, the window layer provides the message box), so
// the logger depends on nothing above it. The box is asked for only while the setting
// "showMessageBox" is on; the program ends right after it returns.
using LoggerTitleHandler = void (*)(const std::string &title);
using LoggerMessageBoxHandler = void (*)(int level, const char *title, const char *message);
void setLoggerTitleHandler(LoggerTitleHandler handler);
void setLoggerMessageBoxHandler(LoggerMessageBoxHandler handler);

// While one lives, entries written on the main thread leave the window titles as they
// are: what a recovery logs (a roll-back with nothing to go back to) must not replace
// the entry that said what went wrong. Nests.
class LoggerTitleHold {
public:
    LoggerTitleHold();
    ~LoggerTitleHold();
    LoggerTitleHold(const LoggerTitleHold &) = delete;
    LoggerTitleHold &operator=(const LoggerTitleHold &) = delete;
};

// Applies title and pause effects that entries logged on other threads left pending.
// Called by the frame loop on the main thread; effects of main-thread entries are
// applied at once.
void loggerDeliverPending();
bool isMainThread();

#define LOG_AT(level, ...) logger(__FILE__, __func__, __LINE__, (level), __VA_ARGS__)
#define LOG_TRACE(...) LOG_AT(LOG_LEVEL_TRACE, __VA_ARGS__)
#define LOG_DEBUG(...) LOG_AT(LOG_LEVEL_DEBUG, __VA_ARGS__)
#define LOG_INFO(...) LOG_AT(LOG_LEVEL_INFO, __VA_ARGS__)
#define LOG_WARNING(...) LOG_AT(LOG_LEVEL_WARNING, __VA_ARGS__)
#define LOG_ERROR(...) LOG_AT(LOG_LEVEL_ERROR, __VA_ARGS__)
#define LOG_FATAL(...) LOG_AT(LOG_LEVEL_FATAL, __VA_ARGS__)
