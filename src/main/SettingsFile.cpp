// Reading and writing the settings records as JSON. Each record's fields are listed
// once (the visitFields functions); a reader and a writer walk that list, so the JSON
// form of a record cannot drift between the two directions.
#include "SettingsFile.h"

#include "EnginePlayer.h"
#include "Logger.h"
#include "Settings.h"
#include "io/File.h"
#include "sync/SyncRocket.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <limits>
#include <sstream>
#include <sys/stat.h>
#include <type_traits>
#include <unistd.h>

namespace {

using json = nlohmann::json;

// What a number must be besides fitting its field's type.
enum class Limit { ANY, NON_NEGATIVE, POSITIVE };

// ---- Field lists, in the order in which the fields are read ----

template <typename V>
void visitFields(GuiSettings &gui, V &v) {
    v("projectPath", gui.projectPath);
    v("logFile", gui.logFile);
    v("logFileAppend", gui.logFileAppend);
    v("tool", gui.tool);
    v("profiler", gui.profiler);
    v("profilerListener", gui.profilerListener);
    v("editor", gui.editor);
    v("fileModifyGracePeriod", gui.fileModifyGracePeriod, Limit::NON_NEGATIVE);
    v("largeFileModifyGracePeriod", gui.largeFileModifyGracePeriod, Limit::NON_NEGATIVE);
    v("fileRefreshThreadSleep", gui.fileRefreshThreadSleep, Limit::NON_NEGATIVE);
    v("fileHistorySize", gui.fileHistorySize, Limit::NON_NEGATIVE);
    v("gnuRocketHost", gui.gnuRocketHost);
    v("gnuRocketPort", gui.gnuRocketPort);
    v("startPosition", gui.startPosition);
    v("glslValidatorHealthCommand", gui.glslValidatorHealthCommand);
    v("glslValidatorCommand", gui.glslValidatorCommand);
    v("glslValidator", gui.glslValidator);
    v("diffHealthCommand", gui.diffHealthCommand);
    v("diffCommand", gui.diffCommand);
    v("diff", gui.diff);
}

template <typename V>
void visitFields(WindowSettings &window, V &v) {
    v("height", window.height);
    v("width", window.width);
    v("fullscreen", window.fullscreen);
    v("verticalSync", window.verticalSync);
}

template <typename V>
void visitFields(AudioSettings &audio, V &v) {
    v("mute", audio.mute);
    v("capture", audio.capture);
    v("timeSource", audio.timeSource);
    v("samples", audio.samples);
    v("captureMixVolume", audio.captureMixVolume);
    v("device", audio.device);
}

template <typename V>
void visitFields(LoggerSettings &logger, V &v) {
    v("showMessageBox", logger.showMessageBox);
    v("logLevel", logger.logLevel);
    v("exitLogLevel", logger.exitLogLevel);
    v("titleLogLevel", logger.titleLogLevel);
    v("pauseLogLevel", logger.pauseLogLevel);
    v("duplicateLogGracePeriod", logger.duplicateLogGracePeriod);
}

template <typename V>
void visitFields(FftSettings &fft, V &v) {
    v("enable", fft.enable);
    v("divisor", fft.divisor);
    v("clipMin", fft.clipMin);
    v("clipMax", fft.clipMax);
    v("size", fft.size);
    v("history", fft.history);
}

template <typename V>
void visitFields(ModelSettings &model, V &v) {
    v("joinIdenticalVertices", model.joinIdenticalVertices);
    v("triangulate", model.triangulate);
    v("generateNormals", model.generateNormals);
    v("validate", model.validate);
    v("removeRedundant", model.removeRedundant);
    v("fixInvalidData", model.fixInvalidData);
    v("optimizeMeshes", model.optimizeMeshes);
    v("optimizeGraph", model.optimizeGraph);
}

template <typename V>
void visitFields(Color &color, V &v) {
    v("r", color.r);
    v("g", color.g);
    v("b", color.b);
    v("a", color.a);
}

template <typename V>
void visitFields(DisplayMode &mode, V &v) {
    v("width", mode.width);
    v("height", mode.height);
}

template <typename V>
void visitFields(GraphicsSettings &graphics, V &v) {
    v.list("displayModes", graphics.displayModes);
    v.record("model", graphics.model);
    v.record("clearColor", graphics.clearColor);
    v("canvasHeight", graphics.canvasHeight, Limit::POSITIVE);
    v("canvasWidth", graphics.canvasWidth, Limit::POSITIVE);
    v("defaultTextureDataType", graphics.defaultTextureDataType);
    v("defaultTextureTargetType", graphics.defaultTextureTargetType);
    v("defaultTextureType", graphics.defaultTextureType);
    v("defaultTextureFilter", graphics.defaultTextureFilter);
    v("defaultTextureWrap", graphics.defaultTextureWrap);
    v("defaultTextureFormat", graphics.defaultTextureFormat);
    v("defaultFboTextureFilter", graphics.defaultFboTextureFilter);
    v("defaultFboTextureWrap", graphics.defaultFboTextureWrap);
    v("shaderProgramDefault", graphics.shaderProgramDefault);
    v("shaderProgramDefaultShadow", graphics.shaderProgramDefaultShadow);
    v("maxTextureUnits", graphics.maxTextureUnits);
    v("maxActiveLightCount", graphics.maxActiveLightCount);
    v.aspectRatio(graphics);
}

template <typename V>
void visitFields(DemoSettings &demo, V &v) {
    v.record("fft", demo.fft);
    v.record("graphics", demo.graphics);
    v("length", demo.length);
    v("song", demo.song);
    v("songLoop", demo.songLoop);
    v("title", demo.title);
    v("rocketXmlFile", demo.rocketXmlFile);
    v("midiManagerFile", demo.midiManagerFile);
    v("targetFps", demo.targetFps);
    v("beatsPerMinute", demo.beatsPerMinute);
    v("rowsPerBeat", demo.rowsPerBeat);
    v.raw("custom", demo.custom);
    v("networking", demo.networking);
}

// ---- Reading ----

// Steps that follow the keys of a record read from JSON; most records have none.
template <typename R>
void finishRecord(R &) {}
void finishRecord(WindowSettings &window);
void finishRecord(DemoSettings &demo);

// Reads one record's keys from a JSON value. A value of the wrong JSON kind throws
// the JSON library's type error, which ends the whole read; a number that does not
// fit its field is refused with an error entry and the field keeps its default.
class JsonReader {
public:
    JsonReader(const json &value, std::string path) : value(value), path(std::move(path)) {}

