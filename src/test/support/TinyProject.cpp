/*
 * Writes script.json, built from fixed defaults with the project's settings merged over them as a
 * JSON merge patch (so null removes a key), and then Demo.js.
 */
#include "support/TinyProject.h"

#include "support/TestSupport.h"

void writeTinyProject(const std::string &directory, const TinyProject &project) {
    nlohmann::json settings = {
        {"title", "Tiny"},
        {"length", project.length},
        // No music unless a test brings its own.
        {"song", ""},
        {"graphics", {{"canvasWidth", 64}, {"canvasHeight", 36}}},
    };
    settings.merge_patch(project.settings);
    writeTextFile(directory + "/script.json", settings.dump(4));
    writeTextFile(directory + "/Demo.js", project.demo);
}
