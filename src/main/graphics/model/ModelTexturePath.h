// Where a model's texture is looked up: the name the model file gives, like any file
// name of the demo, then beside the model.
#pragma once

#include <string>
#include <vector>

// The path made plain ("a/./b/../c" is "a/c", "a/.." is ""); false when it is absolute
// (a leading "/", a drive or URI prefix such as "C:" or "file:") or climbs above where
// it starts.
bool normaliseRelativePath(const std::string &path, std::string &normalised);

// The names to look a model's texture up under, in order: the name as written
// (resolved like every file name, against the project first), then the name beside the
// model when the model lies in the project. `modelPath` is the model's resolved path,
// `texturePath` uses "/" separators.
std::vector<std::string> getTextureCandidates(const std::string &modelPath, const std::string &texturePath);
