// Option table, the redirect of standard output and the order in which options are
// applied. Every message goes to standard output, which is the log file once
// redirected; the usage text and the version also reach the console the program was
// started from, and errors, each with its reason, standard error.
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
#include <sys/stat.h>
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

// The standard output the program was started with, kept while the command line is
// read when standard output has gone to the log file; -1 otherwise.
int consoleOutput = -1;

bool sameFile(int first, int second) {
    struct stat a;
    struct stat b;
    return fstat(first, &a) == 0 && fstat(second, &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

void writeAll(int fd, const std::string &text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t written = write(fd, text.data() + done, text.size() - done);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return;
        }
        done += static_cast<size_t>(written);
    }
}

// Writes into the log and to `fd` as well, unless both are one file (a console that
// is both standard output and standard error gets the text once).
void writeToLogAnd(int fd, const std::string &text) {
    fputs(text.c_str(), stdout);
    fflush(stdout);
    if (fd >= 0 && !sameFile(fd, STDOUT_FILENO)) {
        writeAll(fd, text);
    }
}

// What the user asked for: the usage text, the version.
void tell(const std::string &text) {
    writeToLogAnd(consoleOutput, text);
}

// A command-line error: whoever started the program sees it even when standard
// output is the log file.
void complain(const std::string &text) {
    writeToLogAnd(STDERR_FILENO, text);
}

[[noreturn]] void endProgram(int status) {
    fflush(stdout);
    exit(status);
}

[[noreturn]] void failArgument(const ParsedOption &option, const std::string &reason) {
    complain("Could not parse argument " + option.written + ": " + reason + "\n");
    endProgram(1);
}

// The log file is opened before standard output is touched, so a name that cannot be
// opened leaves the console in place and loses nothing. True when standard output now
// is the log file.
bool redirectStandardOutput(const std::string &fileName, bool append) {
    if (fileName.empty()) {
        return false;
    }
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (append ? O_APPEND : O_TRUNC);
    int fd = open(fileName.c_str(), flags, 0644);
    if (fd < 0) {
        fprintf(stderr, "Could not open log file for writing: %s\n", fileName.c_str());
        return false;
    }
    fflush(stdout);
    bool redirected = dup2(fd, STDOUT_FILENO) >= 0;
    if (!redirected) {
        fprintf(stderr, "Could not open log file for writing: %s\n", fileName.c_str());
    }
    close(fd);
    return redirected;
}

// Why a settings file did not load; the log holds the details of a file that does
// not parse.
std::string settingsFileProblem(const std::string &path) {
    struct stat status;
    if (stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return "no such file";
    }
    if (access(path.c_str(), R_OK) != 0) {
        return "not readable";
    }
    return "not valid settings JSON";
}

std::string rangeText(double min, double max) {
    char text[64];
    snprintf(text, sizeof(text), "%.15g to %.15g", min, max);
    return text;
}

