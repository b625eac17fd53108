// The library's polyfills in a real heap: with the interpreter's own versions removed, each
// added method gives the standard result (holes, negative indices, NaN, surrogate pairs, errors),
// is defined non-enumerable, and an existing method is never replaced.
#include "script/ScriptLibraryTestSupport.h"

namespace {

// One polyfilled method: owner is script source that names the object holding it, evaluated as
// written (for example "Array.prototype"), and name is the property on that object.
struct Target {
    const char *owner;
    const char *name;
};

// Every method the polyfill may add, each named once. Each test walks this list: removeBuiltIns
// deletes each one, the descriptor test checks each one, and the keep test records each one before
// loading and compares it after.
const Target POLYFILLED[] = {
    {"Array", "from"},
    {"Array", "isArray"},
    {"Array", "of"},
    {"Array.prototype", "copyWithin"},
    {"Array.prototype", "every"},
    {"Array.prototype", "fill"},
    {"Array.prototype", "filter"},
    {"Array.prototype", "find"},
    {"Array.prototype", "findIndex"},
    {"Array.prototype", "flat"},
    {"Array.prototype", "flatMap"},
    {"Array.prototype", "forEach"},
    {"Array.prototype", "includes"},
    {"Array.prototype", "indexOf"},
    {"Array.prototype", "lastIndexOf"},
    {"Array.prototype", "map"},
    {"Array.prototype", "reduce"},
    {"Array.prototype", "reduceRight"},
    {"Array.prototype", "some"},
    {"Array.prototype", "toLocaleString"},
    {"String", "fromCodePoint"},
    {"String.prototype", "codePointAt"},
    {"String.prototype", "endsWith"},
    {"String.prototype", "includes"},
    {"String.prototype", "padEnd"},
    {"String.prototype", "padStart"},
    {"String.prototype", "repeat"},
    {"String.prototype", "startsWith"},
    {"String.prototype", "trim"},
};

// Joins owner and name with a dot, so {"Array.prototype", "flat"} gives "Array.prototype.flat".
// The result is used as script source, as the key into the script's before object and as the label
// on a failed check.
std::string path(const Target &target) {
    return std::string(target.owner) + "." + target.name;
}

// show() writes values so that holes, undefined, -0 and non-ASCII characters stay visible;
// check() turns a thrown error into "throws" and its name.
const char *const SHOW_HELPERS = R"js(
function show(v) {
    if (v === undefined) { return "undefined"; }
    if (typeof v === "number") { return v === 0 && 1 / v < 0 ? "-0" : String(v); }
    if (typeof v === "string") {
        var text = "";
        for (var c = 0; c < v.length; c++) {
            var code = v.charCodeAt(c);
            var plain = code >= 0x20 && code < 0x7F && code !== 0x22 && code !== 0x5C;
            text += plain ? v.charAt(c) : "\\u" + ("0000" + code.toString(16)).slice(-4);
        }
        return "\"" + text + "\"";
    }
    if (Object.prototype.toString.call(v) === "[object Array]") {
        var parts = [];
        for (var i = 0; i < v.length; i++) { parts.push(i in v ? show(v[i]) : "hole"); }
        return "[" + parts.join(",") + "]";
    }
    if (v !== null && typeof v === "object") {
        var keys = Object.keys(v).sort();
        var fields = [];
        for (var k = 0; k < keys.length; k++) { fields.push(keys[k] + ":" + show(v[keys[k]])); }
        if ("length" in v && keys.indexOf("length") < 0) { fields.push("length:" + show(v.length)); }
        return "{" + fields.join(",") + "}";
    }
    return String(v);
}
function check(test) {
    try { return show(test()); } catch (e) { return "throws " + e.name; }
}
)js";

