// dlopen/dlsym behind LibraryLoader. A base name is tried with the ".so" suffix first,
// then as the platform's versioned name of that library (the unversioned ".so" link only
// exists where development files are installed).
#include "io/LibraryLoader.h"

#include "Logger.h"

#include <dlfcn.h>

namespace {

// Pairs a base name with the versioned file name tried when the base name plus ".so" does not
// open.
struct PlatformName {
    const char *baseName;
    const char *fileName;
};

// Matched only against the exact base name: "libcurl-x64" tries "libcurl-x64.so" first, then
// "libcurl.so.4".
const PlatformName platformNames[] = {
    {"libcurl-x64", "libcurl.so.4"},
    {"libassimp", "libassimp.so.5"},
    {"libtheoradec", "libtheoradec.so.1"},
    {"librtmidi", "librtmidi.so.6"},
};

// A name with a directory part would be looked up relative to the working directory
// unless it is absolute; only absolute paths and bare names are accepted.
bool isSearchableName(const std::string &fileName) {
    // For example, "/opt/lib/a.so" and "a.so" pass, while "lib/a.so" and the empty name are
    // refused.
    return !fileName.empty() && (fileName[0] == '/' || fileName.find('/') == std::string::npos);
}

}  // namespace

LibraryLoader::LibraryLoader(const std::string &name) : name(name) {}

LibraryLoader::~LibraryLoader() {
    free();
}

std::string LibraryLoader::getFileExtension() const {
    return ".so";
}

std::string LibraryLoader::getFilename() const {
    return name + getFileExtension();
}

// On return, fileName holds the last name tried, so it names the opened file on success. RTLD_NOW
// resolves every symbol at open, so a missing dependency fails here and not at a first call.
// RTLD_LOCAL keeps the library's symbols out of later lookups by other libraries.
void *LibraryLoader::open(std::string &fileName) const {
    fileName = getFilename();
    void *opened = nullptr;
    if (isSearchableName(fileName)) {
        opened = dlopen(fileName.c_str(), RTLD_NOW | RTLD_LOCAL);
        for (const PlatformName &platformName : platformNames) {
            // Once one name has opened, no later entry is tried.
            if (opened == nullptr && name == platformName.baseName) {
                fileName = platformName.fileName;
                opened = dlopen(fileName.c_str(), RTLD_NOW | RTLD_LOCAL);
            }
        }
    }
    return opened;
}

bool LibraryLoader::preload() {
    if (handle == nullptr) {
        std::string fileName;
        // An open handle is kept, so the library stays in memory until free().
        handle = open(fileName);
    }
    return handle != nullptr;
}

bool LibraryLoader::load() {
    if (handle != nullptr) {
        // A loaded library is closed and opened again, so load() always returns a fresh open.
        free();
    }
    std::string fileName;
    handle = open(fileName);
    if (handle == nullptr) {
        // The handle is null here, and the name shown is the ".so" one, even when a versioned name
        // was tried last.
        LOG_WARNING("Could not load dynamic library! library:%p/%s", handle, getFilename().c_str());
        return false;
    }
    LOG_DEBUG("Dynamically loaded library. %p/%s", handle, fileName.c_str());
    return true;
}

bool LibraryLoader::loadFunctions(const std::function<bool(const LibraryLoader &)> &resolveAll,
                                  const char *consequence, const char *what) {
    if (!load()) {
        LOG_ERROR("%s: %s (%s) could not be opened", consequence, what, getFilename().c_str());
        return false;
    }
    // resolveAll receives this loader so it can call resolve() for each function pointer it keeps.
    if (!resolveAll(*this)) {
        LOG_ERROR("%s: %s (%s) lacks a function the engine uses", consequence, what, getFilename().c_str());
        return false;
    }
    return true;
}

bool LibraryLoader::free() {
    if (handle == nullptr) {
        return true;
    }
    // On failure the handle stays set, and isLoaded() stays true.
    if (dlclose(handle) != 0) {
        LOG_WARNING("Could not free dynamic library! library:%p/%s", handle, getFilename().c_str());
        return false;
    }
    handle = nullptr;
    return true;
}

void *LibraryLoader::getProcAddress(const std::string &function) const {
    void *address = nullptr;
    if (handle != nullptr && !function.empty()) {
        // Clears any earlier dynamic-linker error, so a later dlerror() reports only this lookup.
        dlerror();
        address = dlsym(handle, function.c_str());
    }
    // This also logs when nothing is loaded or the name is empty.
    if (address == nullptr) {
        LOG_ERROR("Could not dynamic load library function! library:%p/%s, function:'%s'", handle,
                  getFilename().c_str(), function.c_str());
    }
    return address;
}
