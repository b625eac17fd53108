// Where a model's texture may be looked up: inside the project only. A model file
// names its textures freely ("../../secret.png", "C:\Users\...\wood.png"); such a
// name is read as a path relative to the project, and one that leaves the project is
// not followed.
#pragma once

#include <string>
#include <vector>

class File;

// The path made plain ("a/./b/../c" is "a/c", "a/.." is ""); false when it is absolute
// (a leading "/", a drive or URI prefix such as "C:" or "file:") or climbs above where
// it starts.
bool normaliseRelativePath(const std::string &path, std::string &normalised);

struct TextureCandidates {
    // The project-relative names to look the texture up under, in order: the name as
    // written, then the name beside the model (when the model lies in the project).
    std::vector<std::string> names;
    // Every way of reading the path leaves the project: it is absolute, or climbs out
    // both from the project and from the model's place.
    bool leavesProject = false;
};

// `modelPath` is the model's resolved path, `texturePath` uses "/" separators.
TextureCandidates getTextureCandidates(const std::string &modelPath, const std::string &texturePath);

// Whether `file`, made from the project-relative `name`, was found in the project (or
// among the compiled-in files) rather than through the working directory.
bool isInsideProject(const File &file, const std::string &name);
