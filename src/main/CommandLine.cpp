// Option table, the redirect of standard output and the order in which options are
// applied. Messages go to standard output, which is the log file once redirected.
#include "CommandLine.h"

#include "BuildInfo.h"
#include "Settings.h"
#include "SettingsFile.h"
#include "SettingsTable.h"
#include "io/File.h"
#include "util/OptionParser.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <type_traits>
#include <unistd.h>
#include <vector>

namespace {

using settings::Option;
using settings::Row;

// Options that set no single field: they act, or set several fields at once.
const Option HELP{"help", nullptr, "Show help.", 2};
const Option VERSION{"version", nullptr, "Show version.", 3};
const Option SETTINGS_FILE{"settings-file", "<file>", "Load settings from specified location.", 6};
const Option RESOLUTION{"resolution", "<widthxheight>", "Set window resolution.", 11};
const char *const USAGE_HEADER = "USAGE: engine [options]\n\nOptions:";
// Where the help texts start in the usage text.
const size_t HELP_COLUMN = 38;

// Collects the options of the settings rows.
class OptionCollector {
public:
    template <typename T>
    void operator()(const Row<T> &r) {
        if (r.option.name) {
            options.push_back(r.option);
        }
    }
    template <typename R>
    void record(const char *, R &field) {
        settings::visitFields(field, *this);
    }
    template <typename L>
    void list(const char *, L &) {}
    void custom(const char *, CustomJson &) {}
    void aspectRatio(const Row<float> &, GraphicsSettings &) {}

    std::vector<Option> options;
};

std::string usageLine(const Option &option) {
    std::string line = std::string("  --") + option.name;
    if (option.value) {
        line += std::string("=") + option.value;
    }
    line.resize(std::max(HELP_COLUMN, line.size() + 1), ' ');
    return line + option.help;
}

// The parser's table, built from the settings rows and the options above and sorted
// into the order of the usage text; each option's id is its line there.
const std::vector<OptionDescriptor> &optionTable() {
    static std::vector<std::string> helpTexts;
    static const std::vector<OptionDescriptor> table = [] {
        OptionCollector collector;
        settings::visitSettingsFile(collector);
        std::vector<Option> options = collector.options;
        options.insert(options.end(), {HELP, VERSION, SETTINGS_FILE, RESOLUTION});
        std::sort(options.begin(), options.end(), [](const Option &a, const Option &b) { return a.line < b.line; });
        helpTexts.reserve(options.size());
        std::vector<OptionDescriptor> descriptors = {{0, nullptr, false, USAGE_HEADER}};
        for (const Option &option : options) {
            helpTexts.push_back(usageLine(option));
            descriptors.push_back({option.line, option.name, option.value != nullptr, helpTexts.back().c_str()});
        }
        return descriptors;
    }();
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

// Sets every field whose option was given, with the field's own limits.
class OptionApplier {
public:
    explicit OptionApplier(const OptionParser &parser) : parser(parser) {}

    void operator()(const Row<bool> &r) const {
        if (const ParsedOption *option = given(r)) {
            r.field = booleanOption(*option) != r.option.inverted;
        }
    }

    void operator()(const Row<std::string> &r) const {
        if (const ParsedOption *option = given(r)) {
            r.field = option->value;
        }
    }

    template <typename T, typename = std::enable_if_t<std::is_integral<T>::value>>
    void operator()(const Row<T> &r, int = 0) const {
        if (const ParsedOption *option = given(r)) {
            long long value = 0;
            if (!readInteger(option->value, lowest<T>(r), highest<T>(r), value)) {
                failArgument(*option);
            }
            r.field = static_cast<T>(value);
        }
    }

    // Read in single precision, as the option always was.
    void operator()(const Row<double> &r) const {
        if (const ParsedOption *option = given(r)) {
            const char *text = option->value.c_str();
            char *end = nullptr;
            float value = strtof(text, &end);
            if (end == text || !std::isfinite(value) || !r.limit.allows(value)) {
                failArgument(*option);
            }
            r.field = value;
        }
    }

    template <typename R>
    void record(const char *, R &field) const {
        settings::visitFields(field, *this);
    }
    template <typename L>
    void list(const char *, L &) const {}
    void custom(const char *, CustomJson &) const {}
    void aspectRatio(const Row<float> &, GraphicsSettings &) const {}

private:
    template <typename T>
    const ParsedOption *given(const Row<T> &r) const {
        return r.option.name ? parser.get(r.option.line) : nullptr;
    }
    // Bounds in long long, which holds every option's range: a 64-bit field without an
    // option never gets here.
    template <typename T>
    static long long lowest(const Row<T> &r) {
        double bound = std::max<double>(static_cast<double>(std::numeric_limits<T>::lowest()), r.limit.min);
        return bound <= -9.2e18 ? std::numeric_limits<long long>::min() : static_cast<long long>(bound);
    }
    template <typename T>
    static long long highest(const Row<T> &r) {
        double bound = std::min<double>(static_cast<double>(std::numeric_limits<T>::max()), r.limit.max);
        return bound >= 9.2e18 ? std::numeric_limits<long long>::max() : static_cast<long long>(bound);
    }

    const OptionParser &parser;
};

// The line of the option with this name in the usage text, its parser id.
int optionId(const char *name) {
    for (const OptionDescriptor &descriptor : optionTable()) {
        if (descriptor.name && strcmp(descriptor.name, name) == 0) {
            return descriptor.id;
        }
    }
    return -1;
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
    const ParsedOption *option = parser.get(optionId("log-file"));
    redirectStandardOutput(option ? option->value : gui.logFile, gui.logFileAppend);

    if (!parsed) {
        printf("Could not parse command line arguments!\n");
        endProgram(1);
    }
    if (parser.get(HELP.line)) {
        fputs(parser.getUsage(80).c_str(), stdout);
        endProgram(0);
    }
    if (parser.get(VERSION.line)) {
        printf("%d.%d.%d (%s %s%s)\n", ENGINE_VERSION_MAJOR, ENGINE_VERSION_MINOR, ENGINE_VERSION_PATCH, ENGINE_COMMIT,
               __DATE__, __TIME__);
        endProgram(0);
    }
    // The settings file comes first wherever it stands: every option on the command
    // line wins over every file.
    if ((option = parser.get(SETTINGS_FILE.line))) {
        if (!loadSettings(option->value)) {
            printf("Could not load settings %s\n", option->value.c_str());
            endProgram(1);
        }
    }
    // Tool mode brings defaults of its own, which the options of those fields override.
    if ((option = parser.get(optionId("tool"))) && booleanOption(*option)) {
        window.verticalSync = false;
        loggerSettings.logLevel = 2;
    }
    OptionApplier applier(parser);
    settings::visitSettingsFile(applier);
    if ((option = parser.get(RESOLUTION.line))) {
        uint32_t width = 0;
        uint32_t height = 0;
        if (!readResolution(option->value, width, height) || width < settings::PIXELS.min ||
            height < settings::PIXELS.min) {
            failArgument(*option);
        }
        window.setDimensions(width, height);
    }
    // The editor needs tool mode; the tool's other defaults are not applied.
    if (gui.editor && parser.get(optionId("editor"))) {
        gui.tool = true;
    }
    setProjectPath(gui.projectPath.empty() ? defaultProjectPath(argc > 0 ? argv[0] : nullptr) : gui.projectPath);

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
