// The library's shared scripts in a real heap: XMLHttpRequest over a script-side stand-in of
// the engine's request functions, the compatibility names of Settings.js, Utils (code values,
// time defaults, copies that keep engine pointers) and the graphics singletons.
#include "script/ScriptLibraryTestSupport.h"

namespace {

// Each test of this fixture starts with the core library already loaded; if loadCore fails a fatal
// assertion, SetUp returns and Google Test skips the test body.
class ScriptLibraryCoreTest : public ScriptLibraryTest {
protected:
    void SetUp() override {
        ScriptLibraryTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(loadCore());
    }
};

// The library loads before most engine objects exist: no file may call the engine at load time.
TEST_F(ScriptLibraryTest, LoadingCallsNoEngineFunction) {
    // This test uses the base fixture rather than ScriptLibraryCoreTest, because the recorders
    // must exist before any library file runs. forEach gets the global `this`, so each name
    // becomes a global that only records itself in loadTimeCalls.
    run("var loadTimeCalls = [];"
        "['loggerTrace', 'loggerDebug', 'loggerInfo', 'loggerWarning', 'loggerError', 'getSceneTimeFromStart',"
        " 'glPushMatrix', 'glPopMatrix', 'glPushAttrib', 'glPopAttrib', 'glColor4f', 'graphicsHandleErrors',"
        " 'random', 'curlAsyncSend', 'processFutures'].forEach(function(name) {"
        "    this[name] = function() { loadTimeCalls.push(name); };"
        "}, this);");
    // The files run one after another in the order listed.
    ASSERT_NO_FATAL_FAILURE(load({"polyfill.js", "Core.js", "Settings.js", "Utils.js", "Graphics.js", "Effect.js",
                                  "Loader.js", "Player.js"}));
    // An empty join means no recorder was called while the files loaded.
    EXPECT_EQ(valueOf("loadTimeCalls.join()"), "");
    // Each file must still define its global even though it called nothing: three constructors and
    // three objects, in this order.
    EXPECT_EQ(valueOf("[typeof XMLHttpRequest, typeof Utils, typeof gl, typeof Effect, typeof Loader,"
                      " typeof Player].join()"),
              "function,object,object,object,function,function");
}

TEST_F(ScriptLibraryCoreTest, RequestSendsThroughTheEngineAndResetsItsState) {
    // The stale response fields are set just before send, so the checks below show that send
    // clears them. `fresh` is taken before open, so it shows the defaults.
    run("var request = new XMLHttpRequest();"
        "var fresh = JSON.stringify(request);"
        "request.open('GET', 'http://localhost/x');"
        "request.setRequestHeader('Accept', 'text/plain');"
        "request.responseText = 'old'; request.status = 500; request.readyState = 4;"
        "request.send('body');");
    // JSON.stringify shows only own data fields. A new request's type is "POST" until open sets
    // it, and its url and headers start empty.
    EXPECT_EQ(valueOf("fresh"),
              R"({"type":"POST","url":"","headers":{},"responseText":null,"status":0,"readyState":0})");
    // Each recorded call is the engine function's name followed by its arguments as JSON: method,
    // url, header object and body, in that order.
    EXPECT_EQ(takeCalls(), R"(["curlAsyncSend[\"GET\",\"http://localhost/x\",{\"Accept\":\"text/plain\"},\"body\"]"])");
    // join turns null into an empty string, so the leading empty field means responseText is null
    // or empty. The sent request is the first entry of pendingRequests.
    EXPECT_EQ(valueOf("[request.responseText, request.status, request.readyState,"
                      " pendingRequests[0] === request].join()"),
              ",0,0,true");
}

// One delivered status and the handler events, in order, that it must produce.
struct RequestOutcome {
    int status;
    const char *events;
};

TEST_F(ScriptLibraryCoreTest, RequestEventsFollowTheStatus) {
    // Statuses from 200 to 399 fire onload and those from 400 up fire onerror. Below 200,
    // including 0, only onreadystatechange runs; for example, 199 gives just "onreadystatechange
    // 4".
    const RequestOutcome outcomes[] = {
        {200, "onreadystatechange 4,onload"}, {302, "onreadystatechange 4,onload"},
        {399, "onreadystatechange 4,onload"}, {400, "onreadystatechange 4,onerror"},
        {404, "onreadystatechange 4,onerror"}, {199, "onreadystatechange 4"},
        {0, "onreadystatechange 4"},
    };
    // Each round builds a new request and events array, so no handler from an earlier status is
    // left to fire.
    for (const RequestOutcome &outcome : outcomes) {
        // Handlers are plain calls: `this` is not the request, which they reach by closure.
        run("var events = [];"
            "var request = new XMLHttpRequest();"
            "['onreadystatechange', 'onload', 'onerror'].forEach(function(name) {"
            "    request[name] = function() { events.push(this === request ? 'as method' : name +"
            "        (name === 'onreadystatechange' ? ' ' + request.readyState : '')); };"
            "});"
            "request.send();"
            "deliverRequest(" + std::to_string(outcome.status) + ", 'text');");
        // If a handler were called as a method of the request, its entry would read "as method"
        // instead of its name.
        EXPECT_EQ(valueOf("events.join()"), outcome.events) << outcome.status;
        // The response text is stored whatever the status, even for 0 and 404.
        EXPECT_EQ(valueOf("request.responseText"), "text");
    }
}

TEST_F(ScriptLibraryCoreTest, RequestWarnsAboutHandlersThatCannotBeCalled) {
    // calls is emptied just before delivery, so the only entries left are the ones the delivery
    // itself logs.
    run("var events = [];"
        "var request = new XMLHttpRequest();"
        "request.onreadystatechange = function() { events.push('readystate'); };"
        "request.onerror = 'not a function';"
        "request.send();"
        "calls = [];"
        "deliverRequest(404, 'missing');");
    // The handler that cannot be called is skipped with a warning; the callable one still runs.
    EXPECT_EQ(valueOf("events.join()"), "readystate");
    // The warning prints the request as JSON indented by two spaces, including the bad onerror
    // value and the fields set by delivery. Type and url keep their defaults because open was
    // never called.
    std::string expected = "WARNING Event defined but not callable! event:\"onerror\", this:{\n"
                           "  \"type\": \"POST\",\n"
                           "  \"url\": \"\",\n"
                           "  \"headers\": {},\n"
                           "  \"onerror\": \"not a function\",\n"
                           "  \"responseText\": \"missing\",\n"
                           "  \"status\": 404,\n"
                           "  \"readyState\": 4\n"
                           "}";
    // A second entry would add a '|' and fail the comparison, so exactly one warning is expected.
    EXPECT_EQ(valueOf("calls.join('|')"), expected);

    // null is a value: it warns too; a handler left undefined is simply skipped.
    run("request.onreadystatechange = null; request.onerror = undefined; request.send(); calls = [];"
        "deliverRequest(404, '');");
    // Only one warning is logged, and it is for onreadystatechange; the undefined onerror adds
    // nothing even at status 404.
    EXPECT_EQ(valueOf("calls.length + ' ' + calls[0].indexOf("
                      "'WARNING Event defined but not callable! event:\"onreadystatechange\", this:{')"),
              "1 0");
    // events is unchanged because the only handler that pushed to it was replaced by null.
    EXPECT_EQ(valueOf("events.join()"), "readystate");
}

TEST_F(ScriptLibraryCoreTest, SettingsKeepsOldNamesAndPlaceholders) {
    // The old print names log at the level their names give, in the order called.
    run("debugErrorPrint('e'); debugWarningPrint('w'); debugInfoPrint('i'); debugPrint('d');"
        "var waited = threadWaitAsyncCalls();");
    EXPECT_EQ(takeCalls(), R"(["ERROR e","WARNING w","INFO i","DEBUG d"])");
    EXPECT_EQ(valueOf("waited"), "undefined");

    // Each placeholder logs a warning and returns undefined. concat([undefined]).join() then ends
    // with an empty field, so "not implemented," ends in a comma.
    const char *placeholders[] = {"loadObjectBasicShape",   "useObjectLighting",      "useSimpleColors",
                                  "useObjectCamera",        "fboStoreDepth",          "fboSetDimensions",
                                  "timerSetTargetFps",      "addPlayerEffect",        "addPlayerScene",
                                  "convertTimeToSeconds",   "fboSetRenderDimensions", "getObjectFromMemory",
                                  "lightSetPositionObject", "setCameraPositionObject", "setCameraTargetObject"};
    for (const char *name : placeholders) {
        EXPECT_EQ(valueOf(std::string("calls = []; var result = ") + name + "(1, 2); calls.concat([result]).join()"),
                  std::string("WARNING ") + name + " not implemented,")
            << name;
    }

    EXPECT_EQ(valueOf("JSON.stringify(Constants.Align)"),
              R"({"NONE":0,"CENTER":1,"HORIZONTAL":2,"VERTICAL":3,"LEFT":4,"RIGHT":5})");
    // The three process methods return nothing that join prints, so each leaves an empty field.
    EXPECT_EQ(valueOf("[typeof Settings, JSON.stringify(Settings.sceneVariables), Settings.processVariables(),"
                      " Settings.processDemoScript(), Settings.processPlayer()].join()"),
              "function,{},,,");
}

struct ValueCase {
    const char *expression;
    const char *expected;
};

TEST_F(ScriptLibraryCoreTest, UtilsValuesAndTypeTests) {
    // These globals are read by the calls below. calculateProgress measures from sceneTime 4, and
    // getRandomArrayIndex over four entries returns 3, the floor of 0.75 × 4.
    run("sceneTime = 4; randomValue = 0.75;");
    const ValueCase cases[] = {
        {"Utils.clamp(1.5)", "1"},
        {"Utils.clamp(-2)", "0"},
        {"Utils.clampRange(7, 2, 5)", "5"},
        {"Utils.mix(10, 20, 0.25)", "12.5"},
        // Scene time 4: (4 - 2) / 4 = 0.5; (4 - 0) / 2 = 2, clamped unless noClamp is exactly true.
        {"Utils.calculateProgress(2, 4)", "0.5"},
        {"Utils.calculateProgress(0, 2)", "1"},
        {"Utils.calculateProgress(0, 2, true)", "2"},
        {"Utils.calculateProgress(0, 2, 1)", "1"},
        {"[Utils.isArray([]), Utils.isArray({length: 0}), Utils.isArray(null), Utils.isArray(undefined)]",
         "true,false,false,false"},
        {"[Utils.isObject({}), Utils.isObject([]), Utils.isObject(null), Utils.isObject(function() {})]",
         "true,true,false,false"},
        {"[Utils.isEmptyObject({}), Utils.isEmptyObject({a: 1}), Utils.isEmptyObject([]), Utils.isEmptyObject(5)]",
         "true,false,false,false"},
        {"[Utils.isFunction(Utils.mix), Utils.isFunction({})]", "true,false"},
        {"[Utils.isString('a'), Utils.isString(new String('a')), Utils.isString(1)]", "true,true,false"},
        {"[Utils.isNumeric('1.5'), Utils.isNumeric(3), Utils.isNumeric('1e3'), Utils.isNumeric('abc'),"
         " Utils.isNumeric(Infinity), Utils.isNumeric('')]", "true,true,true,false,false,false"},
        // Music file names match too: the test is by suffix only.
        {"[Utils.isVideo('clip.ogv'), Utils.isVideo('music.ogg'), Utils.isVideo('image.png'), Utils.isVideo('ogg')]",
         "true,true,false,false"},
        // The library's own endsWith: no position argument, the suffix read as text.
        {"['abab'.endsWith('ab'), 'a'.endsWith('ab'), 'abc'.endsWith(''), '151'.endsWith(5), 'abc'.endsWith('c', 1)]",
         "true,false,true,false,true"},
        {"Utils.getRandomArrayIndex(['a', 'b', 'c', 'd'])", "3"},
        {"[Utils.getRandomArrayIndex([]), Utils.getRandomArrayIndex(undefined)].join() + '!'", ",!"},
    };
    // A failing case is reported by its expression.
    for (const ValueCase &c : cases) {
        EXPECT_EQ(valueOf(c.expression), c.expected) << c.expression;
    }
}

TEST_F(ScriptLibraryCoreTest, CodeValuesAreFunctionsOfTheDefinition) {
    // Only a string, primitive or String object, whose first character is '{' is compiled, as a
    // function body that receives the definition as `animation`. A leading space, a missing brace
    // or a non-string value comes back unchanged.
    const ValueCase cases[] = {
        {"Utils.evaluateVariable({x: 3}, '{ return animation.x * 2; }')", "6"},
        {"Utils.evaluateVariable({x: 3}, new String('{ return animation.x + 1; }'))", "4"},
        {"Utils.evaluateVariable({x: 3}, ' { return 1; }')", " { return 1; }"},
        {"Utils.evaluateVariable({x: 3}, 'return animation.x')", "return animation.x"},
        {"Utils.evaluateVariable({x: 3}, 42)", "42"},
        {"Utils.evaluateVariable({x: 3}, null)", "null"},
        // The code sees only its argument, not the caller's variables.
        {"(function() { var value = 9; return Utils.evaluateVariable({}, '{ return typeof value; }'); })()",
         "undefined"},
    };
    for (const ValueCase &c : cases) {
        EXPECT_EQ(valueOf(c.expression), c.expected) << c.expression;
    }
}

// The item's own times take precedence over the offered ones. A missing end comes from start plus
// duration, and a missing duration from end minus start. In the fourth case, duration 3 and
// offered start 1 give end 4, and the offered end 99 is ignored.
TEST_F(ScriptLibraryCoreTest, TimeDefaultsOfItemsAndKeyframeLists) {
    // setTimeVariables(item, offered start, offered end, offered duration)
    const ValueCase cases[] = {
        {"var i = {start: 2, end: 5}; Utils.setTimeVariables(i, 0, 10, 1); JSON.stringify(i)",
         R"({"start":2,"end":5,"duration":3})"},
        {"var i = {start: 2}; Utils.setTimeVariables(i, 0, undefined, 4); JSON.stringify(i)",
         R"({"start":2,"duration":4,"end":6})"},
        {"var i = {}; Utils.setTimeVariables(i, 1, undefined, 2); JSON.stringify(i)",
         R"({"start":1,"duration":2,"end":3})"},
        {"var i = {duration: 3}; Utils.setTimeVariables(i, 1, 99, 2); JSON.stringify(i)",
         R"({"duration":3,"start":1,"end":4})"},
        {"var i = {}; Utils.setTimeVariables(i, 1); JSON.stringify(i)", R"({"start":1})"},
        // A time given as text goes through the placeholder conversion and becomes undefined,
        // so the offered defaults fill it.
        {"var i = {start: '0:02'}; Utils.setTimeVariables(i, 7, undefined, 1); JSON.stringify(i)",
         R"({"start":7,"duration":1,"end":8})"},
        {"var l = [{}, {}]; Utils.preprocessTimeAnimation(1, 0, undefined, l); JSON.stringify(l)",
         R"([{"start":1,"duration":0,"end":1},{"start":1,"duration":0,"end":1}])"},
        {"var l = [{}, {duration: 5}, {}]; Utils.preprocessTimeAnimation(2, 1, undefined, l); JSON.stringify(l)",
         R"([{"start":2,"duration":1,"end":3},{"duration":5,"start":3,"end":8},{"start":8,"duration":5,"end":13}])"},
        {"var l = [{start: 10, end: 12}, {}]; Utils.preprocessTimeAnimation(0, 1, undefined, l); JSON.stringify(l)",
         R"([{"start":10,"end":12,"duration":2},{"start":12,"duration":2,"end":14}])"},
    };
    // In the keyframe lists, each frame starts at the end of the one before and takes over its
    // duration unless it has its own. For example, starting at 2 with duration 1 gives 2–3, then
    // 3–8 with duration 5, then 8–13 with the inherited 5.
    for (const ValueCase &c : cases) {
        EXPECT_EQ(valueOf(c.expression), c.expected) << c.expression;
    }
}

TEST_F(ScriptLibraryCoreTest, JsonCopiesKeepEnginePointers) {
    // The address of a local int serves only as a duktape pointer value whose identity the copy
    // must keep.
    int engineObject = 0;
    duk_push_pointer(ctx, &engineObject);
    duk_put_global_string(ctx, "enginePointer");
    run("var source = {ptr: enginePointer, ref: {ptr: enginePointer, name: 'image'}, list: [1, {a: 2}]};"
        "var copy = Utils.deepCopyJson(source);"
        "var plain = Utils.deepCopyJson({x: 1});");
    // The pointer must be the same value at the top level and inside nested objects, while every
    // object and array is a new one.
    EXPECT_EQ(valueOf("[copy.ptr === enginePointer, copy.ref.ptr === enginePointer, copy.ref.name,"
                      " copy !== source, copy.list !== source.list, copy.list[1].a].join()"),
              "true,true,image,true,true,2");
    // Copying an object without pointers adds no ptr or ref keys.
    EXPECT_EQ(valueOf("JSON.stringify(plain) + ('ptr' in plain) + ('ref' in plain)"), R"({"x":1}falsefalse)");
}

TEST_F(ScriptLibraryCoreTest, StackTraceStartsAtTheCallerAndSkipsAnonymousEntries) {
    run("function inner() { Utils.debugPrintStackTrace(); }\n"
        "function outer() {\n"
        "    (function() { inner(); })();\n"
        "}\n"
        "calls = [];\n"
        "outer();");
    std::string trace = valueOf("calls.join('|')");
    // The trace starts at inner, level -3. Level -4 is the anonymous function and is left out
    // below, and outer appears at -5.
    EXPECT_EQ(trace.rfind("DEBUG stack trace:\n\tstack: -3, function: inner, line: 1, info: {", 0), 0u) << trace;
    EXPECT_NE(trace.find("\n\tstack: -5, function: outer, line: 3, info: {"), std::string::npos) << trace;
    EXPECT_EQ(trace.find("stack: -4"), std::string::npos) << trace;
    // Every entry line carries a function name, so no unnamed entry is printed.
    EXPECT_EQ(countOccurrences(trace, "\n\tstack: "), countOccurrences(trace, ", function: ")) << trace;
    // The whole trace is a single logged entry, since separate entries would be joined with '|'.
    EXPECT_EQ(trace.find('|'), std::string::npos) << trace;
}

TEST_F(ScriptLibraryCoreTest, GraphicsSingletonsCallTheEngine) {
    // For each constructor, two `new` calls must return the same object, which is kept on the
    // prototype as singletonInstance.
    const char *singletons[] = {"Timer", "TransformationMatrix", "Graphics", "GL"};
    for (const char *name : singletons) {
        std::string n = name;
        EXPECT_EQ(valueOf("var a = new " + n + "(); var b = new " + n + "(); [a === b, a instanceof " + n +
                          ", " + n + ".prototype.hasOwnProperty('singletonInstance')].join()"),
                  "true,true,true")
            << name;
    }
    EXPECT_EQ(valueOf("gl === new GL()"), "true");

    // handleErrors reports glErrorFound as it is at each call, 1 and then 0. The calls run in the
    // same order as the recorded engine calls below.
    run("sceneTime = 12.5; glErrorFound = 1; calls = [];"
        "var matrix = new TransformationMatrix(); var graphics = new Graphics();"
        "matrix.push(); graphics.pushState(); graphics.setColor(0.25, 0.5, 0.75, 1); graphics.popState(); matrix.pop();"
        "graphics.viewReset();"
        "var seconds = new Timer().getTimeInSeconds(); var errors = graphics.handleErrors();"
        "glErrorFound = 0; errors += ',' + graphics.handleErrors();");
    EXPECT_EQ(takeCalls(), R"(["glPushMatrix[]","glPushAttrib[3553]","glColor4f[0.25,0.5,0.75,1]","glPopAttrib[]",)"
                           R"("glPopMatrix[]","DEBUG viewReset not implemented"])");
    // getTimeInSeconds returns the scene time unchanged.
    EXPECT_EQ(valueOf("seconds + ' ' + errors"), "12.5 1,0");
}

TEST_F(ScriptLibraryCoreTest, DepthClearUsesWhicheverGlIsCurrent) {
    // In this heap the constants are -1, both as globals and on the gl singleton.
    EXPECT_EQ(valueOf("[GL_DEPTH_BUFFER_BIT, GL_SRC_ALPHA, GL_ONE, gl.DEPTH_BUFFER_BIT, gl.SRC_ALPHA, gl.ONE].join()"),
              "-1,-1,-1,-1,-1,-1");
    run("calls = []; new Graphics().clearDepthBuffer();");
    // With the default gl, clearDepthBuffer only warns that clear is missing.
    EXPECT_EQ(takeCalls(), R"(["WARNING clear not implemented"])");

    // Start-up replaces the global gl with the WebGL context; the singleton follows it.
    run("gl = {DEPTH_BUFFER_BIT: 256, clear: recordAs('webglClear')}; new Graphics().clearDepthBuffer();");
    // clearDepthBuffer reads the global gl at call time: it uses the replacement's clear and that
    // object's own DEPTH_BUFFER_BIT, 256.
    EXPECT_EQ(takeCalls(), R"(["webglClear[256]"])");
}

} // namespace