// What a number must be to pass a limit: a range, or either side of the gap it refuses.
std::string limitRule(const settings::Limit &limit) {
    if (limit.gapBelow > limit.gapAbove && std::isinf(limit.min) && std::isinf(limit.max)) {
        char text[96];
        snprintf(text, sizeof(text), "must be a number, %.15g or below or %.15g or above", limit.gapAbove,
                 limit.gapBelow);
        return text;
    }
    return "must be a number from " + rangeText(limit.min, limit.max);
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

// A side has at most four digits.
constexpr uint32_t MAX_RESOLUTION_SIDE = 9999;

// The digits at `text`; false when there are none.
bool readDimension(const char *&text, uint64_t &value) {
    bool digits = false;
    value = 0;
    while (*text >= '0' && *text <= '9') {
        value = std::min<uint64_t>(value * 10 + static_cast<uint64_t>(*text - '0'), UINT32_MAX + uint64_t(1));
        text++;
        digits = true;
    }
    return digits;
}

// "<width>x<height>"; text after the height's digits is ignored. An empty result
// when it reads, else why not.
std::string readResolution(const std::string &text, uint32_t &width, uint32_t &height) {
    const char *cursor = text.c_str();
    uint64_t w = 0;
    uint64_t h = 0;
    if (!readDimension(cursor, w) || *cursor != 'x' || !readDimension(++cursor, h)) {
        return "expected <width>x<height>";
    }
    // A fifth digit is not ignored like other trailing text: 1280x72000 is no 1280x7200.
    if (w < settings::PIXELS.min || h < settings::PIXELS.min || w > MAX_RESOLUTION_SIDE || h > MAX_RESOLUTION_SIDE) {
        return "each side must be " + rangeText(settings::PIXELS.min, MAX_RESOLUTION_SIDE);
    }
    width = static_cast<uint32_t>(w);
    height = static_cast<uint32_t>(h);
    return "";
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
                failArgument(*option, "must be a whole number from " + rangeText(static_cast<double>(lowest<T>(r)),
                                                                                 static_cast<double>(highest<T>(r))));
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
                failArgument(*option, limitRule(r.limit));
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
    complain(std::string("Argument ") + value + " value expected to be either \"true\" or \"false\"\n");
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
    fflush(stdout);
    consoleOutput = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
    if (!redirectStandardOutput(option ? option->value : gui.logFile, gui.logFileAppend) && consoleOutput >= 0) {
        close(consoleOutput);
        consoleOutput = -1;
    }

    if (!parsed) {
        complain("Could not parse command line arguments! " + parser.getError() + "\n");
        endProgram(1);
    }
    if (parser.get(HELP.line)) {
        tell(parser.getUsage(80));
        endProgram(0);
    }
    if (parser.get(VERSION.line)) {
        char version[256];
        snprintf(version, sizeof(version), "%d.%d.%d (%s %s%s)\n", ENGINE_VERSION_MAJOR, ENGINE_VERSION_MINOR,
                 ENGINE_VERSION_PATCH, ENGINE_COMMIT, __DATE__, __TIME__);
        tell(version);
        endProgram(0);
    }
    // The settings file comes first wherever it stands: every option on the command
    // line wins over every file.
    if ((option = parser.get(SETTINGS_FILE.line))) {
        if (!loadSettings(option->value)) {
            complain("Could not load settings " + option->value + ": " + settingsFileProblem(option->value) + "\n");
            endProgram(1);
        }
    }
    // Tool mode brings defaults of its own, which the options of those fields override.
    // The editor turns tool mode on below, without them.
    if ((option = parser.get(optionId("tool"))) && booleanOption(*option)) {
        window.verticalSync = false;
        loggerSettings.logLevel = 2;
    }
    OptionApplier applier(parser);
    settings::visitSettingsFile(applier);
    if ((option = parser.get(RESOLUTION.line))) {
        uint32_t width = 0;
        uint32_t height = 0;
        std::string reason = readResolution(option->value, width, height);
        if (!reason.empty()) {
            failArgument(*option, reason);
        }
        window.setDimensions(width, height);
    }
    // The editor needs tool mode; the tool's other defaults are not applied.
    if (gui.editor && parser.get(optionId("editor"))) {
        gui.tool = true;
    }
    setProjectPath(gui.projectPath.empty() ? defaultProjectPath(argc > 0 ? argv[0] : nullptr) : gui.projectPath);

    if (!parser.getUnknownOptions().empty()) {
        complain("Unknown option: " + parser.getUnknownOptions().front().written + "\n\n" + parser.getUsage(80));
        endProgram(1);
    }
    if (!parser.getNonOptions().empty()) {
        complain("Unknown option: " + parser.getNonOptions().front() + "\n\n" + parser.getUsage(80));
        endProgram(1);
    }
    if (consoleOutput >= 0) {
        close(consoleOutput);
        consoleOutput = -1;
    }
}
