#include "graphics/model/AssimpLibrary.h"

#include "Logger.h"
#include "io/LibraryLoader.h"

namespace {

template <class T> bool resolve(const LibraryLoader &library, const char *name, T &function) {
    function = reinterpret_cast<T>(library.getProcAddress(name));
    return function != nullptr;
}

bool resolveAll(const LibraryLoader &library, AssimpLibrary &found) {
    return resolve(library, "aiImportFile", found.importFile) &&
           resolve(library, "aiReleaseImport", found.releaseImport) &&
           resolve(library, "aiGetErrorString", found.getErrorString) &&
           resolve(library, "aiGetExtensionList", found.getExtensionList) &&
           resolve(library, "aiAttachLogStream", found.attachLogStream) &&
           resolve(library, "aiDetachAllLogStreams", found.detachAllLogStreams) &&
           resolve(library, "aiEnableVerboseLogging", found.enableVerboseLogging) &&
           resolve(library, "aiGetMaterialColor", found.getMaterialColor) &&
           resolve(library, "aiGetMaterialString", found.getMaterialString) &&
           resolve(library, "aiGetMaterialTextureCount", found.getMaterialTextureCount) &&
           resolve(library, "aiGetMaterialTexture", found.getMaterialTexture);
}

const AssimpLibrary *openLibrary() {
    // Kept open for the rest of the run: scenes it imported live as long as their models.
    static LibraryLoader library("libassimp");
    static AssimpLibrary functions;
    if (!library.load()) {
        LOG_ERROR("Models cannot be loaded: the import library (%s) could not be opened",
                  library.getFilename().c_str());
        return nullptr;
    }
    if (!resolveAll(library, functions)) {
        LOG_ERROR("Models cannot be loaded: the import library (%s) lacks a function the engine uses",
                  library.getFilename().c_str());
        return nullptr;
    }
    return &functions;
}

}  // namespace

const AssimpLibrary *assimpLibrary() {
    static const AssimpLibrary *opened = openLibrary();
    return opened;
}
