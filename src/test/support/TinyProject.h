// A project small enough for the player to play in a test: "script.json" with a small
// canvas and a short length, and a "Demo.js".
#pragma once

#include <nlohmann/json.hpp>

#include <string>

struct TinyProject {
    // The demo's length in seconds; the player ends the demo there by itself.
    double length = 0.2;
    // The demo draws nothing: postInit and run of its own keep the library's scene
    // loader and player out of it.
    std::string demo =
        "Demo.prototype.init = function() {};\n"
        "Demo.prototype.postInit = function() {};\n"
        "Demo.prototype.run = function() {};\n"
        "Demo.prototype.deinit = function() {};\n";
    // Keys merged over the defaults of "script.json".
    nlohmann::json settings = nlohmann::json::object();
};

// Writes the project into `directory`, which must exist.
void writeTinyProject(const std::string &directory, const TinyProject &project = TinyProject());
