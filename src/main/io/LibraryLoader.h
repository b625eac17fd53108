// Opens a shared library by base name at run time and looks up its functions, so the
// engine runs without libraries it does not link against (libcurl). Only the system's
// library search is used: never the project or the working directory.
#pragma once

#include <string>

class LibraryLoader {
public:
    explicit LibraryLoader(const std::string &name);
    ~LibraryLoader();
    LibraryLoader(const LibraryLoader &) = delete;
    LibraryLoader &operator=(const LibraryLoader &) = delete;

    bool load();
    bool free();
    void *getProcAddress(const std::string &function) const;
    std::string getFilename() const;
    std::string getFileExtension() const;
    bool isLoaded() const { return handle != nullptr; }

private:
    std::string name;
    void *handle = nullptr;
};
