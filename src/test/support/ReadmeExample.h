// The README's example projects as the guide prints them: the files a section shows,
// and a project made of those files with the rest of the example folder beside them.
#pragma once

#include <map>
#include <string>

// The files a section of the README prints, by name: each block follows a line that
// names its file in double quotes, as in "Demo.js": and a blank line. The section runs
// from its heading line (as in "## 3D scenes") to the next heading of level 2 or 3, so
// the files of a subsection are not those of the section around it.
std::map<std::string, std::string> readmeFiles(const std::string &heading);

// Writes the printed files into `directory` and copies every other file of the example
// folder `example` beside them.
void writeExampleProject(const std::map<std::string, std::string> &printed, const std::string &example,
                         const std::string &directory);
