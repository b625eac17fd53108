// One JavaScript source file run in the engine's heap, with the code snippets its
// owner wraps around it: pre-load and post-load code around its text, pre-free and
// post-free code when it is unloaded. ScriptDuktape is the implementation.
#pragma once

#include "io/File.h"

#include <string>

class Script : public File {
public:
    // Every failed evaluation of a script can show its diff against the previous version.
    explicit Script(const std::string &path) : File(path) { setDiffEnabled(true); }

    // Runs the pre-free and post-free code and collects garbage.
    virtual void free() = 0;
    virtual void setPreLoadCode(const std::string &code) = 0;
    virtual void setPostLoadCode(const std::string &code) = 0;
    virtual void setPreFreeCode(const std::string &code) = 0;
    virtual void setPostFreeCode(const std::string &code) = 0;
    // Evaluates code in the script's heap; a failure flags the script in error.
    virtual bool evalCode(const std::string &code) = 0;
};
