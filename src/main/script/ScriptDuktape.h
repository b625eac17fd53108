// A script file in the Duktape engine: loading evaluates pre-load code, the newest
// text and post-load code; a failed reload rolls back once to the previous text.
// Also declares the script resource manager, MemoryManager<Script>.
#pragma once

#include "io/MemoryManager.h"
#include "script/Script.h"

class ScriptLoadingScope;

class ScriptDuktape : public Script {
public:
    // The script for `path`, or null when the path is not a ".js" file.
    static Script *newInstance(const std::string &path);

    explicit ScriptDuktape(const std::string &path) : Script(path) {}
    // A loaded script runs its pre-free and post-free code first.
    ~ScriptDuktape() override;

    bool isSupported() const override;
    bool load(bool rollback) override;
    void free() override;
    void setPreLoadCode(const std::string &code) override { preLoadCode = code; }
    void setPostLoadCode(const std::string &code) override { postLoadCode = code; }
    void setPreFreeCode(const std::string &code) override { preFreeCode = code; }
    void setPostFreeCode(const std::string &code) override { postFreeCode = code; }
    bool evalCode(const std::string &code) override;

    bool isScriptLoaded() const { return loaded; }

private:
    // After a failure: the loading progress the attempt announced is dropped, then one
    // roll-back to the previous version, unless this already is one.
    bool failed(bool rollback, ScriptLoadingScope &progress);

    std::string postLoadCode;
    std::string preLoadCode;
    std::string preFreeCode;
    std::string postFreeCode;
    bool loaded = false;
    // The newest version is a copy of an older one made by a roll-back. Rolling back
    // again would bring back the very version that failed before, and a demo whose
    // frame fails in both would swap between them every frame; it stays in error.
    bool newestIsRollback = false;
};

template <> struct MemoryManagerTraits<Script> {
    static constexpr const char *name = "Script";
    static Script *newInstance(const std::string &path) { return ScriptDuktape::newInstance(path); }
};