class PolyfillTest : public ScriptLibraryTest {
protected:
    // Removes the interpreter's own versions so that the polyfill's code is what runs.
    void removeBuiltIns() {
        // The script deletes the property and then asks whether the owner still has an own
        // function of that name, so "false" proves the delete took effect. The ASSERT only returns
        // from this helper, which is why each caller wraps it in ASSERT_NO_FATAL_FAILURE to stop
        // the test.
        for (const Target &target : POLYFILLED) {
            ASSERT_EQ(valueOf("delete " + path(target) + "; typeof " + path(target) + " === 'function' && " +
                              target.owner + ".hasOwnProperty('" + target.name + "')"),
                      "false")
                << path(target);
        }
    }
};

// One expression and the text it must produce. The expression becomes the body of a function
// called by check(), so expected is either show()'s rendering of the result or "throws " followed
// by the error name.
struct StandardCase {
    const char *expression;
    const char *expected;
};

// Traces for a few cases. In copyWithin(-2, -3, -1) on five items, the target becomes 3, start 2
// and end 4, so 3 and 4 are copied to indices 3 and 4, giving [1,2,3,3,4]. In padStart(10, "123")
// on "abc", seven filler characters are needed, so "123" repeats and is cut to "1231231". In
// lastIndexOf(1, -4) on three items, -4 + 3 = -1, so the search finds nothing and gives -1. In
// fromCodePoint(0x1F600), the code point becomes the surrogate pair d83d de00.
const StandardCase STANDARD_CASES[] = {
    {R"js(Array.from("a\uD83D\uDE00b"))js",
     R"js(["a","\ud83d\ude00","b"])js"},
    {R"js(Array.from({length: 3, 0: "x", 2: "z"}))js",
     R"js(["x",undefined,"z"])js"},
    {R"js(Array.from([1, 2, 3], function(v, i) { return v * 10 + i; }))js",
     R"js([10,21,32])js"},
    {R"js(Array.from({length: 2}, function() { return this.k; }, {k: 7}))js",
     R"js([7,7])js"},
    {R"js((function() { var it = {}; it[Symbol.iterator] = function() { var n = 0; return {next: function() { )js"
     R"js(n++; return {done: n > 3, value: n}; }}; }; return Array.from(it); })())js",
     R"js([1,2,3])js"},
    {R"js((function() { function C(n) { this.arg = n; } var r = Array.from.call(C, {length: 2, 0: "a", )js"
     R"js(1: "b"}); return [r instanceof C, r.arg, r.length, r[1]]; })())js",
     R"js([true,2,2,"b"])js"},
    {R"js(Array.from(null))js",
     R"js(throws TypeError)js"},
    {R"js(Array.from([1], 5))js",
     R"js(throws TypeError)js"},
    {R"js([Array.isArray([]), Array.isArray({length: 0}), Array.isArray("a"), Array.isArray(null)])js",
     R"js([true,false,false,false])js"},
    {R"js(Array.of(7))js",
     R"js([7])js"},
    {R"js(Array.of())js",
     R"js([])js"},
    {R"js(Array.of(1, undefined, "c"))js",
     R"js([1,undefined,"c"])js"},
    {R"js((function() { function C(n) { this.arg = n; } var r = Array.of.call(C, "a", )js"
     R"js("b"); return [r instanceof C, r.arg, r.length, r[0]]; })())js",
     R"js([true,2,2,"a"])js"},
    {R"js([1, 2, 3, 4, 5].copyWithin(0, 3))js",
     R"js([4,5,3,4,5])js"},
    {R"js([1, 2, 3, 4, 5].copyWithin(1, 0))js",
     R"js([1,1,2,3,4])js"},
    {R"js([1, 2, 3, 4, 5].copyWithin(-2, -3, -1))js",
     R"js([1,2,3,3,4])js"},
    {R"js([1, , 3].copyWithin(0, 1))js",
     R"js([hole,3,3])js"},
    {R"js(Array.prototype.copyWithin.call({length: 3, 2: "z"}, 0, 2))js",
     R"js({0:"z",2:"z",length:3})js"},
    {R"js([[1, 2, 3].every(function(v) { return v > 0; }), [].every(function() { return false; }), [1, )js"
     R"js(5].every(function(v) { return v < 5; })])js",
     R"js([true,true,false])js"},
    {R"js((function() { var seen = []; [1, , 3].every(function(v, i, a) { seen.push(i, )js"
     R"js(a.length); return true; }); return seen; })())js",
     R"js([0,3,2,3])js"},
    {R"js([1].every(5))js",
     R"js(throws TypeError)js"},
    {R"js([1, 2, 3].fill(4))js",
     R"js([4,4,4])js"},
    {R"js([1, 2, 3].fill(4, 1))js",
     R"js([1,4,4])js"},
    {R"js([1, 2, 3].fill(4, -3, -2))js",
     R"js([4,2,3])js"},
    {R"js([1, 2, 3].fill(4, NaN, NaN))js",
     R"js([1,2,3])js"},
    {R"js(Array.prototype.fill.call({length: 3}, 4))js",
     R"js({0:4,1:4,2:4,length:3})js"},
    {R"js([1, 2, 3, 4].filter(function(v) { return v % 2 === 0; }))js",
     R"js([2,4])js"},
    {R"js([1, 2, 3].filter(function(v) { return v > this.min; }, {min: 1}))js",
     R"js([2,3])js"},
    {R"js([1, , 3].filter(function() { return true; }))js",
     R"js([1,3])js"},
    {R"js([5, 12, 8, 130].find(function(v) { return v > 10; }))js",
     R"js(12)js"},
    {R"js([5, 12].find(function(v) { return v > 100; }))js",
     R"js(undefined)js"},
    {R"js((function() { var seen = []; [1, , 3].find(function(v, )js"
     R"js(i) { seen.push(i); return false; }); return seen; })())js",
     R"js([0,1,2])js"},
    {R"js([5, 12, 8].findIndex(function(v) { return v > 10; }))js",
     R"js(1)js"},
    {R"js([1, , 3].findIndex(function(v) { return v === undefined; }))js",
     R"js(1)js"},
    {R"js([1, 2].findIndex(function() { return false; }))js",
     R"js(-1)js"},
    {R"js([1, 2].find())js",
     R"js(throws TypeError)js"},
    {R"js([1, [2, [3, [4]]]].flat())js",
     R"js([1,2,[3,[4]]])js"},
    {R"js([1, [2, [3, [4]]]].flat(Infinity))js",
     R"js([1,2,3,4])js"},
    {R"js([1, [2, [3, [4]]]].flat(2))js",
     R"js([1,2,3,[4]])js"},
    {R"js([1, , [2, , 3]].flat())js",
     R"js([1,2,3])js"},
    {R"js([1, [2]].flat(0))js",
     R"js([1,[2]])js"},
    {R"js([1, [2]].flat(-1))js",
     R"js([1,[2]])js"},
    {R"js(Array.prototype.flat.call({length: 2, 0: [1], 1: 2}))js",
     R"js([1,2])js"},
    {R"js([1, 2].flatMap(function(v) { return [v, v * 2]; }))js",
     R"js([1,2,2,4])js"},
    {R"js([1].flatMap(function(v) { return [[v]]; }))js",
     R"js([[1]])js"},
    {R"js([1, 2].flatMap(function(v, i) { return this.k + i; }, {k: 10}))js",
     R"js([10,11])js"},
    {R"js([1].flatMap())js",
     R"js(throws TypeError)js"},
    {R"js((function() { var sum = 0; var r = [1, , 3].forEach(function(v) { sum += v; }); return [sum, r]; })())js",
     R"js([4,undefined])js"},
    {R"js([1].forEach())js",
     R"js(throws TypeError)js"},
    {R"js([1, 2, NaN].includes(NaN))js",
     R"js(true)js"},
    {R"js([1, 2, 3].includes(3, -1))js",
     R"js(true)js"},
    {R"js([1, 2, 3].includes(1, 1))js",
     R"js(false)js"},
    {R"js([, ].includes(undefined))js",
     R"js(true)js"},
    {R"js([-0].includes(0))js",
     R"js(true)js"},
    {R"js([1, 2, 3].includes(2, Infinity))js",
     R"js(false)js"},
    {R"js([1, 2, 3].includes("2"))js",
     R"js(false)js"},
    {R"js([NaN].indexOf(NaN))js",
     R"js(-1)js"},
    {R"js([1, 2, 1].indexOf(1, 1))js",
     R"js(2)js"},
    {R"js([1, 2, 3].indexOf(3, -1))js",
     R"js(2)js"},
    {R"js([1, 2, 3].indexOf(1, -10))js",
     R"js(0)js"},
    {R"js([, ].indexOf(undefined))js",
     R"js(-1)js"},
    {R"js([1, 2, 1].lastIndexOf(1))js",
     R"js(2)js"},
    {R"js([1, 2, 1].lastIndexOf(1, -2))js",
     R"js(0)js"},
    {R"js([1, 2, 1].lastIndexOf(1, -4))js",
     R"js(-1)js"},
    {R"js([1, 2, 1].lastIndexOf(1, undefined))js",
     R"js(0)js"},
    {R"js([1, 2, 1].lastIndexOf(1, 10))js",
     R"js(2)js"},
    {R"js([].lastIndexOf(1))js",
     R"js(-1)js"},
    {R"js([1, , 3].map(function(v) { return v * 2; }))js",
     R"js([2,hole,6])js"},
    {R"js([1, 2].map(function(v, i, a) { return this.k + v + i + a.length; }, {k: 100}))js",
     R"js([103,105])js"},
    {R"js(Array.prototype.map.call("ab", function(c) { return c + c; }))js",
     R"js(["aa","bb"])js"},
    {R"js([1, 2, 3].reduce(function(a, b) { return a + b; }))js",
     R"js(6)js"},
    {R"js([].reduce(function(a, b) { return a + b; }))js",
     R"js(throws TypeError)js"},
    {R"js([].reduce(function(a, b) { return a + b; }, 5))js",
     R"js(5)js"},
    {R"js([, 1].reduce(function() { return "called"; }))js",
     R"js(1)js"},
    {R"js(["a", "b", "c"].reduce(function(a, v, i) { return a + v + i; }, ""))js",
     R"js("a0b1c2")js"},
    {R"js(["a", "b", "c"].reduceRight(function(a, b) { return a + b; }))js",
     R"js("cba")js"},
    {R"js(["a", "b", "c"].reduceRight(function(a, v, i) { return a + v + i; }, ""))js",
     R"js("c2b1a0")js"},
    {R"js([].reduceRight(function(a, b) { return a + b; }))js",
     R"js(throws TypeError)js"},
    {R"js([1, , ].reduceRight(function() { return "called"; }))js",
     R"js(1)js"},
    {R"js([[1, 2].some(function(v) { return v > 1; }), [].some(function() { return true; }), [1, , )js"
     R"js(3].some(function(v) { return v === undefined; })])js",
     R"js([true,false,false])js"},
    {R"js([1, null, "a", undefined].toLocaleString())js",
     R"js("1,,a,")js"},
    {R"js([{toLocaleString: function() { return "X"; }}, [2, 3]].toLocaleString())js",
     R"js("X,2,3")js"},
    {R"js(String.fromCodePoint(0x1F600))js",
     R"js("\ud83d\ude00")js"},
    {R"js(String.fromCodePoint(65, 66, 0x10FFFF))js",
     R"js("AB\udbff\udfff")js"},
    {R"js(String.fromCodePoint())js",
     R"js("")js"},
    {R"js(String.fromCodePoint("65", -0))js",
     R"js("A\u0000")js"},
    {R"js(String.fromCodePoint(-1))js",
     R"js(throws RangeError)js"},
    {R"js(String.fromCodePoint(1.5))js",
     R"js(throws RangeError)js"},
    {R"js(String.fromCodePoint(0x110000))js",
     R"js(throws RangeError)js"},
    {R"js(String.fromCodePoint(NaN))js",
     R"js(throws RangeError)js"},
    {R"js(String.fromCodePoint(undefined))js",
     R"js(throws RangeError)js"},
    {R"js(["\uD83D\uDE00".codePointAt(0), "\uD83D\uDE00".codePointAt(1), "abc".codePointAt(5), )js"
     R"js("\uD83Da".codePointAt(0), "abc".codePointAt(-1), "a".codePointAt(), "\uD83D".codePointAt(0)])js",
     R"js([128512,56832,undefined,55357,undefined,97,55357])js"},
    {R"js(["abc".endsWith("bc"), "abc".endsWith("b", 2), "abc".endsWith(""), "abc".endsWith("abcd"), )js"
     R"js("a1".endsWith(1), "abc".endsWith("a", -1), "abc".endsWith("", -1), "abc".endsWith("c", 99), )js"
     R"js("undefined".endsWith()])js",
     R"js([true,true,true,false,true,false,true,true,true])js"},
    {R"js("abc".endsWith(/c/))js",
     R"js(throws TypeError)js"},
    {R"js(String.prototype.endsWith.call(null, "a"))js",
     R"js(throws TypeError)js"},
    {R"js(["abc".includes("b"), "abc".includes("a", 1), "abc".includes(""), "abc".includes("", 10), )js"
     R"js("a1b".includes(1), "abc".includes("c", -5)])js",
     R"js([true,false,true,true,true,true])js"},
    {R"js("abc".includes(/a/))js",
     R"js(throws TypeError)js"},
    {R"js(["abc".padEnd(6, "12"), "abc".padEnd(2), "abc".padEnd(5), "abc".padEnd(5, ""), "abc".padEnd(NaN, )js"
     R"js("x"), "abc".padEnd(5, 0)])js",
     R"js(["abc121","abc","abc  ","abc","abc","abc00"])js"},
    {R"js(["5".padStart(3, "0"), "abc".padStart(10, "123"), "abc".padStart(4), )js"
     R"js(String.prototype.padStart.call(5, 3, "0"), "abc".padStart(5, null)])js",
     R"js(["005","1231231abc"," abc","005","nuabc"])js"},
    {R"js(["ab".repeat(3), "ab".repeat(0), "x".repeat(2.9), "".repeat(5), "ab".repeat(5), "ab".repeat(NaN), )js"
     R"js("1".repeat("3")])js",
     R"js(["ababab","","xx","","ababababab","","111"])js"},
    {R"js("x".repeat(-1))js",
     R"js(throws RangeError)js"},
    {R"js("x".repeat(Infinity))js",
     R"js(throws RangeError)js"},
    {R"js(String.prototype.repeat.call(undefined, 1))js",
     R"js(throws TypeError)js"},
    {R"js(["abc".startsWith("ab"), "abc".startsWith("b", 1), "abc".startsWith("a", -5), "abc".startsWith(""), )js"
     R"js("abc".startsWith("c", 99), "abc".startsWith("abcd"), "1a".startsWith(1)])js",
     R"js([true,true,true,true,false,false,true])js"},
    {R"js("abc".startsWith(/a/))js",
     R"js(throws TypeError)js"},
    {R"js([" \t\n\u000B\u000C\r\u00A0\uFEFFa b\u3000\u2028\u2029\u1680\u2000\u200A\u202F\u205F ".trim(), )js"
     R"js("\u0085a\u200B".trim(), "".trim(), "   ".trim()])js",
     R"js(["a b","\u0085a\u200b","",""])js"},
    {R"js(String.prototype.trim.call(null))js",
     R"js(throws TypeError)js"},
    {R"js(String.prototype.trim.call(12))js",
     R"js("12")js"},
    {R"js(Array.prototype.includes.call(null, 1))js",
     R"js(throws TypeError)js"},
    {R"js(Array.prototype.includes.call("abc", "b"))js",
     R"js(true)js"},
};

