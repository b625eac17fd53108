// The script engine on Duktape: one heap for the process, protected evaluation with
// errors logged, the settings published as script objects, and every native binding
// installed from the binding tables (script/bindings).
#pragma once

#include "script/ScriptEngine.h"

#include <duktape.h>

class ScriptEngineDuktape : public ScriptEngine {
public:
    // The process-wide engine. Its destructor leaves the heap alone: exit destroys it.
    static ScriptEngine *getInstance();

    bool init() override;
    bool exit() override;
    void garbageCollect() override;
    bool evalString(const std::string &code) override;
    bool evalScript(Script *script) override;
    void synchronizeSettings() override;

    // Installs every binding on the global object; init runs it once.
    bool registerBindings();
    // The heap, null before init and after exit.
    duk_context *getContext() const { return context; }

private:
    ScriptEngineDuktape() = default;
    ScriptEngineDuktape(const ScriptEngineDuktape &) = delete;
    ScriptEngineDuktape &operator=(const ScriptEngineDuktape &) = delete;

    bool isOpen(const char *operation) const;
    // Replaces global Settings (or Settings.demo) with the decoded JSON text.
    bool publishSettings(const std::string &json, bool demo);

    duk_context *context = nullptr;
};
