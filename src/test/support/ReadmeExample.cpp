// The README's example projects as the guide prints them.
#include "support/ReadmeExample.h"

#include "support/BuildPaths.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <filesystem>
#include <regex>

// The heading must fill a whole line, so "## 3D" does not match "## 3D scenes"; a heading that is
// absent gives an empty map.
std::map<std::string, std::string> readmeFiles(const std::string &heading) {
    const std::string readme = readTextFile(std::string(engineSourceDir) + "/README.md");
    std::map<std::string, std::string> files;
    const size_t start = readme.find("\n" + heading + "\n");
    if (start == std::string::npos) {
        return files;
    }
    // Searching from start + 1 skips the section's own leading newline; when no later heading
    // exists, both finds give npos and the section runs to the end of the README.
    const size_t end = std::min(readme.find("\n## ", start + 1), readme.find("\n### ", start + 1));
    const std::string section = readme.substr(start, end - start);
    static const std::regex opening("\n\"([^\"\n]+)\":\n\n```[a-z]*\n");
    for (std::sregex_iterator it(section.begin(), section.end(), opening), last; it != last; ++it) {
        const size_t from = static_cast<size_t>(it->position() + it->length());
        // Searching from from - 1 also finds a closing fence directly after the opening line. The
        // kept text ends with the newline before the fence, so "```js\nx\n```\n" gives "x\n".
        const size_t close = section.find("\n```\n", from - 1);
        if (close != std::string::npos) {
            // A name printed twice keeps its last block.
            files[(*it)[1].str()] = section.substr(from, close + 1 - from);
        }
    }
    return files;
}

void writeExampleProject(const std::map<std::string, std::string> &printed, const std::string &example,
                         const std::string &directory) {
    namespace fs = std::filesystem;
    for (const auto &[name, text] : printed) {
        writeTextFile(directory + "/" + name, text);
    }
    // The iterator visits a directory before its contents, so its folder exists before any file is
    // copied into it; a file whose relative path matches a printed name is skipped so the printed
    // text stands.
    for (const fs::directory_entry &entry : fs::recursive_directory_iterator(example)) {
        const std::string name = fs::relative(entry.path(), example).string();
        if (entry.is_directory()) {
            fs::create_directories(directory + "/" + name);
        } else if (printed.count(name) == 0) {
            fs::copy_file(entry.path(), directory + "/" + name);
        }
    }
}