    const json *find(const char *key) const {
        if (!value.is_object()) {
            return nullptr;
        }
        auto it = value.find(key);
        return it == value.end() ? nullptr : &*it;
    }

    void operator()(const char *key, bool &field) const {
        if (const json *node = find(key)) {
            field = node->get<bool>();
        }
    }

    void operator()(const char *key, std::string &field) const {
        if (const json *node = find(key)) {
            field = node->get<std::string>();
        }
    }

    template <typename T, typename = std::enable_if_t<std::is_arithmetic<T>::value>>
    void operator()(const char *key, T &field, Limit limit = Limit::ANY) const {
        const json *node = find(key);
        if (!node) {
            return;
        }
        if (!node->is_number()) {
            (void)node->get<double>();  // throws the type error
        }
        // long double holds every 64-bit integer exactly.
        long double number = node->is_number_unsigned()  ? static_cast<long double>(node->get<uint64_t>())
                             : node->is_number_integer() ? static_cast<long double>(node->get<int64_t>())
                                                         : static_cast<long double>(node->get<double>());
        if (std::is_integral<T>::value) {
            number = std::trunc(number);
        }
        long double lowest = limit == Limit::ANY ? static_cast<long double>(std::numeric_limits<T>::lowest()) : 0;
        bool fits = std::isfinite(number) && number >= lowest &&
                    number <= static_cast<long double>(std::numeric_limits<T>::max());
        if (fits && limit == Limit::POSITIVE) {
            fits = static_cast<T>(number) > 0;
        }
        if (!fits) {
            LOG_ERROR("Settings value out of range, keeping the default. key:'%s%s', value:'%s'", path.c_str(), key,
                      node->dump().c_str());
            return;
        }
        field = static_cast<T>(number);
    }

    template <typename R>
    void record(const char *key, R &field) const {
        if (const json *node = find(key)) {
            field = readRecord<R>(*node, path + key + ".");
        }
    }

