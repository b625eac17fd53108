// Binding machinery in a real heap: the function table, installation order, the
// argument readers and the refusal of stale or wrong pointers.
#include "script/ScriptTestSupport.h"

#include "script/ScriptObjectRegistry.h"
#include "script/bindings/ScriptArguments.h"
#include "script/bindings/ScriptFunctionTable.h"

#include <cmath>
#include <cstring>
#include <iostream>
#include <map>
#include <memory>
#include <set>

namespace {

// Names must be unique across both lists together, and every sync-editor entry must sit in the
// SyncEditor group. The per-group counts add up to the global total: 28 + 48 + 30 + 29 + 26 + 2 +
// 10 = 173. The first and last names pin the table's order.
TEST(ScriptFunctionTable, HoldsEachNameOnceInItsGroup) {
    const std::vector<ScriptFunctionName> &globals = getGlobalFunctions();
    const std::vector<ScriptFunctionName> &syncEditor = getSyncEditorFunctions();
    std::set<std::string> names;
    std::map<ScriptFunctionGroup, int> perGroup;
    for (const ScriptFunctionName &function : globals) {
        EXPECT_TRUE(names.insert(function.name).second) << function.name;
        perGroup[function.group]++;
    }
    for (const ScriptFunctionName &function : syncEditor) {
        EXPECT_TRUE(names.insert(function.name).second) << function.name;
        EXPECT_EQ(function.group, ScriptFunctionGroup::SyncEditor);
    }
    EXPECT_EQ(globals.size(), 173u);
    EXPECT_EQ(syncEditor.size(), 4u);
    const std::map<ScriptFunctionGroup, int> expected = {
        {ScriptFunctionGroup::Screen, 28}, {ScriptFunctionGroup::Scene, 48}, {ScriptFunctionGroup::Media, 30},
        {ScriptFunctionGroup::Utility, 29}, {ScriptFunctionGroup::Legacy, 26}, {ScriptFunctionGroup::Http, 2},
        {ScriptFunctionGroup::SocketMidi, 10}};
    EXPECT_EQ(perGroup, expected);
    EXPECT_STREQ(globals.front().name, "MATRIX4FV");
    EXPECT_STREQ(globals.back().name, "random");
}

// Every row the engine registers names a table entry; the names no group has
// registered yet are listed for whoever builds that group.
TEST(ScriptFunctionTable, EngineRegistersOnlyTableNames) {
    // Fails only if the engine registered a name missing from the table. Table names with no
    // binding yet are printed per group and do not fail the test.
    const ScriptBindingSet &bindings = getScriptBindings();
    EXPECT_TRUE(bindings.getUnknownNames().empty());
    std::map<std::string, std::vector<std::string>> missing;
    for (const ScriptFunctionName &function : getGlobalFunctions()) {
        if (!bindings.findFunction(function.name)) {
            missing[getScriptFunctionGroupName(function.group)].push_back(function.name);
        }
    }
    for (const auto &group : missing) {
        std::cout << "Not registered yet (" << group.first << "): " << group.second.size() << " functions\n";
    }
}

// Returns the called function's own name property, so the same native can sit under several rows.
duk_ret_t duk_returnName(duk_context *ctx) {
    duk_push_current_function(ctx);
    duk_get_prop_string(ctx, -1, "name");
    return 1;
}

// Records the order in which install runs the installers.
std::vector<std::string> installLog;

void installClass(duk_context *ctx) {
    installLog.push_back("class");
    duk_push_object(ctx);
    duk_put_global_string(ctx, "TestClass");
}

// Puts the new object on whatever sat on top of the stack before this call, so install must call
// it with the target object on top.
void installGlobalObject(duk_context *ctx) {
    installLog.push_back("object");
    duk_push_object(ctx);
    duk_put_prop_string(ctx, -2, "TestObject");
}

TEST(ScriptBindingSet, InstallsInTableOrderWhateverTheOrderAdded) {
    // "notInTheTable" must be refused as unknown. drawTest appears twice in early, with argument
    // counts 1 and 2, so the check of drawTest.length shows which copy is kept.
    const ScriptFunctionRow late[] = {{"random", duk_returnName, 0}, {"notInTheTable", duk_returnName, 0}};
    const ScriptFunctionRow early[] = {{"drawTest", duk_returnName, 1},
                                       {"syncEditorGetTrack", duk_returnName, 1},
                                       {"MATRIX4FV", duk_returnName, 3},
                                       {"drawTest", duk_returnName, 2}};
    const ScriptConstantRow constants[] = {{"GL_TEXTURE_2D", 3553}, {"POINTS", 0}};
    ScriptBindingSet set;
    // The add calls run in the opposite order to the expected install order, which shows that
    // install sorts rather than following the order of addition.
    std::string log = captureStandardOutput([&] {
        set.addConstants(constants);
        set.addFunctions(late);
        set.addFunctions(early);
        set.addGlobalObjectInstaller(installGlobalObject);
        set.addClassInstaller(installClass);
    });
    // Both warnings must appear in the captured output: the unknown name, and the duplicate where
    // the first is kept.
    EXPECT_NE(log.find("not in the table of global functions. name:'notInTheTable'"), std::string::npos) << log;
    EXPECT_NE(log.find("registered twice, keeping the first. name:'drawTest'"), std::string::npos) << log;
    EXPECT_EQ(set.getUnknownNames(), std::vector<std::string>{"notInTheTable"});

    duk_context *ctx = duk_create_heap_default();
    ASSERT_NE(ctx, nullptr);
    // Counts the fresh heap's own enumerable global keys, so slice(builtIns) later leaves only
    // what install added.
    duk_peval_string(ctx, "Object.keys(this).length");
    duk_int_t builtIns = duk_get_int(ctx, -1);
    duk_pop(ctx);
    installLog.clear();
    set.install(ctx);
    // Class installers run before global-object installers.
    EXPECT_EQ(installLog, (std::vector<std::string>{"class", "object"}));
    // install must leave the value stack as it found it.
    EXPECT_EQ(duk_get_top(ctx), 0);
    duk_push_sprintf(ctx, "Object.keys(this).slice(%d).join(',') + ' ' + drawTest.length + ' ' + "
                          "Object.getOwnPropertyDescriptor(this, 'random').writable", static_cast<int>(builtIns));
    duk_peval(ctx);
    // The expected order is classes, global objects, sync-editor functions, global functions in
    // table order (MATRIX4FV before drawTest before random), then constants in the order added.
    // notInTheTable is absent; drawTest.length 1 shows the first row was kept; random is writable.
    // All of these appear in Object.keys, so each is enumerable.
    EXPECT_STREQ(duk_get_string(ctx, -1),
                 "TestClass,TestObject,syncEditorGetTrack,MATRIX4FV,drawTest,random,GL_TEXTURE_2D,POINTS 1 true");
    duk_destroy_heap(ctx);
}

// What one value reads as through every reader.
struct Reading {
    // What one value reads as through each reader. The cases show how the readers differ: number
    // is NaN for anything that is not a number, including true and '1'. Flag is true for 1 and 1.5
    // but false for 2 and for true, while boolean is true only for true. byteCount is the visible
    // length of a buffer or view, so a 4-byte array cut with subarray(1) gives 3.
    double number;
    uint32_t unsignedValue;
    int32_t integer;
    bool flag;
    bool boolean;
    const char *text;  // null: no text
    double coercedNumber;
    int32_t coercedInteger;
    uint32_t coercedUnsigned;
    size_t byteCount;
};

// lastText holds a copy of the text, so lastReading.text still points at valid memory after probe
// returns.
Reading lastReading;
std::string lastText;

// Reads argument 0 through every plain reader first, then runs each coercion on its own duplicate
// so that argument 0 stays unchanged for the next reader.
duk_ret_t duk_probe(duk_context *ctx) {
    Reading &r = lastReading;
    r.number = readNumber(ctx, 0);
    r.unsignedValue = readUnsigned(ctx, 0);
    r.integer = readInteger(ctx, 0);
    r.flag = readFlag(ctx, 0);
    r.boolean = readBoolean(ctx, 0);
    const char *text = readText(ctx, 0);
    lastText = text ? text : "";
    r.text = text ? lastText.c_str() : nullptr;
    r.byteCount = readBytes(ctx, 0).size;
    // Coercion replaces the value it converts, so each one works on a copy.
    duk_dup(ctx, 0);
    r.coercedNumber = coerceNumber(ctx, -1);
    duk_dup(ctx, 0);
    r.coercedInteger = coerceInteger(ctx, -1);
    duk_dup(ctx, 0);
    r.coercedUnsigned = coerceUnsigned(ctx, -1);
    return 0;
}

struct ReadingCase {
    const char *argument;  // script source of the argument; empty for a call without one
    Reading expected;
};

// Makes googletest label a failing case with its argument source.
void PrintTo(const ReadingCase &c, std::ostream *os) {
    *os << "argument " << c.argument;
}

class ArgumentReaders : public ScriptHeapTest, public ::testing::WithParamInterface<ReadingCase> {};

TEST_P(ArgumentReaders, ReadEachKindWithoutSurprises) {
    const ScriptFunctionRow probe[] = {{"probe", duk_probe, 1}};
    // Installs probe with one declared argument. The call below passes a second argument, so the
    // check shows it is dropped and does not disturb the reading of argument 0.
    putGlobalFunctions(probe, 1);
    const ReadingCase &c = GetParam();
    // probe returns 0, so a successful call evaluates to "undefined". A different result means the
    // call failed.
    ASSERT_EQ(valueOf(std::string("probe(") + c.argument + ", 'extra argument dropped')"), "undefined");
    const Reading &e = c.expected;
    const Reading &r = lastReading;
    // NaN never equals itself, so expected NaN values are checked with isnan instead of EXPECT_EQ.
    if (std::isnan(e.number)) {
        EXPECT_TRUE(std::isnan(r.number)) << r.number;
    } else {
        EXPECT_EQ(r.number, e.number);
    }
    EXPECT_EQ(r.unsignedValue, e.unsignedValue);
    EXPECT_EQ(r.integer, e.integer);
    EXPECT_EQ(r.flag, e.flag);
    EXPECT_EQ(r.boolean, e.boolean);
    // Compares text first by whether it is present, and compares contents only when both sides
    // have text.
    EXPECT_EQ(r.text == nullptr, e.text == nullptr);
    if (e.text && r.text) {
        EXPECT_STREQ(r.text, e.text);
    }
    if (std::isnan(e.coercedNumber)) {
        EXPECT_TRUE(std::isnan(r.coercedNumber)) << r.coercedNumber;
    } else {
        EXPECT_EQ(r.coercedNumber, e.coercedNumber);
    }
    EXPECT_EQ(r.coercedInteger, e.coercedInteger);
    EXPECT_EQ(r.coercedUnsigned, e.coercedUnsigned);
    EXPECT_EQ(r.byteCount, e.byteCount);
}

// Used in the expected readings below for every reader that must give NaN.
const double NaN = std::nan("");

// argument: number, unsigned, integer, flag, boolean, text, then the coerced number, integer and
// unsigned integer (clamped like the plain readers, not wrapped), and the byte count
INSTANTIATE_TEST_SUITE_P(
    Values, ArgumentReaders,
    ::testing::Values(ReadingCase{"1", {1, 1, 1, true, false, nullptr, 1, 1, 1, 0}},
                      ReadingCase{"true", {NaN, 0, 0, false, true, nullptr, 1, 1, 1, 0}},
                      ReadingCase{"2", {2, 2, 2, false, false, nullptr, 2, 2, 2, 0}},
                      ReadingCase{"1.5", {1.5, 1, 1, true, false, nullptr, 1.5, 1, 1, 0}},
                      ReadingCase{"3.9", {3.9, 3, 3, false, false, nullptr, 3.9, 3, 3, 0}},
                      ReadingCase{"-5", {-5, 0, -5, false, false, nullptr, -5, -5, 0, 0}},
                      ReadingCase{"5e9", {5e9, 4294967295u, 2147483647, false, false, nullptr, 5e9, 2147483647,
                                          4294967295u, 0}},
                      ReadingCase{"-5e9", {-5e9, 0, -2147483647 - 1, false, false, nullptr, -5e9, -2147483647 - 1, 0, 0}},
                      ReadingCase{"NaN", {NaN, 0, 0, false, false, nullptr, NaN, 0, 0, 0}},
                      ReadingCase{"'1'", {NaN, 0, 0, false, false, "1", 1, 1, 1, 0}},
                      ReadingCase{"' 0.5 '", {NaN, 0, 0, false, false, " 0.5 ", 0.5, 0, 0, 0}},
                      ReadingCase{"'abc'", {NaN, 0, 0, false, false, "abc", NaN, 0, 0, 0}},
                      ReadingCase{"undefined", {NaN, 0, 0, false, false, nullptr, NaN, 0, 0, 0}},
                      ReadingCase{"null", {NaN, 0, 0, false, false, nullptr, 0, 0, 0, 0}},
                      ReadingCase{"{ptr: 1}", {NaN, 0, 0, false, false, nullptr, NaN, 0, 0, 0}},
                      ReadingCase{"new Uint8Array([1, 2, 3, 4]).subarray(1)",
                                  {NaN, 0, 0, false, false, nullptr, NaN, 0, 0, 3}},
                      ReadingCase{"new ArrayBuffer(5)", {NaN, 0, 0, false, false, nullptr, NaN, 0, 0, 5}}),
    [](const ::testing::TestParamInfo<ReadingCase> &info) { return "Case" + std::to_string(info.index); });

// A call with no argument at all reads as undefined does.
TEST_F(ScriptHeapTest, MissingArgumentReadsAsNone) {
    // The readings are filled with non-default values first, so each field that comes back as NaN,
    // 0, false or null proves the reader really ran. With one declared argument, the missing
    // argument is filled in as undefined.
    const ScriptFunctionRow probe[] = {{"probe", duk_probe, 1}};
    putGlobalFunctions(probe, 1);
    lastReading = Reading{0, 7, 7, true, true, "x", 0, 7, 7, 7};
    ASSERT_EQ(valueOf("probe()"), "undefined");
    EXPECT_TRUE(std::isnan(lastReading.number));
    EXPECT_EQ(lastReading.unsignedValue, 0u);
    EXPECT_EQ(lastReading.integer, 0);
    EXPECT_FALSE(lastReading.flag);
    EXPECT_EQ(lastReading.text, nullptr);
    EXPECT_EQ(lastReading.byteCount, 0u);
}

// Registered as a Mesh for as long as it lives.
struct TestMesh {
    ScriptObjectRegistration registration{this, ScriptObjectKind::Mesh};
    int drawn = 0;
};

// Registered as a Socket, a different kind from Mesh, so its address must be refused where a Mesh
// is read.
struct TestSocket {
    ScriptObjectRegistration registration{this, ScriptObjectKind::Socket};
};

// Owned here so the test can destroy an object while the script still holds its pointer.
std::unique_ptr<TestMesh> mesh;
std::unique_ptr<TestSocket> socket;

duk_ret_t duk_meshNewForTest(duk_context *ctx) {
    mesh = std::make_unique<TestMesh>();
    // Wraps the pointer in an object, so the script reaches the raw pointer through m.ptr.
    pushPointerObject(ctx, mesh.get());
    return 1;
}

duk_ret_t duk_socketNewForTest(duk_context *ctx) {
    socket = std::make_unique<TestSocket>();
    // Pushes a bare pointer, so s itself is the pointer value.
    duk_push_pointer(ctx, socket.get());
    return 1;
}

duk_ret_t duk_meshDrawForTest(duk_context *ctx) {
    // A null result (argument not a pointer, not live, or the wrong kind) returns nothing, so the
    // script sees undefined.
    TestMesh *target = readEngineObject<TestMesh>(ctx, 0, ScriptObjectKind::Mesh, __func__);
    if (!target) {
        return 0;
    }
    target->drawn++;
    duk_push_int(ctx, target->drawn);
    return 1;
}

const ScriptFunctionRow POINTER_ROWS[] = {
    {"meshNewForTest", duk_meshNewForTest, 0},
    {"socketNewForTest", duk_socketNewForTest, 0},
    {"meshDrawForTest", duk_meshDrawForTest, 1},
};

// Walks one pointer through four cases. A live mesh draws and returns its count without logging an
// error. Values that are not pointers are silently ignored. A socket pointer is refused with an
// error naming the binding. After the mesh is destroyed, its stale pointer is refused with exactly
// one error, and the engine still runs scripts afterwards.
TEST_F(ScriptHeapTest, StaleOrWrongPointerIsRefusedWithAnError) {
    putGlobalFunctions(POINTER_ROWS, 3);
    ASSERT_TRUE(engine->evalString("var m = meshNewForTest(); var s = socketNewForTest();"));
    EXPECT_EQ(valueOf("typeof m.ptr"), "pointer");

    std::string log = captureStandardOutput([&] { EXPECT_EQ(valueOf("meshDrawForTest(m.ptr)"), "1"); });
    EXPECT_EQ(log.find(" ERROR:\n"), std::string::npos) << log;

    // Values that are not pointers are "none": nothing happens and nothing is logged.
    log = captureStandardOutput([&] {
        EXPECT_EQ(valueOf("meshDrawForTest({}.ptr)"), "undefined");
        // Passing the wrapper object m, rather than m.ptr, is not a pointer, so it reads as none.
        EXPECT_EQ(valueOf("meshDrawForTest(m)"), "undefined");
    });
    EXPECT_EQ(log.find(" ERROR:\n"), std::string::npos) << log;

    log = captureStandardOutput([&] { EXPECT_EQ(valueOf("meshDrawForTest(s)"), "undefined"); });
    EXPECT_NE(log.find(":duk_meshDrawForTest():"), std::string::npos) << log;
    EXPECT_NE(log.find("Script passed a pointer that is not a live mesh"), std::string::npos) << log;

    // Destroying the mesh ends its registration, which makes m.ptr stale while the script still
    // holds it.
    mesh.reset();
    log = captureStandardOutput([&] { EXPECT_EQ(valueOf("meshDrawForTest(m.ptr)"), "undefined"); });
    EXPECT_EQ(countOccurrences(log, " ERROR:\n"), 1u) << log;
    EXPECT_NE(log.find(":duk_meshDrawForTest():"), std::string::npos) << log;
    EXPECT_TRUE(engine->evalString("var survived = true;"));
    // Destroys the socket so the global holds no object after the test.
    socket.reset();
}

// The registry is keyed by address and kind together. One address registered as Mesh and as
// TexturedQuad is alive as each kind, but not as Fbo. Removing the Mesh entry leaves the
// TexturedQuad entry alive.
TEST(ScriptObjectRegistry, AnAddressCanBeSeveralKindsUntilEachIsRemoved) {
    ScriptObjectRegistry &registry = ScriptObjectRegistry::getInstance();
    int object = 0;
    {
        ScriptObjectRegistration asMesh(&object, ScriptObjectKind::Mesh);
        ScriptObjectRegistration asQuad(&object, ScriptObjectKind::TexturedQuad);
        EXPECT_TRUE(registry.isAlive(&object, ScriptObjectKind::Mesh));
        EXPECT_TRUE(registry.isAlive(&object, ScriptObjectKind::TexturedQuad));
        EXPECT_FALSE(registry.isAlive(&object, ScriptObjectKind::Fbo));
        registry.remove(&object, ScriptObjectKind::Mesh);
        EXPECT_FALSE(registry.isAlive(&object, ScriptObjectKind::Mesh));
        EXPECT_TRUE(registry.isAlive(&object, ScriptObjectKind::TexturedQuad));
    }
    // Leaving the scope destroys asQuad, which removes the last registration. The earlier explicit
    // remove followed by asMesh's destructor causes no failure.
    EXPECT_FALSE(registry.isAlive(&object, ScriptObjectKind::TexturedQuad));
    // A null address is never alive.
    EXPECT_FALSE(registry.isAlive(nullptr, ScriptObjectKind::Mesh));
}

}  // namespace
