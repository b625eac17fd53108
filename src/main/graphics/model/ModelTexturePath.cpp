// The names a model's texture is looked up under (lexical only: no file system access).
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

std::vector<std::string> getTextureCandidates(const std::string &modelPath, const std::string &texturePath) {
    // The name as written, resolved like every file name (the project first).
    std::vector<std::string> names{texturePath};
    // Exporters mostly write the name relative to the model: beside the model comes
    // next, when the model lies in the project.
    const std::string &project = getProjectPath();
    if (isAbsolutePath(texturePath) || modelPath.compare(0, project.size(), project) != 0) {
        return names;
    }
    const std::string modelName = modelPath.substr(project.size());
    const size_t slash = modelName.rfind('/');
    if (slash == std::string::npos) {
        return names;
    }
    std::string besideModel = modelName.substr(0, slash + 1) + texturePath;
    std::string normalised;
    if (normaliseRelativePath(besideModel, normalised)) {
        besideModel = normalised;
    }
    if (!besideModel.empty() && besideModel != texturePath) {
        names.push_back(besideModel);
    }
    return names;
}
