// Interpolation curves and random numbers for scripts. Plain arithmetic on the
// arguments: no engine state is read, only the C library's random generator.
#include "script/bindings/ScriptArguments.h"
#include "script/bindings/ScriptCall.h"
#include "script/bindings/ScriptFunctionTable.h"

#include <cstdlib>

namespace {

// How far x = a + (b - a) * p lies from a to b; NaN when a equals b, which every
// curve below maps to 0.
double stepPosition(double p, double a, double b) {
    double x = a + (b - a) * p;
    return (x - a) / (b - a);
}

double smoothStep(double p, double a, double b) {
    double t = stepPosition(p, a, b);
    if (t > 1.0) {
        return 1.0;
    }
    if (t > 0.0) {
        return t * t * (3.0 - 2.0 * t);
    }
    return 0.0;
}

double smootherStep(double p, double a, double b) {
    double t = stepPosition(p, a, b);
    if (t > 1.0) {
        return 1.0;
    }
    if (t > 0.0) {
        return t * t * t * (t * (6.0 * t - 15.0) + 10.0);
    }
    return 0.0;
}

duk_ret_t duk_interpolate(duk_context *ctx) {
    double p = readNumber(ctx, 0);
    double a = readNumber(ctx, 1);
    double b = readNumber(ctx, 2);
    int32_t kind = duk_get_top(ctx) >= 4 ? readInteger(ctx, 3) : 0;
    // Written so that NaN, failing every comparison, ends up as 0.
    if (p > 1.0) {
        p = 1.0;
    } else if (!(p > 0.0)) {
        p = 0.0;
    }
    double result;
    switch (kind) {
    case 1:
        result = smoothStep(p, a, b);
        break;
    case 2:
        result = smootherStep(p, a, b);
        break;
    default:
        result = a + (b - a) * p;
        break;
    }
    duk_push_number(ctx, result);
    return 1;
}

duk_ret_t duk_random(duk_context *ctx) {
    if (duk_get_top(ctx) >= 1) {
        srand(readUnsigned(ctx, 0));
    }
    duk_push_number(ctx, (rand() % 10000) / 10000.0);
    return 1;
}

const ScriptFunctionRow MATH_ROWS[] = {
    SCRIPT_FUNCTION(interpolateLinear, [](double p, double a, double b) { return a + (b - a) * p; }),
    SCRIPT_FUNCTION(interpolateSmoothStep, smoothStep),
    SCRIPT_FUNCTION(interpolateSmootherStep, smootherStep),
    {"interpolate", duk_interpolate, DUK_VARARGS},
    {"random", duk_random, DUK_VARARGS},
};

}  // namespace

const ScriptFunctionList UTILITY_MATH_FUNCTIONS = makeScriptFunctionList(MATH_ROWS);
