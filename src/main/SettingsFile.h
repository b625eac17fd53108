// JSON form of the settings records: reading "settings.json" and "script.json" (or
// JSON texts) over the defaults section by section, and writing them back with
// four-space indentation. Scripts see the same texts as `Settings` and `Settings.demo`.
#pragma once

#include <nlohmann/json.hpp>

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
void applyDemoSettingsJson(const nlohmann::json &json);