// The order matters. The built-ins are deleted first, so the polyfill sees them missing and
// installs its own. The helpers follow, and show()'s object branch calls indexOf, which by then is
// the polyfill's version.
TEST_F(PolyfillTest, AddedMethodsGiveStandardResults) {
    ASSERT_NO_FATAL_FAILURE(removeBuiltIns());
    ASSERT_NO_FATAL_FAILURE(load({"polyfill.js"}));
    ASSERT_NO_FATAL_FAILURE(run(SHOW_HELPERS));
    // Each case is wrapped as "check(function() { return EXPR; })", so a thrown error becomes text
    // rather than failing the eval. EXPECT_EQ is non-fatal, so every case runs and each failure is
    // labelled with its expression.
    for (const StandardCase &c : STANDARD_CASES) {
        EXPECT_EQ(valueOf(std::string("check(function() { return ") + c.expression + "; })"), c.expected)
            << c.expression;
    }
}

// Every added method must be an own data property that is a function, writable and configurable,
// and not enumerable. If a method were missing, d would be undefined and reading d.value would
// throw, so the joined text would not match.
TEST_F(PolyfillTest, AddedMethodsAreNonEnumerable) {
    ASSERT_NO_FATAL_FAILURE(removeBuiltIns());
    ASSERT_NO_FATAL_FAILURE(load({"polyfill.js"}));
    for (const Target &target : POLYFILLED) {
        EXPECT_EQ(valueOf(std::string("var d = Object.getOwnPropertyDescriptor(") + target.owner + ", '" + target.name +
                          "'); [typeof d.value, d.enumerable, d.writable, d.configurable].join()"),
                  "function,false,true,true")
            << path(target);
    }
    // for-in over a one-item array and over a String object must each yield only the index "0". If
    // any polyfilled method on Array.prototype or String.prototype were enumerable, it would show
    // up in the list.
    EXPECT_EQ(valueOf("var keys = []; for (var k in ['a']) { keys.push(k); }"
                      " for (k in new String('b')) { keys.push(k); } keys.join()"),
              "0,0");
}