    void list(const char *key, std::vector<DisplayMode> &field) const {
        const json *node = find(key);
        if (!node) {
            return;
        }
        json::array_t elements = node->get<json::array_t>();
        field.clear();
        for (size_t i = 0; i < elements.size(); i++) {
            field.push_back(readRecord<DisplayMode>(elements[i], path + key + "[" + std::to_string(i) + "]."));
        }
    }

    void raw(const char *key, json &field) const {
        if (const json *node = find(key)) {
            field = *node;
        }
    }

    // Read last: the given ratio, else the one of the canvas size just read.
    void aspectRatio(GraphicsSettings &graphics) const {
        if (find("aspectRatio")) {
            (*this)("aspectRatio", graphics.aspectRatio, Limit::POSITIVE);
            return;
        }
        graphics.calculateAspectRatio();
        if (!std::isfinite(graphics.aspectRatio) || !(graphics.aspectRatio > 0.0f)) {
            LOG_ERROR("Settings canvas gives no usable aspect ratio, keeping the default. canvas:%gx%g",
                      static_cast<double>(graphics.canvasWidth), static_cast<double>(graphics.canvasHeight));
            graphics.aspectRatio = GraphicsSettings().aspectRatio;
        }
    }

    // A record read over a freshly constructed one.
    template <typename R>
    static R readRecord(const json &value, const std::string &path) {
        R record{};
        JsonReader reader(value, path);
        visitFields(record, reader);
        finishRecord(record);
        return record;
    }

private:
    const json &value;
    std::string path;
};

void finishRecord(WindowSettings &window) {
    window.setDimensions(window.width, window.height);
}

void finishRecord(DemoSettings &demo) {
    EnginePlayer &player = EnginePlayer::getInstance();
    player.getFps().setTargetFps(demo.targetFps);
    player.getTimer().setBeatsPerMinute(demo.beatsPerMinute);
    SyncRocket::getInstance().setRowsPerBeat(demo.rowsPerBeat);
}

// ---- Writing ----

class JsonWriter {
public:
    template <typename T>
    void operator()(const char *key, T &field, Limit = Limit::ANY) {
        object[key] = field;
    }

    template <typename R>
    void record(const char *key, R &field) {
        object[key] = toJson(field);
    }

    void list(const char *key, std::vector<DisplayMode> &field) {
        json elements = json::array();
        for (DisplayMode &mode : field) {
            elements.push_back(toJson(mode));
        }
        object[key] = elements;
    }

    void raw(const char *key, json &field) { object[key] = field; }

    void aspectRatio(GraphicsSettings &graphics) { object["aspectRatio"] = graphics.aspectRatio; }

    template <typename R>
    static json toJson(R &record) {
        JsonWriter writer;
        visitFields(record, writer);
        return writer.object;
    }

