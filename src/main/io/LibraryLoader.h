// Opens a shared library by base name at run time and looks up its functions, so the
// engine runs without libraries it does not link against (libcurl). Only the system's
// library search is used: never the project or the working directory.
#pragma once

#include <functional>
#include <string>

class LibraryLoader {
public:
    explicit LibraryLoader(const std::string &name);
    ~LibraryLoader();
    LibraryLoader(const LibraryLoader &) = delete;
    LibraryLoader &operator=(const LibraryLoader &) = delete;

    bool load();
    // load(), then `resolveAll` for the functions the caller keeps; false when either
    // fails, with an ERROR "<consequence>: <what> (<file>) could not be opened" or
    // "... lacks a function the engine uses".
    bool loadFunctions(const std::function<bool(const LibraryLoader &)> &resolveAll, const char *consequence,
                       const char *what);
    // Opens the library without a word, so that a later load() of the same library by
    // another loader finds it in memory: a thread takes the cost of reading and
    // relocating it off its caller's path. False when it cannot be opened.
    bool preload();
    bool free();
    void *getProcAddress(const std::string &function) const;
    // Sets `function` to the named function of the library; false (logged) when missing.
    template <class T> bool resolve(const char *name, T &function) const {
        function = reinterpret_cast<T>(getProcAddress(name));
        return function != nullptr;
    }
    std::string getFilename() const;
    std::string getFileExtension() const;
    bool isLoaded() const { return handle != nullptr; }

private:
    // The opened handle and the file name that opened it; none when neither name opens.
    void *open(std::string &fileName) const;

    std::string name;
    void *handle = nullptr;
};
