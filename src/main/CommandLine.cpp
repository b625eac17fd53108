// Option table, the redirect of standard output and the order in which options are
// applied. Messages go to standard output, which is the log file once redirected.
#include "CommandLine.h"

#include "BuildInfo.h"
#include "Settings.h"
#include "SettingsFile.h"
#include "io/File.h"
#include "util/OptionParser.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <unistd.h>

namespace {

enum OptionId {
    UNKNOWN,
    HELP,
    VERSION,
    LOG_FILE,
    LOG_LEVEL,
    SETTINGS_FILE,
    PROJECT_PATH,
    SHOW_MENU,
    AUDIO,
    AUDIO_TIMER_SOURCE,
    RESOLUTION,
    FULLSCREEN,
    VERTICAL_SYNC,
    TOOL,
    EDITOR,
    START_POSITION,
    PROFILER,
    PROFILER_LISTENER,
    GNU_ROCKET_HOST,
    GNU_ROCKET_PORT,
    GLSL_VALIDATOR,
    GLSL_VALIDATOR_COMMAND,
};

const std::vector<OptionDescriptor> &optionTable() {
    static const std::vector<OptionDescriptor> table = {
        {UNKNOWN, nullptr, false, "USAGE: engine [options]\n\nOptions:"},
        {HELP, "help", false, "  --help                              Show help."},
        {VERSION, "version", false, "  --version                           Show version."},
        {LOG_FILE, "log-file", true, "  --log-file=<file>                   Set log output file."},
        {LOG_LEVEL, "log-level", true, "  --log-level=<level>                 Set minimum log level."},
        {SETTINGS_FILE, "settings-file", true,
         "  --settings-file=<file>              Load settings from specified location."},
        {PROJECT_PATH, "project-path", true, "  --project-path=<path>               Set project base path."},
        {SHOW_MENU, "show-menu", true, "  --show-menu=<true|false>            Show menu."},
        {AUDIO, "audio", true, "  --audio=<true|false>                Set audio on/off."},
        {AUDIO_TIMER_SOURCE, "audio-timer-source", true, "  --audio-timer-source=<true|false>   Set audio on/off."},
        {RESOLUTION, "resolution", true, "  --resolution=<widthxheight>         Set window resolution."},
        {FULLSCREEN, "fullscreen", true, "  --fullscreen=<true|false>           Set window fullscreen."},
        {VERTICAL_SYNC, "vertical-sync", true, "  --vertical-sync=<true|false>        Set vertical sync."},
        {TOOL, "tool", true, "  --tool=<true|false>                 Set demo tool usage."},
        {EDITOR, "editor", true, "  --editor=<true|false>               Set editor."},
        {START_POSITION, "start-position", true, "  --start-position=<seconds>          Set demo timer start position."},
        {PROFILER, "profiler", true, "  --profiler=<true|false>             Enable profiler."},
        {PROFILER_LISTENER, "profiler-listener", true,
         "  --profiler-listener=<true|false>    Enable listener vs. dump to file."},
        {GNU_ROCKET_HOST, "gnu-rocket-host", true, "  --gnu-rocket-host=<host>            Set GNU Rocket host."},
        {GNU_ROCKET_PORT, "gnu-rocket-port", true, "  --gnu-rocket-port=<port>            Set GNU Rocket port."},
        {GLSL_VALIDATOR, "glsl-validator", true, "  --glsl-validator=<true|false>       Set GLSL validator on/off."},
        {GLSL_VALIDATOR_COMMAND, "glsl-validator-command", true,
         "  --glsl-validator-command=<cmd>      Set GLSL validator command."},
    };
    return table;
}

[[noreturn]] void endProgram(int status) {
    fflush(stdout);
    exit(status);
}

[[noreturn]] void failArgument(const ParsedOption &option) {
    printf("Could not parse argument %s\n", option.written.c_str());
    endProgram(1);
}

// The log file is opened before standard output is touched, so a name that cannot be
// opened leaves the console in place and loses nothing.
void redirectStandardOutput(const std::string &fileName, bool append) {
    if (fileName.empty()) {
        return;
    }
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (append ? O_APPEND : O_TRUNC);
    int fd = open(fileName.c_str(), flags, 0644);
    if (fd < 0) {
        fprintf(stderr, "Could not open log file for writing: %s\n", fileName.c_str());
        return;
    }
    fflush(stdout);
    if (dup2(fd, STDOUT_FILENO) < 0) {
        fprintf(stderr, "Could not open log file for writing: %s\n", fileName.c_str());
    }
    close(fd);
}

// A decimal integer after optional blanks and a sign, the rest of the text ignored;
// false when there is no number or it does not fit [min, max].
bool readInteger(const std::string &text, long long min, long long max, long long &value) {
    const char *start = text.c_str();
    char *end = nullptr;
    errno = 0;
    long long number = strtoll(start, &end, 10);
    if (end == start || errno == ERANGE || number < min || number > max) {
        return false;
    }
    value = number;
    return true;
}

// One to four digits.
bool readDimension(const char *&text, uint32_t &value) {
    int digits = 0;
    value = 0;
    while (digits < 4 && *text >= '0' && *text <= '9') {
        value = value * 10 + static_cast<uint32_t>(*text - '0');
        text++;
        digits++;
    }
    return digits > 0;
}

// "<width>x<height>", at most four digits each; the rest of the text is ignored.
bool readResolution(const std::string &text, uint32_t &width, uint32_t &height) {
    const char *cursor = text.c_str();
    if (!readDimension(cursor, width) || *cursor != 'x') {
        return false;
    }
    cursor++;
    return readDimension(cursor, height);
}

std::string defaultProjectPath(const char *programPath) {
    std::string program = programPath ? programPath : "";
    size_t slash = program.rfind('/');
    if (slash == std::string::npos) {
        return "data";
    }
    return program.substr(0, slash + 1) + "data";
}

bool booleanOption(const ParsedOption &option) {
    return parseBooleanArgument(option.value.c_str());
}

}  // namespace

