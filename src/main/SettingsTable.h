// Every setting declared once: one row per field with its JSON key, default, limits
// and, where it has one, its command-line option and usage line. The record
// constructors, the JSON reader and writer, the command line and its usage text all
// walk these rows, so a setting cannot be spelled differently in two places.
#pragma once

#include "Settings.h"

#include <limits>
#include <string>

namespace settings {

// The range a number must lie in besides fitting its field's type; bounds included.
struct Limit {
    double min = -std::numeric_limits<double>::infinity();
    double max = std::numeric_limits<double>::infinity();
    // Values strictly between these two are refused as well; none by default.
    double gapAbove = 0.0;
    double gapBelow = 0.0;

    bool allows(long double value) const {
        return value >= min && value <= max && !(value > gapAbove && value < gapBelow);
    }
};

constexpr Limit ANY{};
constexpr Limit NON_NEGATIVE{0.0, std::numeric_limits<double>::infinity()};
constexpr Limit LOG_LEVEL{0.0, 5.0};
// Sizes and ratios that leave no pixel, or more than a GL framebuffer holds, would fail
// only when the main output is created, long after the file was read. The ratio keeps
// a canvas of at least one pixel in any window of 500 pixels or more.
constexpr Limit PIXELS{1.0, 16384.0};
constexpr Limit ASPECT_RATIO{0.001, 1000.0};
// A frame sleeps 1000 / targetFps ms, at most a second; 0 or below means no frame limit.
constexpr Limit FRAME_RATE{-std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(), 0.0,
                           1.0};
// Above zero, as the tempo setters demand: every beat and row length divides by it.
constexpr Limit POSITIVE{0.0, std::numeric_limits<double>::infinity(), -1.0,
                         std::numeric_limits<double>::denorm_min()};
// The clock counts milliseconds in 64 bits and the frame loop whole seconds in 32:
// a billion seconds (31 years) leaves both decades of room.
constexpr Limit START_POSITION{-1e9, 1e9};

// A command-line option that sets one field. `line` is the option's place in the
// usage text, which keeps the order users know rather than the order of the fields.
struct Option {
    const char *name = nullptr;
    const char *value = nullptr;
    const char *help = nullptr;
    int line = 0;
    // The option says the opposite of the field ("--audio=false" mutes).
    bool inverted = false;
};

template <typename T>
struct Row {
    const char *key;
    T &field;
    T fallback;
    Limit limit;
    Option option;
};

template <typename T, typename D>
Row<T> row(const char *key, T &field, const D &fallback, Limit limit = ANY, Option option = {}) {
    return Row<T>{key, field, static_cast<T>(fallback), limit, option};
}

template <typename T, typename D>
Row<T> row(const char *key, T &field, const D &fallback, Option option) {
    return row(key, field, fallback, ANY, option);
}

// Each visitor takes rows (operator()), nested records (record), the list of display
// modes (list), the free-form value (custom) and the aspect ratio, which is read last
// and falls back to the canvas size read before it (aspectRatio).

template <typename V>
void visitFields(GuiSettings &s, V &v) {
    v(row("projectPath", s.projectPath, "", Option{"project-path", "<path>", "Set project base path.", 7}));
    v(row("logFile", s.logFile, "stdout.log", Option{"log-file", "<file>", "Set log output file.", 4}));
    v(row("logFileAppend", s.logFileAppend, false));
    v(row("tool", s.tool, false, Option{"tool", "<true|false>", "Set demo tool usage.", 14}));
    v(row("profiler", s.profiler, false, Option{"profiler", "<true|false>", "Enable profiler.", 17}));
    v(row("profilerListener", s.profilerListener, true,
          Option{"profiler-listener", "<true|false>", "Enable listener vs. dump to file.", 18}));
    v(row("editor", s.editor, false, Option{"editor", "<true|false>", "Set editor.", 15}));
    v(row("fileModifyGracePeriod", s.fileModifyGracePeriod, 25, NON_NEGATIVE));
    v(row("largeFileModifyGracePeriod", s.largeFileModifyGracePeriod, 100, NON_NEGATIVE));
    v(row("fileRefreshThreadSleep", s.fileRefreshThreadSleep, 150, NON_NEGATIVE));
    v(row("fileHistorySize", s.fileHistorySize, 1, NON_NEGATIVE));
    v(row("gnuRocketHost", s.gnuRocketHost, "localhost",
          Option{"gnu-rocket-host", "<host>", "Set GNU Rocket host.", 19}));
    v(row("gnuRocketPort", s.gnuRocketPort, 1338, Option{"gnu-rocket-port", "<port>", "Set GNU Rocket port.", 20}));
    v(row("startPosition", s.startPosition, 0.0, START_POSITION,
          Option{"start-position", "<seconds>", "Set demo timer start position.", 16}));
    v(row("glslValidatorHealthCommand", s.glslValidatorHealthCommand, "glslangValidator -v"));
    v(row("glslValidatorCommand", s.glslValidatorCommand, "glslangValidator -d -S <type> <file>",
          Option{"glsl-validator-command", "<cmd>", "Set GLSL validator command.", 22}));
    v(row("glslValidator", s.glslValidator, true,
          Option{"glsl-validator", "<true|false>", "Set GLSL validator on/off.", 21}));
    v(row("diffHealthCommand", s.diffHealthCommand, "diff --version"));
    v(row("diffCommand", s.diffCommand, "diff --ignore-all-space --unified '<oldFile>' '<newFile>'"));
    v(row("diff", s.diff, true));
}

// Width and height have one option for both, "--resolution" (see CommandLine.cpp).
template <typename V>
void visitFields(WindowSettings &s, V &v) {
    v(row("height", s.height, 1080, PIXELS));
    v(row("width", s.width, 1920, PIXELS));
    v(row("fullscreen", s.fullscreen, true, Option{"fullscreen", "<true|false>", "Set window fullscreen.", 12}));
    v(row("verticalSync", s.verticalSync, true, Option{"vertical-sync", "<true|false>", "Set vertical sync.", 13}));
}

template <typename V>
void visitFields(AudioSettings &s, V &v) {
    v(row("mute", s.mute, false, Option{"audio", "<true|false>", "Set audio on/off.", 9, true}));
    v(row("capture", s.capture, false));
    v(row("timeSource", s.timeSource, false,
          Option{"audio-timer-source", "<true|false>", "Set music as demo timer source.", 10}));
    v(row("samples", s.samples, 4096));
    v(row("captureMixVolume", s.captureMixVolume, 1.0));
    v(row("device", s.device, ""));
}

template <typename V>
void visitFields(LoggerSettings &s, V &v) {
    v(row("showMessageBox", s.showMessageBox, true));
    v(row("logLevel", s.logLevel, 3, LOG_LEVEL, Option{"log-level", "<level>", "Set minimum log level.", 5}));
    v(row("exitLogLevel", s.exitLogLevel, 5));
    v(row("titleLogLevel", s.titleLogLevel, 3));
    v(row("pauseLogLevel", s.pauseLogLevel, 3));
    v(row("duplicateLogGracePeriod", s.duplicateLogGracePeriod, 1000));
}

template <typename V>
void visitFields(FftSettings &s, V &v) {
    v(row("enable", s.enable, false));
    v(row("divisor", s.divisor, 25.0));
    v(row("clipMin", s.clipMin, 0.0));
    v(row("clipMax", s.clipMax, 1.0));
    v(row("size", s.size, 256));
    v(row("history", s.history, 16));
}

template <typename V>
void visitFields(ModelSettings &s, V &v) {
    v(row("joinIdenticalVertices", s.joinIdenticalVertices, true));
    v(row("triangulate", s.triangulate, true));
    v(row("generateNormals", s.generateNormals, true));
    v(row("validate", s.validate, true));
    v(row("removeRedundant", s.removeRedundant, true));
    v(row("fixInvalidData", s.fixInvalidData, true));
    v(row("optimizeMeshes", s.optimizeMeshes, false));
    v(row("optimizeGraph", s.optimizeGraph, false));
}

// A colour read from JSON starts opaque white, the colour type's own default.
template <typename V>
void visitFields(Color &s, V &v) {
    v(row("r", s.r, 1.0));
    v(row("g", s.g, 1.0));
    v(row("b", s.b, 1.0));
    v(row("a", s.a, 1.0));
}

// A display mode has no default of its own; one read without a key holds 0 there.
template <typename V>
void visitFields(DisplayMode &s, V &v) {
    v(row("width", s.width, 0));
    v(row("height", s.height, 0));
}

// In the order of reading: the aspect ratio comes last because it falls back to the
// canvas size read before it.
template <typename V>
void visitFields(GraphicsSettings &s, V &v) {
    v.list("displayModes", s.displayModes);
    v.record("model", s.model);
    v.record("clearColor", s.clearColor);
    v(row("canvasHeight", s.canvasHeight, 1080.0f, PIXELS));
    v(row("canvasWidth", s.canvasWidth, 1920.0f, PIXELS));
    v(row("defaultTextureDataType", s.defaultTextureDataType, 0));
    v(row("defaultTextureTargetType", s.defaultTextureTargetType, 0));
    v(row("defaultTextureType", s.defaultTextureType, 0));
    v(row("defaultTextureFilter", s.defaultTextureFilter, 2));
    v(row("defaultTextureWrap", s.defaultTextureWrap, 2));
    v(row("defaultTextureFormat", s.defaultTextureFormat, 0));
    v(row("defaultFboTextureFilter", s.defaultFboTextureFilter, 2));
    v(row("defaultFboTextureWrap", s.defaultFboTextureWrap, 2));
    v(row("shaderProgramDefault", s.shaderProgramDefault, "Default"));
    v(row("shaderProgramDefaultShadow", s.shaderProgramDefaultShadow, "DefaultPlain"));
    v(row("maxTextureUnits", s.maxTextureUnits, 4));
    v(row("maxActiveLightCount", s.maxActiveLightCount, 4));
    v.aspectRatio(row("aspectRatio", s.aspectRatio, 1920.0f / 1080.0f, ASPECT_RATIO), s);
}

template <typename V>
void visitFields(DemoSettings &s, V &v) {
    v.record("fft", s.fft);
    v.record("graphics", s.graphics);
    v(row("length", s.length, -1.0));
    v(row("song", s.song, "music.ogg"));
    v(row("songLoop", s.songLoop, false));
    v(row("title", s.title, "AV experience"));
    v(row("rocketXmlFile", s.rocketXmlFile, "sync.rocket"));
    v(row("midiManagerFile", s.midiManagerFile, "syncMidi.json"));
    v(row("targetFps", s.targetFps, 500.0, FRAME_RATE));
    v(row("beatsPerMinute", s.beatsPerMinute, 100.0, POSITIVE));
    v(row("rowsPerBeat", s.rowsPerBeat, 8.0, POSITIVE));
    v.custom("custom", s.custom);
    v(row("networking", s.networking, false));
}

// "settings.json": its sections in the order of reading, each replacing its whole
// record, and the top-level flag.
template <typename V>
void visitSettingsFile(V &v) {
    v.record("gui", GuiSettings::getInstance());
    v.record("window", WindowSettings::getInstance());
    v.record("logger", LoggerSettings::getInstance());
    v.record("audio", AudioSettings::getInstance());
    v(row("showMenu", showMenu(), true, Option{"show-menu", "<true|false>", "Show menu.", 8}));
}

// Sets every row to its default; nested records and the lists keep what their own
// constructors gave them.
class DefaultsVisitor {
public:
    template <typename T>
    void operator()(const Row<T> &r) const {
        r.field = r.fallback;
    }
    template <typename R>
    void record(const char *, R &) const {}
    template <typename L>
    void list(const char *, L &) const {}
    void custom(const char *, CustomJson &) const {}
    void aspectRatio(const Row<float> &r, GraphicsSettings &) const { r.field = r.fallback; }
};

template <typename R>
void applyDefaults(R &record) {
    DefaultsVisitor visitor;
    visitFields(record, visitor);
}

}  // namespace settings
