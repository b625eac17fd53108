// The kinds of WebGL method rows without a GL context: booleans that count only when
// true, objects and locations read from and handed back as wrappers, names that are
// never null, byte offsets (whole, 64-bit) and enumerations (modulo 2^32), and the
// native name readers log with.
#include "script/ScriptTestSupport.h"

#include "script/webgl/WebGlArguments.h"

#include <string>

namespace {

std::string received;

struct NativeName {
    const char *function;
};

}  // namespace

template <> struct ScriptArgument<NativeName> {
    static NativeName read(duk_context *, duk_idx_t, const char *function) { return {function}; }
};

namespace {

// Objects come from creating methods, which record their kind, so they have bodies of their own.
duk_ret_t makeObject(duk_context *ctx) {
    const GLuint name = readUnsigned(ctx, 0);
    webglAdoptObject(WebGlObjectKind::Buffer, name);
    webglPushObject(ctx, name, WebGlObjectKind::Buffer);
    return 1;
}

const ScriptFunctionRow ROWS[] = {
    WEBGL_METHOD_AS(takeKinds, void(GLboolean, WebGlObject, WebGlLocation, WebGlName, GLintptr, GLenum),
                    [](GLboolean flag, GLuint object, GLint location, const GLchar *name, GLintptr offset,
                       GLenum unsignedValue) {
                        received = std::to_string(flag) + " " + std::to_string(object) + " " +
                                   std::to_string(location) + " '" + name + "' " + std::to_string(offset) + " " +
                                   std::to_string(unsignedValue);
                    }),
    {"makeObject", makeObject, 1},
    WEBGL_METHOD_AS(makeLocation, WebGlLocation(GLint), [](GLint location) { return location; }),
    WEBGL_METHOD(giveBoolean, [](GLboolean value) { return value; }),
    WEBGL_METHOD(tellName, [](NativeName name) { received = name.function; }),
};

class WebGlMethodRowTest : public ScriptHeapTest {
protected:
    void SetUp() override {
        ScriptHeapTest::SetUp();
        putGlobalFunctions(ROWS, sizeof(ROWS) / sizeof(ROWS[0]));
        received.clear();
    }
};

TEST_F(WebGlMethodRowTest, WebGlKindsReadAsTheMethodsReadThem) {
    struct Case {
        const char *arguments;
        const char *expected;  // boolean, object, location, name, offset, enumeration
    };
    const Case cases[] = {
        {"true, makeObject(5), makeLocation(3), 'n', -4, 4", "1 5 3 'n' -4 4"},
        // Enumerations read modulo 2^32 and byte offsets whole (WebIDL's `long long`), as
        // WebGL reads them: 1e12 is 3567587328 unsigned and stays 1e12 as an offset, -1
        // is 4294967295, 2^32 + 5 is 5 and stays 2^32 + 5.
        {"1, null, null, 7, 1e12, 1e12", "0 0 -1 '' 1000000000000 3567587328"},
        {"true, null, null, '', -1, -1", "1 0 -1 '' -1 4294967295"},
        {"true, null, null, '', Math.pow(2, 32) + 5, Math.pow(2, 32) + 5", "1 0 -1 '' 4294967301 5"},
        {"true, null, null, '', -2147483649.5, -2147483649.5", "1 0 -1 '' -2147483649 2147483647"},
        {"true, null, null, '', NaN, NaN", "1 0 -1 '' 0 0"},
        // Offsets keep their integer part whole to 2^53 and beyond it, modulo 2^64.
        {"true, null, null, '', Math.pow(2, 53) + 2, 0", "1 0 -1 '' 9007199254740994 0"},
        {"true, null, null, '', -Math.pow(2, 53), 0", "1 0 -1 '' -9007199254740992 0"},
        {"true, null, null, '', Math.pow(2, 63), 0", "1 0 -1 '' -9223372036854775808 0"},
        {"true, null, null, '', Math.pow(2, 64) + Math.pow(2, 12), 0", "1 0 -1 '' 4096 0"},
        {"true, null, null, '', -Math.pow(2, 64) - Math.pow(2, 12), 0", "1 0 -1 '' -4096 0"},
        {"true, null, null, '', 1e300, 0", "1 0 -1 '' 0 0"},
        {"true, null, null, '', -Infinity, Infinity", "1 0 -1 '' 0 0"},
        {"", "0 0 -1 '' 0 0"},
        {"'true', 5, 3, null, '4', '4'", "0 0 -1 '' 0 0"},
    };
    for (const Case &c : cases) {
        received.clear();
        EXPECT_EQ(valueOf(std::string("takeKinds(") + c.arguments + ")"), "undefined") << c.arguments;
        EXPECT_EQ(received, c.expected) << c.arguments;
    }
}

TEST_F(WebGlMethodRowTest, ObjectsAndLocationsComeBackAsWrappersAndNoneAsNull) {
    EXPECT_EQ(valueOf("[makeObject(0), makeObject(9)._id, makeLocation(-1), makeLocation(0)._id].join()"), ",9,,0");
    EXPECT_EQ(valueOf("makeObject(0) === null && makeLocation(-1) === null"), "true");
    EXPECT_EQ(valueOf("[giveBoolean(true), giveBoolean(1), giveBoolean()].join()"), "true,false,false");
}

TEST_F(WebGlMethodRowTest, ReadersLogInTheNameOfTheMethodsNativeFunction) {
    valueOf("tellName()");
    EXPECT_EQ(received, "duk_webgl_tellName");
}

}  // namespace
