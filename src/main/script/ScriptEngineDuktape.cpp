// Heap lifetime, protected evaluation, settings publishing and garbage collection.
// Errors thrown by scripts or bindings stay inside Duktape's protected calls (built
// with C++ exceptions, see cmake/Duktape.cmake); nothing leaves the engine.
#include "script/ScriptEngineDuktape.h"

#include "Logger.h"
#include "SettingsFile.h"
#include "script/Script.h"
#include "script/ScriptBytecode.h"
#include "script/ScriptErrorReport.h"
#include "script/ScriptText.h"
#include "script/bindings/ScriptBindingState.h"
#include "script/bindings/ScriptBindings.h"

#include <exception>

namespace {

duk_ret_t installBindings(duk_context *ctx, void *) {
    getScriptBindings().install(ctx);
    return 0;
}

// Logs the thrown value on top of the stack in the name of `function`: the error at
// the demo's file and line in the entry itself and, when it has one, the stack trace
// as a separate entry. Leaves the value in its place.
void logThrownValue(duk_context *ctx, const char *function, const char *format, const char *subject) {
    ScriptErrorReport report = describeThrownValue(ctx);
    logger(__FILE__, function, __LINE__, LOG_LEVEL_ERROR, format, subject, report.text.c_str());
    if (!report.stack.empty()) {
        logger(__FILE__, function, __LINE__, LOG_LEVEL_INFO, "Script stack trace:\n%s", report.stack.c_str());
    }
}

struct PublishRequest {
    const char *json;
    bool demo;
};

duk_ret_t publishDecoded(duk_context *ctx, void *udata) {
    const PublishRequest *request = static_cast<const PublishRequest *>(udata);
    duk_push_global_object(ctx);
    if (request->demo) {
        duk_get_prop_string(ctx, -1, "Settings");
    }
    duk_push_string(ctx, request->json);
    duk_json_decode(ctx, -1);
    // Like the assignment in script: on a Settings that is no object this throws.
    duk_put_prop_string(ctx, -2, request->demo ? "demo" : "Settings");
    return 0;
}

}  // namespace

ScriptEngine *ScriptEngineDuktape::getInstance() {
    static ScriptEngineDuktape instance;
    return &instance;
}

bool ScriptEngineDuktape::init() {
    LOG_DEBUG("Initializing scripting.");
    context = duk_create_heap(nullptr, nullptr, nullptr, nullptr, nullptr);
    if (!context) {
        LOG_FATAL("Failed to create heap.");
        return false;
    }
    return registerBindings();
}

bool ScriptEngineDuktape::registerBindings() {
    bool ok = duk_safe_call(context, installBindings, nullptr, 0, 1) == DUK_EXEC_SUCCESS;
    if (!ok) {
        LOG_ERROR("Could not register script bindings: %s", duk_safe_to_string(context, -1));
    }
    duk_pop(context);
    return ok;
}

bool ScriptEngineDuktape::isOpen(const char *operation) const {
    if (!context) {
        LOG_ERROR("Script engine is not initialized. operation:'%s'", operation);
        return false;
    }
    return true;
}

bool ScriptEngineDuktape::exit() {
    LOG_DEBUG("Deinitializing scripting.");
    ScriptBindingState::getInstance().releaseGraphics();
    ScriptBindingState::getInstance().releaseNetwork();
    if (context) {
        duk_destroy_heap(context);
        context = nullptr;
    }
    return true;
}

// The quads scripts hold are not released here: each script lets go of its own when
// it is freed (ScriptDuktape::free), so one script's release never takes another's.
void ScriptEngineDuktape::garbageCollect() {
    if (!isOpen("garbageCollect")) {
        return;
    }
    // A second pass collects what the finalizers of the first one released.
    duk_gc(context, 0);
    duk_gc(context, 0);
}

bool ScriptEngineDuktape::evalString(const std::string &code) {
    if (!isOpen("evalString")) {
        return false;
    }
    duk_push_string(context, code.c_str());
    bool ok = duk_peval(context) == DUK_EXEC_SUCCESS;
    if (!ok) {
        logThrownValue(context, __func__, "eval failed for '%s': %s\n", code.c_str());
    }
    duk_pop(context);
    return ok;
}

bool ScriptEngineDuktape::evalScript(Script *script) {
    if (!isOpen("evalScript")) {
        script->setError(true);
        return false;
    }
    const char *source = script->getData();
    const size_t length = source ? static_cast<size_t>(script->getDataSize()) : 0;
    const bool compiledIn = script->getEmbeddedResource() != nullptr;
    // Compiled under the file's name, so that errors and stack traces name it.
    const std::string fileName = scriptFileName(script->getFilePath(), compiledIn);
    const EmbeddedScriptBytecode *bytecode = compiledIn ? findScriptBytecode(fileName, source, length) : nullptr;
    bool ok = false;
    if (bytecode && pushScriptBytecode(context, *bytecode)) {
        // Run as an evaluation runs it: eval code with the global object as this.
        duk_push_global_object(context);
        ok = duk_pcall_method(context, 0) == DUK_EXEC_SUCCESS;
    } else {
        // A file without data leaves no string to evaluate, which fails like any error.
        // The file's text whole: a NUL byte does not hide the code after it, and a stray
        // 0xFF byte is a character the compiler reports, not a Symbol marker.
        if (source) {
            size_t replaced = 0;
            pushScriptText(context, source, length, &replaced);
            if (replaced > 0) {
                LOG_WARNING("Script file is not UTF-8 text, %zu invalid byte sequences read as U+FFFD. file:'%s'",
                            replaced, script->getFilePath().c_str());
            }
        } else {
            duk_push_undefined(context);
        }
        duk_push_string(context, fileName.c_str());
        ok = duk_eval_raw(context, nullptr, 0, 2 | DUK_COMPILE_EVAL | DUK_COMPILE_SAFE) == DUK_EXEC_SUCCESS;
    }
    if (!ok) {
        logThrownValue(context, __func__, "Error in '%s': %s\n", script->getFilePath().c_str());
    }
    duk_pop(context);
    script->setError(!ok);
    return ok;
}

bool ScriptEngineDuktape::publishSettings(const std::string &json, bool demo) {
    PublishRequest request{json.c_str(), demo};
    bool ok = duk_safe_call(context, publishDecoded, &request, 0, 1) == DUK_EXEC_SUCCESS;
    if (!ok) {
        LOG_ERROR("Could not publish settings to scripts. object:'%s', error:'%s'",
                  demo ? "Settings.demo" : "Settings", duk_safe_to_string(context, -1));
    }
    duk_pop(context);
    return ok;
}

void ScriptEngineDuktape::synchronizeSettings() {
    if (!isOpen("synchronizeSettings")) {
        return;
    }
    // The JSON texts are decoded, never spliced into script source: a text holding
    // U+2028 or U+2029 is valid JSON but ends an ES5 string literal.
    try {
        publishSettings(getSettingsJsonString(), false);
    } catch (const std::exception &exception) {
        LOG_ERROR("Could not build the settings text for scripts. message:'%s'", exception.what());
    }
    // Scripts get the demo settings without indentation: indenting makes the text, and
    // the time to build and decode it, grow with the square of the "custom" nesting.
    std::string demoJson;
    try {
        demoJson = getDemoSettingsCompactJsonString();
    } catch (const std::exception &exception) {
        LOG_ERROR("Could not build the demo settings text for scripts. message:'%s'", exception.what());
        return;
    }
    LOG_TRACE("Synchronizing settings: %s", ("Settings.demo = " + demoJson).c_str());
    publishSettings(demoJson, true);
}
