// Script error flags, logging and evaluation of further script files for scripts.
// Uses the logger, whose exit level decides whether a FATAL entry ends the program,
// and the script resource manager.
#include "Logger.h"
#include "script/ScriptDuktape.h"
#include "script/bindings/ScriptArguments.h"
#include "script/bindings/ScriptFunctionTable.h"

namespace {

duk_ret_t duk_setScriptError(duk_context *ctx) {
    bool error = readFlag(ctx, 0);
    // Only the project's own files: the compiled-in library has to keep working.
    for (const auto &entry : MemoryManager<Script>::getInstance().getResources()) {
        Script *script = entry.second.get();
        if (script && script->isRefreshable()) {
            script->setError(error);
        }
    }
    return 0;
}

duk_ret_t duk_setLoggerPrintState(duk_context *ctx) {
    const char *stage = readText(ctx, 0);
    if (stage) {
        setLoggerPrintState(stage);
    }
    return 0;
}

// One entry at `level` in the name of the calling binding. A message that is not a
// string is logged as its text form, so that loggerFatal(undefined) still reports and
// ends like any FATAL: the logger flushes and exits itself at its exit level.
duk_ret_t logMessage(duk_context *ctx, const char *function, int level) {
    const char *message = readText(ctx, 0);
    if (!message) {
        message = duk_safe_to_string(ctx, 0);
    }
    logger(__FILE__, function, __LINE__, level, "%s", message);
    return 0;
}

duk_ret_t duk_loggerTrace(duk_context *ctx) {
    return logMessage(ctx, __func__, LOG_LEVEL_TRACE);
}

duk_ret_t duk_loggerDebug(duk_context *ctx) {
    return logMessage(ctx, __func__, LOG_LEVEL_DEBUG);
}

duk_ret_t duk_loggerInfo(duk_context *ctx) {
    return logMessage(ctx, __func__, LOG_LEVEL_INFO);
}

duk_ret_t duk_loggerWarning(duk_context *ctx) {
    return logMessage(ctx, __func__, LOG_LEVEL_WARNING);
}

duk_ret_t duk_loggerError(duk_context *ctx) {
    return logMessage(ctx, __func__, LOG_LEVEL_ERROR);
}

duk_ret_t duk_loggerFatal(duk_context *ctx) {
    return logMessage(ctx, __func__, LOG_LEVEL_FATAL);
}

// A failing file logs its own error and keeps its error flag; the calling script goes
// on, since the evaluation inside the load is protected.
duk_ret_t duk_evalFile(duk_context *ctx) {
    const char *name = readText(ctx, 0);
    if (!name) {
        return 0;
    }
    Script *script = MemoryManager<Script>::getInstance().getResource(name, false);
    if (script) {
        script->load(false);
    }
    return 0;
}

const ScriptFunctionRow LOGGING_ROWS[] = {
    {"setScriptError", duk_setScriptError, 1},
    {"setLoggerPrintState", duk_setLoggerPrintState, 1},
    {"loggerTrace", duk_loggerTrace, 1},
    {"loggerDebug", duk_loggerDebug, 1},
    {"loggerInfo", duk_loggerInfo, 1},
    {"loggerWarning", duk_loggerWarning, 1},
    {"loggerError", duk_loggerError, 1},
    {"loggerFatal", duk_loggerFatal, 1},
};

const ScriptFunctionRow EVALUATION_ROWS[] = {
    {"evalFile", duk_evalFile, 1},
};

}  // namespace

const ScriptFunctionList UTILITY_LOGGING_FUNCTIONS = makeScriptFunctionList(LOGGING_ROWS);
const ScriptFunctionList UTILITY_EVALUATION_FUNCTIONS = makeScriptFunctionList(EVALUATION_ROWS);
