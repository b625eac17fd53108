// One-line bindings: a script function whose arguments map one to one onto a native
// call is a single table row. The readers come from the native's parameter types and
// the result pusher from its return type, so a row names only the script name and the
// native (a function, a GL entry point or a small lambda):
//
//     SCRIPT_FUNCTION(glVertex3f, addImmediateVertex),
//     SCRIPT_FUNCTION(getSceneEndTime, []() -> double { return DemoSettings::getInstance().length; }),
//
// A kind whose reading is not its C type's (a WebGL wrapper, a name that must never be
// null) is a small type of its own with its own reader; such a row states the script
// signature and the values convert to the native's parameters on the call (the WebGL
// rows and kinds are in WebGlArguments.h):
//
//     WEBGL_METHOD_AS(bindBuffer, void(GLenum, WebGlObject), glBindBuffer),
//
// The native is named inside the binding's body, so a GL entry point (a libepoxy
// function pointer that is resolved on first use) is read on every call. The argument
// count registered is the signature's arity. Log entries written while reading carry
// the binding's native name, duk_ followed by the script name.
#pragma once

#include "script/bindings/ScriptArguments.h"
#include "script/bindings/ScriptBindings.h"

#include <cstddef>
#include <cstdint>
#include <tuple>
#include <type_traits>
#include <utility>

// How a script argument of kind T is read: `static T read(ctx, index, function)`, where
// `function` is the binding's native name for log entries. Each kind specialises it; a
// kind without a reader does not compile.
template <class T> struct ScriptArgument;

template <> struct ScriptArgument<double> {
    static double read(duk_context *ctx, duk_idx_t index, const char *) { return readNumber(ctx, index); }
};
template <> struct ScriptArgument<float> {
    static float read(duk_context *ctx, duk_idx_t index, const char *) {
        return static_cast<float>(readNumber(ctx, index));
    }
};
template <> struct ScriptArgument<int32_t> {
    static int32_t read(duk_context *ctx, duk_idx_t index, const char *) { return readInteger(ctx, index); }
};
template <> struct ScriptArgument<uint32_t> {
    static uint32_t read(duk_context *ctx, duk_idx_t index, const char *) { return readUnsigned(ctx, index); }
};
// Flags are numbers and only 1 is on; the boolean true reads off.
template <> struct ScriptArgument<bool> {
    static bool read(duk_context *ctx, duk_idx_t index, const char *) { return readFlag(ctx, index); }
};
// Null for a value that is not a string.
template <> struct ScriptArgument<const char *> {
    static const char *read(duk_context *ctx, duk_idx_t index, const char *) { return readText(ctx, index); }
};

// How a result of kind T is pushed: `static void push(ctx, value)`.
template <class T> struct ScriptResult;

template <> struct ScriptResult<double> {
    static void push(duk_context *ctx, double value) { duk_push_number(ctx, value); }
};
template <> struct ScriptResult<float> {
    static void push(duk_context *ctx, float value) { duk_push_number(ctx, value); }
};
template <> struct ScriptResult<int32_t> {
    static void push(duk_context *ctx, int32_t value) { duk_push_int(ctx, value); }
};
template <> struct ScriptResult<uint32_t> {
    static void push(duk_context *ctx, uint32_t value) { duk_push_uint(ctx, value); }
};
template <> struct ScriptResult<bool> {
    static void push(duk_context *ctx, bool value) { duk_push_boolean(ctx, value); }
};

// Reads the arguments of script signature R(A...), calls the native with them and
// pushes what it returns as R.
template <class Signature> struct ScriptInvoker;

template <class R, class... A> struct ScriptInvoker<R(A...)> {
    static constexpr duk_idx_t ARITY = static_cast<duk_idx_t>(sizeof...(A));

    template <class Native>
    static duk_ret_t call(duk_context *ctx, [[maybe_unused]] const char *function, const Native &native) {
        return call(ctx, function, native, std::index_sequence_for<A...>());
    }

private:
    template <class Native, size_t... I>
    static duk_ret_t call(duk_context *ctx, [[maybe_unused]] const char *function, const Native &native,
                          std::index_sequence<I...>) {
        // A braced list reads the arguments in order, so their log entries come in order too.
        [[maybe_unused]] std::tuple<A...> arguments{
            ScriptArgument<A>::read(ctx, static_cast<duk_idx_t>(I), function)...};
        if constexpr (std::is_void_v<R>) {
            native(std::get<I>(arguments)...);
            return 0;
        } else {
            ScriptResult<R>::push(ctx, R{native(std::get<I>(arguments)...)});
            return 1;
        }
    }
};

// The script signature a native gives by itself: its own, with const and references
// dropped from the parameters.
template <class T> using ScriptKind = std::remove_cv_t<std::remove_reference_t<T>>;

template <class Native> struct ScriptNativeSignature : ScriptNativeSignature<decltype(&Native::operator())> {};
template <class R, class... A> struct ScriptNativeSignature<R (*)(A...)> {
    using type = R(ScriptKind<A>...);
};
template <class R, class... A> struct ScriptNativeSignature<R(A...)> {
    using type = R(ScriptKind<A>...);
};
template <class R, class C, class... A> struct ScriptNativeSignature<R (C::*)(A...) const> {
    using type = R(ScriptKind<A>...);
};

template <class Native>
using ScriptInvokerOf = ScriptInvoker<typename ScriptNativeSignature<std::decay_t<Native>>::type>;

template <class Native> duk_ret_t callScriptNative(duk_context *ctx, const char *function, const Native &native) {
    return ScriptInvokerOf<Native>::call(ctx, function, native);
}

template <class Native> constexpr duk_idx_t scriptNativeArity(const Native &) {
    return ScriptInvokerOf<Native>::ARITY;
}

// A row whose script name is `name` and whose native name (in log entries) is `function`.
#define SCRIPT_NATIVE_ROW(name, function, ...)                                               \
    ScriptFunctionRow {                                                                      \
        name,                                                                                \
            [](duk_context *ctx) -> duk_ret_t {                                              \
                return callScriptNative(ctx, function, __VA_ARGS__);                         \
            },                                                                               \
            scriptNativeArity(__VA_ARGS__)                                                   \
    }
#define SCRIPT_NATIVE_ROW_AS(name, function, Signature, ...)                                 \
    ScriptFunctionRow {                                                                      \
        name,                                                                                \
            [](duk_context *ctx) -> duk_ret_t {                                              \
                return ScriptInvoker<Signature>::call(ctx, function, __VA_ARGS__);           \
            },                                                                               \
            ScriptInvoker<Signature>::ARITY                                                  \
    }

// A row of a global function, whose native name is duk_ followed by its script name.
#define SCRIPT_FUNCTION(name, ...) SCRIPT_NATIVE_ROW(#name, "duk_" #name, __VA_ARGS__)
#define SCRIPT_FUNCTION_AS(name, Signature, ...) SCRIPT_NATIVE_ROW_AS(#name, "duk_" #name, Signature, __VA_ARGS__)