// Unlike the other tests, this one does not call removeBuiltIns. The interpreter's own methods
// therefore stay in place, and a script-defined flat is put on Array.prototype before the polyfill
// loads.
TEST_F(PolyfillTest, ExistingMethodsAreKept) {
    // The interpreter's own methods (it has forEach and trim, but not flat or padStart), and one
    // that a script put in place before, survive; only the missing ones are added.
    run("var before = {};"
        "Array.prototype.flat = function() { return 'mine'; };");
    // Records, for each method, the own function that exists before loading, or undefined when the
    // owner has no own property of that name.
    for (const Target &target : POLYFILLED) {
        run("before['" + path(target) + "'] = " + target.owner + ".hasOwnProperty('" + target.name + "') ? " +
            path(target) + " : undefined;");
    }
    // Confirms that forEach and trim were recorded as existing, so the comparison after loading
    // really covers methods that must be kept.
    EXPECT_EQ(valueOf("[before['Array.prototype.forEach'], before['String.prototype.trim']].every(Boolean)"), "true");
    // padStart was absent before loading, so the comparison after loading also covers a method
    // that must be added.
    EXPECT_EQ(valueOf("before['String.prototype.padStart']"), "undefined");
    ASSERT_NO_FATAL_FAILURE(load({"polyfill.js"}));
    for (const Target &target : POLYFILLED) {
        // Each method must now be a function. If it existed before, it must be the identical
        // object (===), so any replacement of an existing method fails here.
        EXPECT_EQ(valueOf("var now = " + path(target) + "; var old = before['" + path(target) +
                          "']; typeof now === 'function' && (old === undefined || old === now)"),
                  "true")
            << path(target);
    }
    // The script's own flat still answers, so the polyfill did not overwrite a method that a
    // script had installed.
    EXPECT_EQ(valueOf("[1, [2]].flat()"), "mine");
    // normalize is not in POLYFILLED and stays absent, even through the prototype chain, after the
    // polyfill loads.
    EXPECT_EQ(valueOf("typeof String.prototype.normalize"), "undefined");
}

} // namespace
