// The settings records: every tunable value of the engine, one process-wide instance
// of each, read and written directly by any subsystem. "settings.json" holds the gui,
// window, audio and logger records and the showMenu flag; "script.json" holds the
// demo's own definition. JSON reading and writing live in SettingsFile.
#pragma once

#include "graphics/Color.h"

#include <nlohmann/json.hpp>

#include <cstdint>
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
    static GuiSettings &getInstance();

    std::string projectPath;
    std::string logFile = "stdout.log";
    bool logFileAppend = false;
    bool tool = false;
    bool profiler = false;
    bool profilerListener = true;
    bool editor = false;
    int32_t fileModifyGracePeriod = 25;
    int32_t largeFileModifyGracePeriod = 100;
    int32_t fileRefreshThreadSleep = 150;
    int32_t fileHistorySize = 1;
    std::string gnuRocketHost = "localhost";
    uint16_t gnuRocketPort = 1338;
    double startPosition = 0.0;
    std::string glslValidatorHealthCommand = "glslangValidator -v";
    std::string glslValidatorCommand = "glslangValidator -d -S <type> <file>";
    bool glslValidator = true;
    std::string diffHealthCommand = "diff --version";
    std::string diffCommand = "diff --ignore-all-space --unified '<oldFile>' '<newFile>'";
    bool diff = true;
};

class WindowSettings {
public:
    WindowSettings();
    static WindowSettings &getInstance();

    void setDimensions(uint32_t width, uint32_t height);
    // Recomputes the canvas rectangle from the window size and the demo's aspect ratio.
    void calculateCanvas();

    uint32_t height = 1080;
    uint32_t width = 1920;
    bool fullscreen = true;
    bool verticalSync = true;
    uint32_t canvasX = 0;
    uint32_t canvasY = 0;
    uint32_t canvasHeight = 0;
    uint32_t canvasWidth = 0;
};

class AudioSettings {
public:
    static AudioSettings &getInstance();

    bool mute = false;
    bool capture = false;
    bool timeSource = false;
    uint16_t samples = 4096;
    double captureMixVolume = 1.0;
    std::string device;
};

class LoggerSettings {
public:
    static LoggerSettings &getInstance();

    bool showMessageBox = true;
    int32_t logLevel = 3;
    int32_t exitLogLevel = 5;
    int32_t titleLogLevel = 3;
    int32_t pauseLogLevel = 3;
    uint64_t duplicateLogGracePeriod = 1000;
};

class FftSettings {
public:
    bool enable = false;
    double divisor = 25.0;
    double clipMin = 0.0;
    double clipMax = 1.0;
    uint32_t size = 256;
    uint32_t history = 16;
};

class ModelSettings {
public:
    bool joinIdenticalVertices = true;
    bool triangulate = true;
    bool generateNormals = true;
    bool validate = true;
    bool removeRedundant = true;
    bool fixInvalidData = true;
    bool optimizeMeshes = false;
    bool optimizeGraph = false;
};

class GraphicsSettings {
public:
    GraphicsSettings();

    void setCanvasDimensions(float width, float height);
    void calculateAspectRatio();

    std::string shaderProgramDefault = "Default";
    std::string shaderProgramDefaultShadow = "DefaultPlain";
    ModelSettings model;
    std::vector<DisplayMode> displayModes;
    Color clearColor{0.0, 0.0, 0.0, 0.0};
    int32_t defaultTextureDataType = 0;
    int32_t defaultTextureTargetType = 0;
    int32_t defaultTextureType = 0;
    int32_t defaultTextureFilter = 2;
    int32_t defaultTextureWrap = 2;
    int32_t defaultTextureFormat = 0;
    int32_t defaultFboTextureFilter = 2;
    int32_t defaultFboTextureWrap = 2;
    float canvasHeight = 1080.0f;
    float canvasWidth = 1920.0f;
    float aspectRatio = 1920.0f / 1080.0f;
    uint32_t maxTextureUnits = 4;
    uint32_t maxActiveLightCount = 4;
    int32_t openGlMajorVersion = 3;
    int32_t openGlMinorVersion = 3;
};

class DemoSettings {
public:
    static DemoSettings &getInstance();

    FftSettings fft;
    GraphicsSettings graphics;
    double length = -1.0;
    std::string song = "music.ogg";
    bool songLoop = false;
    double targetFps = 500.0;
    double beatsPerMinute = 100.0;
    double rowsPerBeat = 8.0;
    std::string title = "AV experience";
    std::string rocketXmlFile = "sync.rocket";
    std::string midiManagerFile = "syncMidi.json";
    nlohmann::json custom = nlohmann::json::object();
    bool networking = false;
};

// Whether the start menu runs before the main window opens ("showMenu").
bool &showMenu();
