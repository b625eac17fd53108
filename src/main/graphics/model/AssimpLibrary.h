// The import library, opened the first time a model needs it: a demo without models
// starts without reading and relocating this large library and the ones it brings.
// Its C functions only; none of its C++ classes cross into the engine.
#pragma once

#include <assimp/cimport.h>
#include <assimp/material.h>

struct AssimpLibrary {
    decltype(&::aiImportFile) importFile = nullptr;
    decltype(&::aiReleaseImport) releaseImport = nullptr;
    decltype(&::aiGetErrorString) getErrorString = nullptr;
    decltype(&::aiGetExtensionList) getExtensionList = nullptr;
    decltype(&::aiAttachLogStream) attachLogStream = nullptr;
    decltype(&::aiDetachAllLogStreams) detachAllLogStreams = nullptr;
    decltype(&::aiEnableVerboseLogging) enableVerboseLogging = nullptr;
    decltype(&::aiGetMaterialColor) getMaterialColor = nullptr;
    decltype(&::aiGetMaterialString) getMaterialString = nullptr;
    decltype(&::aiGetMaterialTextureCount) getMaterialTextureCount = nullptr;
    decltype(&::aiGetMaterialTexture) getMaterialTexture = nullptr;
};

// The library's functions, opened on the first call; none when the library or one of
// its functions is missing (an ERROR says so, once).
const AssimpLibrary *assimpLibrary();
