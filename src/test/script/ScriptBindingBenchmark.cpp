// The cost of the script layer per call: a script calling a trivial native binding
// beside a script function call, hand-written bindings beside the same calls made as
// one-line rows, a pointer argument read bare and checked against the
// live objects, and one evalString of a small expression beside the interpreter's own
// protected eval.
#include "Logger.h"
#include "Settings.h"
#include "script/ScriptEngineDuktape.h"
#include "script/ScriptObjectRegistry.h"
#include "script/bindings/ScriptArguments.h"
#include "script/bindings/ScriptBindings.h"
#include "script/bindings/ScriptCall.h"

#include <benchmark/benchmark.h>

namespace {

// Each timed iteration runs one script loop of this many calls, and SetItemsProcessed multiplies
// by the same number, so the reported item rate is per call rather than per loop.
constexpr int CALLS_PER_ITERATION = 1000;

// Returning 0 pushes no result, so the script sees undefined; this is the cheapest possible native
// call.
duk_ret_t duk_nop(duk_context *) {
    return 0;
}

// Returning 1 hands the number on top of the stack back to the script as the call's result.
duk_ret_t duk_sumThree(duk_context *ctx) {
    duk_push_number(ctx, readNumber(ctx, 0) + readNumber(ctx, 1) + readNumber(ctx, 2));
    return 1;
}

// The registration member records this object as a live Mesh, which is what lets readEngineObject
// accept its address. Being a global, it stays registered for the whole program.
struct Target {
    ScriptObjectRegistration registration{this, ScriptObjectKind::Mesh};
    int touched = 0;
};

Target target;

// Reads argument 0 through readEngineObject, which also checks that the pointer is a registered
// Mesh; a null result skips the increment.
duk_ret_t duk_touchChecked(duk_context *ctx) {
    Target *object = readEngineObject<Target>(ctx, 0, ScriptObjectKind::Mesh, __func__);
    if (object) {
        object->touched++;
    }
    return 0;
}

duk_ret_t duk_requireFlag(duk_context *ctx) {
    duk_push_boolean(ctx, requireBoolean(ctx, 0));
    return 1;
}

// The same work as duk_touchChecked, but the pointer is cast without any liveness or kind check.
// The gap between the two benchmarks is the cost of the check.
duk_ret_t duk_touchUnchecked(duk_context *ctx) {
    Target *object = static_cast<Target *>(readPointer(ctx, 0));
    if (object) {
        object->touched++;
    }
    return 0;
}

// Gives the script the bare address of the global target. The setup script stores it in p for the
// pointer loops.
duk_ret_t duk_pushTarget(duk_context *ctx) {
    duk_push_pointer(ctx, &target);
    return 1;
}

// Six hand-written rows, each with its argument count, and two SCRIPT_FUNCTION rows built from
// lambdas. The lambdas do the same work as nop and sumThree, so the "AsRow" benchmarks compare the
// two styles directly.
const ScriptFunctionRow ROWS[] = {
    {"nop", duk_nop, 0},
    {"touchChecked", duk_touchChecked, 1},
    {"touchUnchecked", duk_touchUnchecked, 1},
    {"pushTarget", duk_pushTarget, 0},
    {"requireFlag", duk_requireFlag, 1},
    {"sumThree", duk_sumThree, 3},
    SCRIPT_FUNCTION(nopRow, [] {}),
    SCRIPT_FUNCTION(sumThreeRow, [](double a, double b, double c) { return a + b + c; }),
};

// The engine with the benchmark's rows and loops, opened for one benchmark run.
class Heap {
public:
    // Setup runs once per benchmark, outside the timed loop. Logging is cut to errors, the rows
    // are put on the global object (which is then popped), and every loop function is defined
    // ahead of time so that a timed iteration is only the call itself.
    Heap() {
        LoggerSettings::getInstance().logLevel = LOG_LEVEL_ERROR;
        engine->init();
        // The cast is sound because engine comes from ScriptEngineDuktape::getInstance.
        ctx = static_cast<ScriptEngineDuktape *>(engine)->getContext();
        duk_push_global_object(ctx);
        putFunctionRows(ctx, -1, ROWS, sizeof(ROWS) / sizeof(ROWS[0]));
        duk_pop(ctx);
        engine->evalString("function scriptNop() {}\n"
                           "var p = pushTarget();\n"
                           "function loopEmpty(n) { for (var i = 0; i < n; i++) {} }\n"
                           "function loopScript(n) { for (var i = 0; i < n; i++) scriptNop(); }\n"
                           "function loopNative(n) { for (var i = 0; i < n; i++) nop(); }\n"
                           "function loopNativeRow(n) { for (var i = 0; i < n; i++) nopRow(); }\n"
                           "function loopSum(n) { for (var i = 0; i < n; i++) sumThree(i, 2, 3); }\n"
                           "function loopSumRow(n) { for (var i = 0; i < n; i++) sumThreeRow(i, 2, 3); }\n"
                           "function loopUnchecked(n) { var q = p; for (var i = 0; i < n; i++) touchUnchecked(q); }\n"
                           "function loopChecked(n) { var q = p; for (var i = 0; i < n; i++) touchChecked(q); }\n"
                           "function loopThrow(n) { for (var i = 0; i < n; i++) try { throw 1; } catch (e) {} }\n"
                           "function loopBindingError(n) {\n"
                           "    for (var i = 0; i < n; i++) try { requireFlag(1); } catch (e) {}\n"
                           "}\n");
    }
    // Each benchmark builds its own Heap, so the engine is initialised and exited once per
    // benchmark.
    ~Heap() { engine->exit(); }

