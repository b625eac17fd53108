// The scripting interface of the engine: one JavaScript heap that runs the compiled-in
// library, the demo and every snippet the player evaluates. ScriptEngineDuktape is
// the only implementation; callers hold this interface.
#pragma once

#include <string>

class Script;

class ScriptEngine {
public:
    virtual ~ScriptEngine() = default;

    // Opens the heap and puts every native binding on the global object.
    virtual bool init() = 0;
    // Releases what the bindings hold and destroys the heap. No evaluation may follow.
    virtual bool exit() = 0;
    // Releases the textured quads handed to scripts and collects the heap's garbage.
    virtual void garbageCollect() = 0;
    // Evaluates code at global level; failures are logged and reported as false.
    virtual bool evalString(const std::string &code) = 0;
    // Evaluates the newest text of a script file and sets its error flag accordingly.
    virtual bool evalScript(Script *script) = 0;
    // Publishes the settings records to scripts as `Settings` and `Settings.demo`.
    virtual void synchronizeSettings() = 0;
};
