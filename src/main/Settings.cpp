// The settings records' constructors, whose defaults come from the settings table,
// and the canvas rectangle that letterboxes the demo into the window.
#include "Settings.h"

#include "SettingsTable.h"

#include <nlohmann/json.hpp>

#include <limits>

// Function-local statics build the records on first use; the demo settings are
// always built before the window settings because the canvas needs their aspect ratio.
GuiSettings &GuiSettings::getInstance() {
    static GuiSettings instance;
    return instance;
}

WindowSettings &WindowSettings::getInstance() {
    static WindowSettings instance;
    return instance;
}

AudioSettings &AudioSettings::getInstance() {
    static AudioSettings instance;
    return instance;
}

LoggerSettings &LoggerSettings::getInstance() {
    static LoggerSettings instance;
    return instance;
}

DemoSettings &DemoSettings::getInstance() {
    static DemoSettings instance;
    return instance;
}

bool &showMenu() {
    static bool flag = true;
    return flag;
}

GuiSettings::GuiSettings() {
    settings::applyDefaults(*this);
}

AudioSettings::AudioSettings() {
    settings::applyDefaults(*this);
}

LoggerSettings::LoggerSettings() {
    settings::applyDefaults(*this);
}

FftSettings::FftSettings() {
    settings::applyDefaults(*this);
}

ModelSettings::ModelSettings() {
    settings::applyDefaults(*this);
}

DemoSettings::DemoSettings() {
    settings::applyDefaults(*this);
}

CustomJson::CustomJson() : value(std::make_shared<const nlohmann::json>(nlohmann::json::object())) {}

const nlohmann::json &CustomJson::get() const {
    return *value;
}

void CustomJson::set(const nlohmann::json &newValue) {
    value = std::make_shared<const nlohmann::json>(newValue);
}

WindowSettings::WindowSettings() {
    settings::applyDefaults(*this);
    setDimensions(width, height);
}

void WindowSettings::setDimensions(uint32_t newWidth, uint32_t newHeight) {
    width = newWidth;
    height = newHeight;
    calculateCanvas();
}

void WindowSettings::calculateCanvas() {
    float aspectRatio = DemoSettings::getInstance().graphics.aspectRatio;
    // The ratio is only meaningful when positive and finite; anything else (a canvas
    // of 0 in "script.json") letterboxes nothing and uses the whole window.
    if (!(aspectRatio > 0.0f) || aspectRatio == std::numeric_limits<float>::infinity()) {
        canvasWidth = width;
        canvasHeight = height;
        canvasX = 0;
        canvasY = 0;
        return;
    }
    // Clamped before the conversion: a huge ratio must not overflow the integer.
    double w = static_cast<double>(static_cast<float>(height) * aspectRatio) + 0.5;
    double h = static_cast<double>(static_cast<float>(width) / aspectRatio) + 0.5;
    canvasWidth = w > width ? width : static_cast<uint32_t>(w);
    canvasHeight = h > height ? height : static_cast<uint32_t>(h);
    canvasX = static_cast<uint32_t>(static_cast<float>(width - canvasWidth) / 2.0f);
    canvasY = static_cast<uint32_t>(static_cast<float>(height - canvasHeight) / 2.0f);
}

GraphicsSettings::GraphicsSettings() {
    settings::applyDefaults(*this);
    // The settings default differs from the colour type's opaque white.
    clearColor = Color(0.0, 0.0, 0.0, 0.0);
    setCanvasDimensions(canvasWidth, canvasHeight);
    displayModes.clear();
    displayModes.emplace_back(1920, 1080);
    displayModes.emplace_back(1280, 720);
    displayModes.emplace_back(1024, 768);
    displayModes.emplace_back(800, 600);
    displayModes.emplace_back(640, 480);
}

void GraphicsSettings::setCanvasDimensions(float width, float height) {
    canvasWidth = width;
    canvasHeight = height;
    calculateAspectRatio();
}

void GraphicsSettings::calculateAspectRatio() {
    aspectRatio = canvasWidth / canvasHeight;
}
