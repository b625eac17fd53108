// Lexical path checks for model textures (no file system access beyond the File the
// caller made).
#include "graphics/model/ModelTexturePath.h"

#include "io/File.h"


namespace {

// A leading "/", or a drive ("C:") or URI scheme ("file:") before the first separator.
bool isAbsolutePath(const std::string &path) {
    return !path.empty() && (path[0] == '/' || path.substr(0, path.find('/')).find(':') != std::string::npos);
}

}  // namespace

bool normaliseRelativePath(const std::string &path, std::string &normalised) {
    if (isAbsolutePath(path)) {
        return false;
    }
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string::npos) {
            slash = path.size();
        }
        const std::string part = path.substr(start, slash - start);
        start = slash + 1;
        if (part.empty() || part == ".") {
            continue;
        }
        if (part == "..") {
            if (parts.empty()) {
                return false;
            }
            parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }
    normalised.clear();
    for (const std::string &part : parts) {
        normalised += normalised.empty() ? part : "/" + part;
    }
    return true;
}

TextureCandidates getTextureCandidates(const std::string &modelPath, const std::string &texturePath) {
    TextureCandidates candidates;
    if (isAbsolutePath(texturePath)) {
        candidates.leavesProject = true;
        return candidates;
    }
    bool inside = false;
    std::string normalised;
    if (normaliseRelativePath(texturePath, normalised)) {
        inside = true;
        if (!normalised.empty()) {
            candidates.names.push_back(normalised);
        }
    }
    // The model's own place in the project; a model found elsewhere has none.
    const std::string &project = getProjectPath();
    if (modelPath.compare(0, project.size(), project) == 0) {
        const std::string modelName = modelPath.substr(project.size());
        const size_t slash = modelName.rfind('/');
        const std::string besideModel =
            (slash == std::string::npos ? "" : modelName.substr(0, slash + 1)) + texturePath;
        if (normaliseRelativePath(besideModel, normalised)) {
            inside = true;
            if (!normalised.empty() && (candidates.names.empty() || candidates.names.front() != normalised)) {
                candidates.names.push_back(normalised);
            }
        }
    }
    candidates.leavesProject = !inside;
    return candidates;
}

bool isInsideProject(const File &file, const std::string &name) {
    return file.getEmbeddedResource() != nullptr || file.getFilePath() == getProjectPath() + name;
}
