// The WebGL2RenderingContext class in a real heap without a GL context: what the
// prototype holds (every constant against the GL headers), the constructor, the
// context-level methods, and GL methods refused while there is no context.
#include "script/ScriptTestSupport.h"

#include <fstream>
#include <map>
#include <regex>

namespace {

// GL_<NAME> values of a header, as the header defines them.
std::map<std::string, uint64_t> readHeaderValues(const std::string &path) {
    std::map<std::string, uint64_t> values;
    std::ifstream header(path);
    const std::regex define(R"(^#define\s+GL_(\w+)\s+(0x[0-9A-Fa-f]+|[0-9]+)[uUlL]*\s*$)");
    std::string line;
    std::smatch match;
    while (std::getline(header, line)) {
        if (std::regex_match(line, match, define)) {
            values.emplace(match[1].str(), std::stoull(match[2].str(), nullptr, 0));
        }
    }
    return values;
}

using WebGlClass = ScriptHeapTest;

TEST_F(WebGlClass, PrototypeHoldsExactlyTheConstantsOfTheHeadersAndTheMethods) {
    const std::map<std::string, uint64_t> gles = readHeaderValues("/usr/include/GLES3/gl3.h");
    const std::map<std::string, uint64_t> core = readHeaderValues("/usr/include/GL/glcorearb.h");
    ASSERT_GT(gles.size(), 300u) << "the OpenGL ES 3.0 header (libgles-dev) is missing";
    ASSERT_GT(core.size(), 1000u) << "the OpenGL core header (libgl-dev) is missing";

    duk_get_global_string(ctx, "WebGL2RenderingContext");
    duk_get_prop_string(ctx, -1, "prototype");
    // Nonenumerable own properties are enumerated too, so constants and methods are counted
    // however the prototype defines them.
    duk_enum(ctx, -1, DUK_ENUM_OWN_PROPERTIES_ONLY | DUK_ENUM_INCLUDE_NONENUMERABLE);
    size_t numbers = 0;
    size_t functions = 0;
    std::vector<std::string> others;
    // With the value requested, each step pushes the key at -2 and the value at -1, and duk_pop_2
    // below drops both before the next step.
    while (duk_next(ctx, -1, 1)) {
        const std::string name = duk_get_string(ctx, -2);
        if (duk_is_number(ctx, -1)) {
            numbers++;
            const double value = duk_get_number(ctx, -1);
            // STENCIL_INDEX alone is looked up in the desktop core header; every other number on
            // the prototype must appear in gl3.h with the same value.
            const auto &header = name == "STENCIL_INDEX" ? core : gles;
            auto found = header.find(name);
            if (found == header.end()) {
                ADD_FAILURE() << name << " is not an OpenGL ES 3.0 enumerant";
            } else {
                // Header values are compared as doubles, so INVALID_INDEX, which is 4294967295,
                // has to come through exactly.
                EXPECT_EQ(value, static_cast<double>(found->second)) << name;
            }
        } else if (duk_is_function(ctx, -1)) {
            functions++;
        } else {
            others.push_back(name);
        }
        duk_pop_2(ctx);
    }
    // This drops the enumerator, the prototype and the constructor.
    duk_pop_3(ctx);
    // The exact counts fail the test when a constant or method is added or removed, even if every
    // value still matches.
    EXPECT_EQ(numbers, 540u);
    EXPECT_EQ(functions, 203u);
    // The streamed message calls front() only when the expectation fails, that is, only when the
    // vector is non-empty.
    EXPECT_TRUE(others.empty()) << others.front();
    // Shared values stay what the standard makes them.
    EXPECT_EQ(valueOf("var p = WebGL2RenderingContext.prototype;"
                      "[p.POINTS, p.NONE, p.ONE, p.SYNC_FLUSH_COMMANDS_BIT, p.BLEND_EQUATION === p.BLEND_EQUATION_RGB,"
                      " p.INVALID_INDEX, p.TIMEOUT_IGNORED, p.LUMINANCE].join(' ')"),
              "0 0 1 1 true 4294967295  ");
}

TEST_F(WebGlClass, ConstructorNeedsNewAndInstancesShareThePrototype) {
    // A call without new throws, and e.name reports which error it was.
    EXPECT_EQ(valueOf("try { WebGL2RenderingContext(); 'no error' } catch (e) { e.name }"), "TypeError");
    // TRIANGLES reaches instances through the prototype but not the constructor, so that entry
    // joins as empty; no instance has own keys.
    EXPECT_EQ(valueOf("var a = new WebGL2RenderingContext(), b = new WebGL2RenderingContext();"
                      "[a.TRIANGLES, WebGL2RenderingContext.TRIANGLES, a.INVALID_INDEX, Object.keys(a).length,"
                      " Object.getPrototypeOf(a) === WebGL2RenderingContext.prototype, a.clear === b.clear,"
                      " WebGL2RenderingContext.length].join(' ')"),
              "4  4294967295 0 true true 0");
}

TEST_F(WebGlClass, ContextLevelMethodsAnswerTheSameDetachedOrNot) {
    // getExtension is called both detached and with no argument, and gives null either way;
    // getSupportedExtensions still returns an empty array.
    EXPECT_EQ(valueOf("var gl = new WebGL2RenderingContext(); var getExtension = gl.getExtension;"
                      "[getExtension('EXT_color_buffer_float') === null, gl.getExtension() === null, gl.isContextLost(),"
                      " gl.getSupportedExtensions().length, Array.isArray(gl.getSupportedExtensions())].join(' ')"),
              "true true false 0 true");
    // Without a GL context there is no canvas to describe.
    EXPECT_EQ(valueOf("new WebGL2RenderingContext().getContextAttributes()"), "null");
}

// Without a context the entry points cannot even be resolved: every GL method is
// refused with a warning instead.
TEST_F(WebGlClass, GlMethodsWithoutContextAreRefused) {
    std::string result;
    // The refusal warnings are printed, so the printed output is captured and counted instead of
    // being left in the test log.
    std::string log = captureStandardOutput([&] {
        result = valueOf("var gl = new WebGL2RenderingContext(); var clear = gl.clear;"
                         "[clear(gl.COLOR_BUFFER_BIT), gl.createBuffer(), gl.getError()].join(',')");
    });
    // Each refused call yields undefined, which join renders as an empty string, so three calls
    // give two commas.
    EXPECT_EQ(result, ",,");
    // clear, createBuffer and getError are each refused once, so there are three warnings.
    EXPECT_EQ(countOccurrences(log, "WebGL call refused: no OpenGL context"), 3u) << log;
    // The warning names the native function, even for clear called detached from its instance.
    EXPECT_NE(log.find("duk_webgl_clear"), std::string::npos) << log;
    EXPECT_NE(log.find("duk_webgl_getError"), std::string::npos) << log;
}

}  // namespace