    json object = json::object();
};

// ---- Files ----

bool isRegularFile(const std::string &path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// A project file: under the project directory when it is there, else as given.
std::string resolveProjectFile(const std::string &name) {
    return File(name).getFilePath();
}

bool writeAll(int fd, const std::string &text) {
    size_t written = 0;
    while (written < text.size()) {
        ssize_t result = write(fd, text.data() + written, text.size() - written);
        if (result < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        written += static_cast<size_t>(result);
    }
    return true;
}

// Writes into a temporary file beside the target and renames it over the target, so
// a failed write never leaves a truncated settings file behind.
bool replaceFile(const std::string &path, const std::string &text) {
    std::string temporary = path + ".XXXXXX";
    int fd = mkstemp(&temporary[0]);
    if (fd < 0) {
        LOG_ERROR("Could not write settings file! file:'%s', message:'%s'", path.c_str(), strerror(errno));
        return false;
    }
    struct stat old {};
    mode_t mode = stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644;
    bool written = fchmod(fd, mode) == 0 && writeAll(fd, text) && fsync(fd) == 0;
    int error = errno;
    if (close(fd) != 0 && written) {
        written = false;
        error = errno;
    }
    if (written && rename(temporary.c_str(), path.c_str()) != 0) {
        written = false;
        error = errno;
    }
    if (!written) {
        unlink(temporary.c_str());
        LOG_ERROR("Could not write settings file! file:'%s', message:'%s'", path.c_str(), strerror(error));
    }
    return written;
}

bool saveText(const std::string &path, std::string (*build)()) {
    LOG_INFO("Saving settings. file:'%s'", path.c_str());
    std::string text;
    try {
        text = build();
    } catch (const std::exception &e) {
        LOG_ERROR("Could not parse json! file:'%s', message:'%s'", path.c_str(), e.what());
        return false;
    }
    return replaceFile(path, text + "\n");
}

// Parses one JSON value; text after it is ignored.
json parseJson(std::istream &stream) {
    json value;
    stream >> value;
    return value;
}

bool loadFile(const std::string &path, void (*apply)(const json &), bool demo) {
    std::ifstream stream;
    if (isRegularFile(path)) {
        stream.open(path, std::ios::binary);
    }
    if (!stream.is_open()) {
        LOG_TRACE("Settings file not found: '%s'", path.c_str());
        return false;
    }
    if (demo) {
        LOG_DEBUG("Loading demo settings. file:'%s'", path.c_str());
    } else {
        LOG_INFO("Loading settings. file:'%s'", path.c_str());
    }
    try {
        apply(parseJson(stream));
    } catch (const std::exception &e) {
        LOG_ERROR("Could not parse json! file:'%s', message:'%s'", path.c_str(), e.what());
        return false;
    }
    return true;
}

bool loadString(const std::string &text, void (*apply)(const json &)) {
    try {
        std::istringstream stream(text);
        apply(parseJson(stream));
    } catch (const std::exception &e) {
        LOG_ERROR("Could not parse json! data:'%s', message:'%s'", text.c_str(), e.what());
        return false;
    }
    return true;
}

}  // namespace

std::string &settingsFileName() {
    static std::string name = "settings.json";
    return name;
}

void applySettingsJson(const json &value) {
    if (!value.is_object()) {
        return;
    }
    // Each section replaces its record at once: a failing section leaves the earlier
    // ones applied.
    if (value.contains("gui")) {
        GuiSettings::getInstance() = JsonReader::readRecord<GuiSettings>(value["gui"], "gui.");
    }
    if (value.contains("window")) {
        WindowSettings::getInstance() = JsonReader::readRecord<WindowSettings>(value["window"], "window.");
    }
    if (value.contains("logger")) {
        LoggerSettings::getInstance() = JsonReader::readRecord<LoggerSettings>(value["logger"], "logger.");
    }
    if (value.contains("audio")) {
        AudioSettings::getInstance() = JsonReader::readRecord<AudioSettings>(value["audio"], "audio.");
    }
    if (value.contains("showMenu")) {
        showMenu() = value["showMenu"].get<bool>();
    }
}

void applyDemoSettingsJson(const json &value) {
    DemoSettings::getInstance() = JsonReader::readRecord<DemoSettings>(value, "");
    WindowSettings::getInstance().calculateCanvas();
}

std::string getSettingsJsonString() {
    json settings = json::object();
    settings["gui"] = JsonWriter::toJson(GuiSettings::getInstance());
    settings["window"] = JsonWriter::toJson(WindowSettings::getInstance());
    settings["logger"] = JsonWriter::toJson(LoggerSettings::getInstance());
    settings["audio"] = JsonWriter::toJson(AudioSettings::getInstance());
    settings["showMenu"] = showMenu();
    return settings.dump(4);
}

std::string getDemoSettingsJsonString() {
    return JsonWriter::toJson(DemoSettings::getInstance()).dump(4);
}

bool loadSettings(const std::string &name) {
    std::string path = name.empty() ? settingsFileName() : name;
    if (!loadFile(path, applySettingsJson, false)) {
        return false;
    }
    settingsFileName() = path;
    return true;
}

bool loadSettingsFromString(const std::string &text) {
    LOG_DEBUG("Loading settings from string.");
    return loadString(text, applySettingsJson);
}

bool saveSettings(const std::string &name) {
    return saveText(name.empty() ? settingsFileName() : name, getSettingsJsonString);
}

bool loadDemoSettings(const std::string &name) {
    return loadFile(resolveProjectFile(name), applyDemoSettingsJson, true);
}

bool loadDemoSettingsFromString(const std::string &text) {
    LOG_DEBUG("Loading demo settings from string.");
    return loadString(text, applyDemoSettingsJson);
}

bool saveDemoSettings(const std::string &name) {
    return saveText(resolveProjectFile(name), getDemoSettingsJsonString);
}
