// The compiled-in script library in a real script heap: library files evaluated from the
// compiled-in table, and script-side stand-ins for the engine functions they call, which
// record every call in the global `calls` so that tests read what the library asked for.
#pragma once

#include "io/EmbeddedResourceManager.h"
#include "script/ScriptTestSupport.h"

#include <initializer_list>
#include <string>

// Stand-ins for engine functions: loggers record "LEVEL message", the others their name and
// arguments as JSON. Scene time, GL error state and random numbers are globals a test sets.
inline const char *engineStandIns() {
    return R"js(
var calls = [];
var sceneTime = 0;
var glErrorFound = 0;
var randomValue = 0;
var pendingRequests = [];
var GL_CURRENT_BIT = 3553;
function recordAs(name) {
    return function() {
        calls.push(name + JSON.stringify(Array.prototype.slice.call(arguments)));
    };
}
function logAs(level) {
    return function(message) {
        calls.push(level + " " + message);
    };
}
var loggerTrace = logAs("TRACE");
var loggerDebug = logAs("DEBUG");
var loggerInfo = logAs("INFO");
var loggerWarning = logAs("WARNING");
var loggerError = logAs("ERROR");
var glPushMatrix = recordAs("glPushMatrix");
var glPopMatrix = recordAs("glPopMatrix");
var glPushAttrib = recordAs("glPushAttrib");
var glPopAttrib = recordAs("glPopAttrib");
var glColor4f = recordAs("glColor4f");
var processFutures = recordAs("processFutures");
function getSceneTimeFromStart() { return sceneTime; }
function graphicsHandleErrors() { return glErrorFound; }
function random() { return randomValue; }
function curlAsyncSend(request, type, url, headers, data) {
    calls.push("curlAsyncSend" + JSON.stringify([type, url, headers, data]));
    pendingRequests.push(request);
}
// What the engine's per-frame delivery does with the oldest pending request.
function deliverRequest(status, text) {
    var request = pendingRequests.shift();
    request.responseText = text;
    request.status = status;
    request._callFinalEvents();
}
)js";
}

class ScriptLibraryTest : public ScriptHeapTest {
protected:
    void SetUp() override {
        ScriptHeapTest::SetUp();
        EmbeddedResourceManager &resources = EmbeddedResourceManager::getInstance();
        if (!resources.getResource("_embedded/polyfill.js", false)) {
            addEmbeddedResources(resources);
        }
    }

    // Evaluates code in the heap; a failure fails the test with the code and the log.
    void run(const std::string &code) {
        bool ok = false;
        std::string log = captureStandardOutput([&] { ok = engine->evalString(code); });
        ASSERT_TRUE(ok) << code << "\n" << log;
    }

    // Evaluates compiled-in library files in the given order.
    void load(std::initializer_list<const char *> names) {
        for (const char *name : names) {
            const EmbeddedResource *file =
                EmbeddedResourceManager::getInstance().getResource(std::string("_embedded/") + name, false);
            ASSERT_NE(file, nullptr) << name;
            bool ok = false;
            std::string log = captureStandardOutput(
                [&] { ok = engine->evalString(reinterpret_cast<const char *>(file->getData())); });
            ASSERT_TRUE(ok) << name << "\n" << log;
        }
    }

    // The stand-ins, then the library files that the demo entry points need, in load order.
    void loadCore() {
        ASSERT_NO_FATAL_FAILURE(run(engineStandIns()));
        ASSERT_NO_FATAL_FAILURE(load({"polyfill.js", "Core.js", "Settings.js", "Utils.js", "Graphics.js", "Effect.js",
                                      "Loader.js", "Player.js"}));
    }

    // The recorded calls as JSON, then cleared.
    std::string takeCalls() {
        std::string result = valueOf("JSON.stringify(calls)");
        valueOf("calls = []");
        return result;
    }
};
