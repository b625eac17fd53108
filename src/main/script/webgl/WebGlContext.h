// The WebGL2RenderingContext class for scripts: a constructor that needs `new`, one
// prototype holding the 540 constants and the 201 methods, and its registration on
// the global object. Methods call GL on the engine's one context; see WebGlMethods.h.
#pragma once

#include <duktape.h>

class ScriptBindingSet;

// Creates the constructor and its prototype and stores them as the global
// "WebGL2RenderingContext". Runs first when the heap's bindings are installed.
void registerWebGl2RenderingContext(duk_context *ctx);

// Adds the class to the engine's bindings.
void addWebGlBindings(ScriptBindingSet &set);

// Number of methods on the prototype (the sum of every group's rows).
size_t getWebGlMethodCount();