    // Calls the named global loop with CALLS_PER_ITERATION under duk_pcall, then pops the result
    // or error so the stack does not grow across iterations. Whether the call succeeded is not
    // checked.
    void runLoop(const char *loop) {
        duk_get_global_string(ctx, loop);
        duk_push_int(ctx, CALLS_PER_ITERATION);
        duk_pcall(ctx, 1);
        duk_pop(ctx);
    }

    ScriptEngine *engine = ScriptEngineDuktape::getInstance();
    duk_context *ctx = nullptr;
};

void runLoopBenchmark(benchmark::State &state, const char *loop) {
    Heap heap;
    for (auto _ : state) {
        heap.runLoop(loop);
    }
    // Items are counted as calls, for example 500 iterations count as 500000 items.
    state.SetItemsProcessed(state.iterations() * CALLS_PER_ITERATION);
}

// This loop makes no calls, so its time is the loop overhead to subtract from the other loop
// benchmarks.
void BM_LoopWithoutCalls(benchmark::State &state) {
    runLoopBenchmark(state, "loopEmpty");
}

void BM_CallScriptFunction(benchmark::State &state) {
    runLoopBenchmark(state, "loopScript");
}

void BM_CallNativeBinding(benchmark::State &state) {
    runLoopBenchmark(state, "loopNative");
}

void BM_CallNativeBindingAsRow(benchmark::State &state) {
    runLoopBenchmark(state, "loopNativeRow");
}

void BM_CallThreeNumberBinding(benchmark::State &state) {
    runLoopBenchmark(state, "loopSum");
}

void BM_CallThreeNumberBindingAsRow(benchmark::State &state) {
    runLoopBenchmark(state, "loopSumRow");
}

void BM_CallNativeBindingWithBarePointer(benchmark::State &state) {
    runLoopBenchmark(state, "loopUnchecked");
}

void BM_CallNativeBindingWithCheckedPointer(benchmark::State &state) {
    runLoopBenchmark(state, "loopChecked");
}

// Errors unwind as C++ exceptions; these show what a script error caught in script costs.
void BM_ScriptErrorCaughtInScript(benchmark::State &state) {
    runLoopBenchmark(state, "loopThrow");
}

void BM_BindingErrorCaughtInScript(benchmark::State &state) {
    runLoopBenchmark(state, "loopBindingError");
}

// Evaluates the expression through the interpreter alone and pops the result, as a baseline for
// evalString below.
void BM_InterpreterPevalSmallExpression(benchmark::State &state) {
    Heap heap;
    for (auto _ : state) {
        duk_peval_string(heap.ctx, "1 + 2 * 3");
        duk_pop(heap.ctx);
    }
}

void BM_EvalStringSmallExpression(benchmark::State &state) {
    Heap heap;
    for (auto _ : state) {
        // DoNotOptimize keeps evalString's return value live, so the call cannot be dropped.
        benchmark::DoNotOptimize(heap.engine->evalString("1 + 2 * 3"));
    }
}

BENCHMARK(BM_LoopWithoutCalls);
BENCHMARK(BM_CallScriptFunction);
BENCHMARK(BM_CallNativeBinding);
BENCHMARK(BM_CallNativeBindingAsRow);
BENCHMARK(BM_CallThreeNumberBinding);
BENCHMARK(BM_CallThreeNumberBindingAsRow);
BENCHMARK(BM_CallNativeBindingWithBarePointer);
BENCHMARK(BM_CallNativeBindingWithCheckedPointer);
BENCHMARK(BM_ScriptErrorCaughtInScript);
BENCHMARK(BM_BindingErrorCaughtInScript);
BENCHMARK(BM_InterpreterPevalSmallExpression);
BENCHMARK(BM_EvalStringSmallExpression);

}  // namespace
