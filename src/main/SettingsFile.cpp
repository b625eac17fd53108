// Reading and writing the settings records as JSON. The keys, defaults and limits come
// from the rows of SettingsTable.h; a reader and a writer walk the same rows, so the
// JSON form of a record cannot drift between the two directions.
#include "SettingsFile.h"

#include "Logger.h"
#include "Settings.h"
#include "SettingsTable.h"
#include "io/File.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <type_traits>
#include <unistd.h>

namespace {

using json = nlohmann::json;
using settings::Limit;
using settings::Row;

// ---- Reading ----

// Steps that follow the keys of a record read from JSON; most records have none.
template <typename R>
void finishRecord(R &) {}
void finishRecord(WindowSettings &window);

// Throws the JSON library's own type error for a value that is not an object.
void requireObject(const json &value) {
    if (!value.is_object()) {
        (void)value.get<json::object_t>();
    }
}

// Reads one record's keys from a JSON object. A value of the wrong JSON kind throws
// the JSON library's type error, which ends the whole read; a number outside its
// field's type or limits is refused with an error entry and the field keeps its default.
class JsonReader {
public:
    JsonReader(const json &value, std::string path) : value(value), path(std::move(path)) {}

    const json *find(const char *key) const {
        auto it = value.find(key);
        return it == value.end() ? nullptr : &*it;
    }

    void operator()(const Row<bool> &r) const {
        if (const json *node = find(r.key)) {
            r.field = node->get<bool>();
        }
    }

    void operator()(const Row<std::string> &r) const {
        if (const json *node = find(r.key)) {
            r.field = node->get<std::string>();
        }
    }

    template <typename T, typename = std::enable_if_t<std::is_arithmetic<T>::value>>
    void operator()(const Row<T> &r) const {
        const json *node = find(r.key);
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
        long double lowest = std::max<long double>(std::numeric_limits<T>::lowest(), r.limit.min);
        long double highest = std::min<long double>(std::numeric_limits<T>::max(), r.limit.max);
        if (!std::isfinite(number) || number < lowest || number > highest || !r.limit.allows(number)) {
            LOG_ERROR("Settings value out of range, keeping the default. key:'%s%s', value:'%s'", path.c_str(), r.key,
                      node->dump().c_str());
            return;
        }
        r.field = static_cast<T>(number);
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
        if (!node->is_array()) {
            (void)node->get<json::array_t>();  // throws the type error
        }
        field.clear();
        for (size_t i = 0; i < node->size(); i++) {
            field.push_back(readRecord<DisplayMode>((*node)[i], path + key + "[" + std::to_string(i) + "]."));
        }
    }

    void custom(const char *key, CustomJson &field) const {
        if (const json *node = find(key)) {
            field.set(*node);
        }
    }

    // The given ratio, else the one of the canvas size just read.
    void aspectRatio(const Row<float> &r, GraphicsSettings &graphics) const {
        if (find(r.key)) {
            (*this)(r);
            return;
        }
        graphics.calculateAspectRatio();
        if (!(graphics.aspectRatio >= r.limit.min && graphics.aspectRatio <= r.limit.max)) {
            LOG_ERROR("Settings canvas gives no usable aspect ratio, keeping the default. canvas:%gx%g",
                      static_cast<double>(graphics.canvasWidth), static_cast<double>(graphics.canvasHeight));
            graphics.aspectRatio = r.fallback;
        }
    }

    // A record read over a freshly constructed one. A section that is no object is a
    // type error like any other value of the wrong kind.
    template <typename R>
    static R readRecord(const json &value, const std::string &path) {
        requireObject(value);
        R record{};
        JsonReader reader(value, path);
        settings::visitFields(record, reader);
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

// ---- Writing ----

class JsonWriter {
public:
    template <typename T>
    void operator()(const Row<T> &r) {
        object[r.key] = r.field;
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

    void custom(const char *key, CustomJson &field) { object[key] = field.get(); }

    void aspectRatio(const Row<float> &r, GraphicsSettings &) { (*this)(r); }

    template <typename R>
    static json toJson(R &record) {
        JsonWriter writer;
        settings::visitFields(record, writer);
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

// Builds the parsed value like the library's own parser, but refuses nesting deeper
// than the limit while parsing: copying, dumping and freeing a value walk it
// recursively, so a deep one would overflow the stack long after the read.
class DepthLimitedParser : public nlohmann::detail::json_sax_dom_parser<json> {
public:
    using Base = nlohmann::detail::json_sax_dom_parser<json>;
    explicit DepthLimitedParser(json &result) : Base(result, true) {}

    bool start_object(std::size_t elements) {
        enter();
        return Base::start_object(elements);
    }
    bool end_object() {
        depth--;
        return Base::end_object();
    }
    bool start_array(std::size_t elements) {
        enter();
        return Base::start_array(elements);
    }
    bool end_array() {
        depth--;
        return Base::end_array();
    }

private:
    void enter() {
        if (++depth > SETTINGS_JSON_MAX_DEPTH) {
            throw std::runtime_error("JSON nested deeper than " + std::to_string(SETTINGS_JSON_MAX_DEPTH) +
                                     " levels");
        }
    }

    int depth = 0;
};

// Parses one JSON value; text after it is ignored.
json parseJson(std::istream &stream) {
    json value;
    DepthLimitedParser parser(value);
    json::sax_parse(stream, &parser, json::input_format_t::json, false);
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
    requireObject(value);
    // Each section replaces its record at once: a failing section leaves the earlier
    // ones applied.
    JsonReader reader(value, "");
    settings::visitSettingsFile(reader);
}

namespace {

std::function<void()> &demoSettingsHandler() {
    static std::function<void()> handler;
    return handler;
}

}  // namespace

void setDemoSettingsHandler(std::function<void()> handler) {
    demoSettingsHandler() = std::move(handler);
}

void applyDemoSettingsJson(const json &value) {
    DemoSettings::getInstance() = JsonReader::readRecord<DemoSettings>(value, "");
    WindowSettings::getInstance().calculateCanvas();
    if (demoSettingsHandler()) {
        demoSettingsHandler()();
    }
}

std::string getSettingsJsonString() {
    JsonWriter writer;
    settings::visitSettingsFile(writer);
    return writer.object.dump(4);
}

std::string getDemoSettingsJsonString() {
    return JsonWriter::toJson(DemoSettings::getInstance()).dump(4);
}

std::string getDemoSettingsCompactJsonString() {
    return JsonWriter::toJson(DemoSettings::getInstance()).dump();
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