bool parseBooleanArgument(const char *value) {
    if (!value) {
        endProgram(1);
    }
    if (strcmp(value, "true") == 0) {
        return true;
    }
    if (strcmp(value, "false") == 0) {
        return false;
    }
    printf("Argument %s value expected to be either \"true\" or \"false\"\n", value);
    endProgram(1);
}

std::string getCommandLineUsage() {
    return OptionParser(optionTable()).getUsage(80);
}

void parseCommandLine(int argc, char *argv[]) {
    OptionParser parser(optionTable());
    bool parsed = argc < 2 || parser.parse(argc - 1, argv + 1);

    GuiSettings &gui = GuiSettings::getInstance();
    WindowSettings &window = WindowSettings::getInstance();
    LoggerSettings &loggerSettings = LoggerSettings::getInstance();

    // "--log-file" already directs this run's output, not only the next one's.
    const ParsedOption *option = parser.get(LOG_FILE);
    redirectStandardOutput(option ? option->value : gui.logFile, gui.logFileAppend);

    if (!parsed) {
        printf("Could not parse command line arguments!\n");
        endProgram(1);
    }

    if ((option = parser.get(LOG_FILE))) {
        gui.logFile = option->value;
    }
    if (parser.get(HELP)) {
        fputs(parser.getUsage(80).c_str(), stdout);
        endProgram(0);
    }
    if (parser.get(VERSION)) {
        printf("%d.%d.%d (%s %s%s)\n", ENGINE_VERSION_MAJOR, ENGINE_VERSION_MINOR, ENGINE_VERSION_PATCH, ENGINE_COMMIT,
               __DATE__, __TIME__);
        endProgram(0);
    }
    if ((option = parser.get(TOOL))) {
        gui.tool = booleanOption(*option);
        if (gui.tool) {
            window.verticalSync = false;
            loggerSettings.logLevel = 2;
        }
    }
    if ((option = parser.get(LOG_LEVEL))) {
        long long level = 0;
        if (!readInteger(option->value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(),
                         level)) {
            failArgument(*option);
        }
        loggerSettings.logLevel = static_cast<int32_t>(level);
    }
    if ((option = parser.get(AUDIO))) {
        AudioSettings::getInstance().mute = !booleanOption(*option);
    }
    if ((option = parser.get(RESOLUTION))) {
        uint32_t width = 0;
        uint32_t height = 0;
        if (!readResolution(option->value, width, height)) {
            failArgument(*option);
        }
        window.setDimensions(width, height);
    }
    if ((option = parser.get(SETTINGS_FILE))) {
        if (!loadSettings(option->value)) {
            printf("Could not load settings %s\n", option->value.c_str());
            endProgram(1);
        }
    }
    if ((option = parser.get(PROJECT_PATH))) {
        gui.projectPath = option->value;
    }
    setProjectPath(gui.projectPath.empty() ? defaultProjectPath(argc > 0 ? argv[0] : nullptr) : gui.projectPath);

    if ((option = parser.get(SHOW_MENU))) {
        showMenu() = booleanOption(*option);
    }
    if ((option = parser.get(FULLSCREEN))) {
        window.fullscreen = booleanOption(*option);
    }
    if ((option = parser.get(PROFILER))) {
        gui.profiler = booleanOption(*option);
    }
    if ((option = parser.get(PROFILER_LISTENER))) {
        gui.profilerListener = booleanOption(*option);
    }
    if ((option = parser.get(GNU_ROCKET_HOST))) {
        gui.gnuRocketHost = option->value;
    }
    if ((option = parser.get(GNU_ROCKET_PORT))) {
        long long port = 0;
        if (!readInteger(option->value, 0, std::numeric_limits<uint16_t>::max(), port)) {
            failArgument(*option);
        }
        gui.gnuRocketPort = static_cast<uint16_t>(port);
    }
    if ((option = parser.get(GLSL_VALIDATOR))) {
        gui.glslValidator = booleanOption(*option);
    }
    if ((option = parser.get(GLSL_VALIDATOR_COMMAND))) {
        gui.glslValidatorCommand = option->value;
    }
    if ((option = parser.get(VERTICAL_SYNC))) {
        window.verticalSync = booleanOption(*option);
    }
    if ((option = parser.get(EDITOR))) {
        gui.editor = booleanOption(*option);
        if (gui.editor) {
            gui.tool = true;
        }
    }
    if ((option = parser.get(START_POSITION))) {
        const char *text = option->value.c_str();
        char *end = nullptr;
        float seconds = strtof(text, &end);
        if (end == text || !std::isfinite(seconds)) {
            failArgument(*option);
        }
        gui.startPosition = seconds;
    }
    if ((option = parser.get(AUDIO_TIMER_SOURCE))) {
        AudioSettings::getInstance().timeSource = booleanOption(*option);
    }

    if (!parser.getUnknownOptions().empty()) {
        printf("Unknown option: %s\n\n%s", parser.getUnknownOptions().front().written.c_str(),
               parser.getUsage(80).c_str());
        endProgram(1);
    }
    if (!parser.getNonOptions().empty()) {
        printf("Unknown option: %s\n\n%s", parser.getNonOptions().front().c_str(), parser.getUsage(80).c_str());
        endProgram(1);
    }
}
