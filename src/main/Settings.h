// The settings records: every tunable value of the engine, one process-wide instance
// of each, read and written directly by any subsystem. "settings.json" holds the gui,
// window, audio and logger records and the showMenu flag; "script.json" holds the
// demo's own definition. The defaults, limits, JSON keys and command-line options of
// every field are listed once, in SettingsTable.h; JSON reading and writing live in
// SettingsFile.
#pragma once

#include "graphics/Color.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class DisplayMode {
public:
    DisplayMode() = default;
    DisplayMode(uint32_t width, uint32_t height) : width(width), height(height) {}

    uint32_t width = 0;
    uint32_t height = 0;
};

class GuiSettings {
public:
    GuiSettings();
    static GuiSettings &getInstance();

    std::string projectPath;
    std::string logFile;
    bool logFileAppend;
    bool tool;
    bool profiler;
    bool profilerListener;
    bool editor;
    int32_t fileModifyGracePeriod;
    int32_t largeFileModifyGracePeriod;
    int32_t fileRefreshThreadSleep;
    int32_t fileHistorySize;
    std::string gnuRocketHost;
    uint16_t gnuRocketPort;
    double startPosition;
    std::string glslValidatorHealthCommand;
    std::string glslValidatorCommand;
    bool glslValidator;
    std::string diffHealthCommand;
    std::string diffCommand;
    bool diff;
};

class WindowSettings {
public:
    WindowSettings();
    static WindowSettings &getInstance();

    void setDimensions(uint32_t width, uint32_t height);
    // Recomputes the canvas rectangle from the window size and the demo's aspect ratio.
    void calculateCanvas();

    uint32_t height;
    uint32_t width;
    bool fullscreen;
    bool verticalSync;
    uint32_t canvasX = 0;
    uint32_t canvasY = 0;
    uint32_t canvasHeight = 0;
    uint32_t canvasWidth = 0;
};

class AudioSettings {
public:
    AudioSettings();
    static AudioSettings &getInstance();

    bool mute;
    bool capture;
    bool timeSource;
    uint16_t samples;
    double captureMixVolume;
    std::string device;
};

class LoggerSettings {
public:
    LoggerSettings();
    static LoggerSettings &getInstance();

    bool showMessageBox;
    int32_t logLevel;
    int32_t exitLogLevel;
    int32_t titleLogLevel;
    int32_t pauseLogLevel;
    uint64_t duplicateLogGracePeriod;
};

class FftSettings {
public:
    FftSettings();
    bool enable;
    double divisor;
    double clipMin;
    double clipMax;
    uint32_t size;
    uint32_t history;
};

class ModelSettings {
public:
    ModelSettings();
    bool joinIdenticalVertices;
    bool triangulate;
    bool generateNormals;
    bool validate;
    bool removeRedundant;
    bool fixInvalidData;
    bool optimizeMeshes;
    bool optimizeGraph;
};

class GraphicsSettings {
public:
    GraphicsSettings();

    void setCanvasDimensions(float width, float height);
    void calculateAspectRatio();

    std::string shaderProgramDefault;
    std::string shaderProgramDefaultShadow;
    ModelSettings model;
    std::vector<DisplayMode> displayModes;
    Color clearColor;
    int32_t defaultTextureDataType;
    int32_t defaultTextureTargetType;
    int32_t defaultTextureType;
    int32_t defaultTextureFilter;
    int32_t defaultTextureWrap;
    int32_t defaultTextureFormat;
    int32_t defaultFboTextureFilter;
    int32_t defaultFboTextureWrap;
    float canvasHeight;
    float canvasWidth;
    float aspectRatio;
    uint32_t maxTextureUnits;
    uint32_t maxActiveLightCount;
    // No key: every demo runs with an OpenGL 3.3 core context.
    int32_t openGlMajorVersion = 3;
    int32_t openGlMinorVersion = 3;
};

// The free-form "custom" value of "script.json". It is never changed in place, so
// copies of the demo settings share it instead of walking a value of any size; only
// the few files that look inside it include the JSON library's header.
class CustomJson {
public:
    CustomJson();
    const nlohmann::json &get() const;
    void set(const nlohmann::json &value);

private:
    std::shared_ptr<const nlohmann::json> value;
};

class DemoSettings {
public:
    DemoSettings();
    static DemoSettings &getInstance();

    FftSettings fft;
    GraphicsSettings graphics;
    double length;
    std::string song;
    bool songLoop;
    double targetFps;
    double beatsPerMinute;
    double rowsPerBeat;
    std::string title;
    std::string rocketXmlFile;
    std::string midiManagerFile;
    CustomJson custom;
    bool networking;
};

// Whether the start menu runs before the main window opens ("showMenu").
bool &showMenu();
