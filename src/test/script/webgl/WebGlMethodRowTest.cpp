// The kinds of WebGL method rows without a GL context: booleans that count only when
// true, objects and locations read from and handed back as wrappers, names that are
// never null, byte offsets and enumerations (modulo 2^32), and the native name readers
// log with.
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
        // Offsets and enumerations read modulo 2^32, as WebGL reads them: 1e12 is
        // -727379968 signed and 3567587328 unsigned, -1 is 4294967295, 2^32 + 5 is 5.
        {"1, null, null, 7, 1e12, 1e12", "0 0 -1 '' -727379968 3567587328"},
        {"true, null, null, '', 0, -1", "1 0 -1 '' 0 4294967295"},
        {"true, null, null, '', 0, Math.pow(2, 32) + 5", "1 0 -1 '' 0 5"},
        {"true, null, null, '', 0, -2147483649.5", "1 0 -1 '' 0 2147483647"},
        {"true, null, null, '', 0, NaN", "1 0 -1 '' 0 0"},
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
