// Loading, roll-back and unloading of script files in the engine's heap.
#include "script/ScriptDuktape.h"

#include "Logger.h"
#include "script/ScriptEngineDuktape.h"
#include "script/bindings/ScriptBindingState.h"

#include <cctype>

Script *ScriptDuktape::newInstance(const std::string &path) {
    ScriptDuktape *script = new ScriptDuktape(path);
    if (!script->isSupported()) {
        delete script;
        return nullptr;
    }
    return script;
}

ScriptDuktape::~ScriptDuktape() {
    if (loaded) {
        free();
    }
    // Quads a failed load made are held by no loaded script, but by this address.
    ScriptBindingState::getInstance().scriptTextures.release(this);
}

bool ScriptDuktape::isSupported() const {
    std::string extension = getExtension();
    for (char &c : extension) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return extension == "js";
}

bool ScriptDuktape::failed(bool rollback, ScriptLoadingScope &progress) {
    progress.restore();
    if (rollback) {
        return false;
    }
    // The title keeps the error that made the roll-back necessary.
    LoggerTitleHold hold;
    return load(true);
}

bool ScriptDuktape::load(bool rollback) {
    // Taken before anything else, so that a rolled-back file is not seen as modified
    // again until it changes once more.
    setLastLoaded(getLastModified());
    setError(true);
    ScriptLoadingScope progress;
    const char *path = getFilePath().c_str();
    if (!isFile()) {
        LOG_ERROR("Not a file. file:'%s'", path);
        return false;
    }
    if (!isSupported()) {
        LOG_ERROR("File type not supported. file:'%s'", path);
        return false;
    }
    if (rollback && newestIsRollback) {
        LOG_ERROR("Previous version failed as well, script stays in error until the file changes. file:'%s'", path);
        return false;
    }
    if (!loadRaw(rollback ? 1 : 0)) {
        LOG_ERROR("Could not load file. file:'%s'", path);
        return false;
    }
    newestIsRollback = rollback;
    if (loaded) {
        free();
    }
    // What an attempt that failed before this one made is nobody's any more.
    ScriptBindingState::getInstance().scriptTextures.release(this);
    ScriptHolderScope holder(this);
    if (!preLoadCode.empty() && !evalCode(preLoadCode)) {
        return failed(rollback, progress);
    }
    if (!ScriptEngineDuktape::getInstance()->evalScript(this)) {
        compareFiles();
        return failed(rollback, progress);
    }
    if (!postLoadCode.empty() && !evalCode(postLoadCode)) {
        compareFiles();
        return failed(rollback, progress);
    }
    LOG_AT(isRefreshable() ? LOG_LEVEL_INFO : LOG_LEVEL_DEBUG, "Loaded script. file:'%s', pointer:%p", path,
           static_cast<void *>(this));
    loaded = true;
    setError(false);
    return true;
}

void ScriptDuktape::free() {
    if (!preFreeCode.empty()) {
        evalCode(preFreeCode);
    }
    if (!postFreeCode.empty()) {
        evalCode(postFreeCode);
    }
    // Only this script's holds go: quads that other scripts still use stay.
    ScriptBindingState::getInstance().scriptTextures.release(this);
    ScriptEngineDuktape::getInstance()->garbageCollect();
    loaded = false;
    LOG_DEBUG("Deinitialized script. file:'%s', pointer:%p", getFilePath().c_str(), static_cast<void *>(this));
}

bool ScriptDuktape::evalCode(const std::string &code) {
    if (code.empty()) {
        return true;
    }
    ScriptHolderScope holder(this);
    if (ScriptEngineDuktape::getInstance()->evalString(code)) {
        return true;
    }
    setError(true);
    compareFiles();
    return false;
}
