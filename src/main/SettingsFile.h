// JSON form of the settings records: reading "settings.json" and "script.json" (or
// JSON texts) over the defaults section by section, and writing them back with
// four-space indentation. Scripts see the same texts as `Settings` and `Settings.demo`.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <string>

bool loadSettings(const std::string &name);
bool loadSettingsFromString(const std::string &text);
bool saveSettings(const std::string &name);
std::string getSettingsJsonString();
void applySettingsJson(const nlohmann::json &json);
// The file that loadSettings and saveSettings use when given an empty name.
std::string &settingsFileName();

bool loadDemoSettings(const std::string &name);
bool loadDemoSettingsFromString(const std::string &text);
bool saveDemoSettings(const std::string &name);
std::string getDemoSettingsJsonString();
// The same without indentation: what scripts are handed, in time linear in its size
// however deep the "custom" value is nested.
std::string getDemoSettingsCompactJsonString();
void applyDemoSettingsJson(const nlohmann::json &json);
// Called after demo settings were read, from a file or a text: the frame counter, the
// clock and the sync take their frame rate, tempo and rows per beat from them. The
// player installs it; none by default.
void setDemoSettingsHandler(std::function<void()> handler);

// Deepest nesting of arrays and objects that a settings text may have; a deeper one is
// refused while it is parsed, before anything walks it recursively.
constexpr int SETTINGS_JSON_MAX_DEPTH = 256;
