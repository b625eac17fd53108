/*
 * Opens the import library and fills one static AssimpLibrary with its C functions, resolved by
 * name. The result, or null when the library or any function is missing, is worked out once and
 * returned on every call.
 */
#include "graphics/model/AssimpLibrary.h"

#include "io/LibraryLoader.h"

namespace {

bool resolveAll(const LibraryLoader &library, AssimpLibrary &found) {
    // The && chain stops at the first name that fails to resolve, so the members after it stay
    // null.
    return library.resolve("aiImportFile", found.importFile) &&
           library.resolve("aiReleaseImport", found.releaseImport) &&
           library.resolve("aiGetErrorString", found.getErrorString) &&
           library.resolve("aiGetExtensionList", found.getExtensionList) &&
           library.resolve("aiAttachLogStream", found.attachLogStream) &&
           library.resolve("aiDetachAllLogStreams", found.detachAllLogStreams) &&
           library.resolve("aiEnableVerboseLogging", found.enableVerboseLogging) &&
           library.resolve("aiGetMaterialColor", found.getMaterialColor) &&
           library.resolve("aiGetMaterialString", found.getMaterialString) &&
           library.resolve("aiGetMaterialTextureCount", found.getMaterialTextureCount) &&
           library.resolve("aiGetMaterialTexture", found.getMaterialTexture);
}

const AssimpLibrary *openLibrary() {
    // Kept open for the rest of the run: scenes it imported live as long as their models.
    static LibraryLoader library("libassimp");
    static AssimpLibrary functions;
    const bool opened = library.loadFunctions(
        [](const LibraryLoader &loaded) { return resolveAll(loaded, functions); },
        "Models cannot be loaded", "the import library");
    return opened ? &functions : nullptr;
}

}  // namespace

const AssimpLibrary *assimpLibrary() {
    // openLibrary runs only on the first call; later calls, even after a failure, return the same
    // pointer without retrying.
    static const AssimpLibrary *opened = openLibrary();
    return opened;
}
