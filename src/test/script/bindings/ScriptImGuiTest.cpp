// The script object `ImGui` in a real heap over a real Dear ImGui context: the 1.83
// numbers of its constants and their library meaning, what each function does to the
// library and to its value objects inside a frame, and the refusals that keep script
// mistakes (no frame, unbalanced calls, unknown numbers, huge sizes) from aborting.
#include "script/ScriptGuiTestSupport.h"
#include "script/ScriptTestSupport.h"
#include "script/bindings/ScriptImGui.h"

#include <memory>

namespace {

// The fixture pairs the script heap from ScriptHeapTest with a GUI frame driver. Tests open
// library frames through the driver, then drive the library with script text passed to valueOf.
class ScriptImGuiTest : public ScriptHeapTest {
protected:
    // installItemRect gets ctx only after the base SetUp has run. Scripts later call itemRect() to
    // read back where the last item was placed.
    void SetUp() override {
        ScriptHeapTest::SetUp();
        gui = std::make_unique<GuiFrameDriver>();
        GuiFrameDriver::installItemRect(ctx);
    }
    // The driver is dropped before the base TearDown, the reverse of SetUp. A test that already
    // reset gui leaves a null pointer, so this reset is then a no-op.
    void TearDown() override {
        gui.reset();
        ScriptHeapTest::TearDown();
    }

    // Runs `code` inside a new frame, inside the window "test"; returns the log.
    std::string inWindow(const std::string &code) {
        // Each call opens its own frame, so repeated calls such as the click steps each see
        // exactly one library frame.
        gui->newFrame();
        std::string log = captureStandardOutput([&] {
            // Begin and End wrap the code so it runs inside a window. The error check sits inside
            // the capture, yet only standard output goes into the returned log.
            std::string result = valueOf("ImGui.Begin('test', {v: true}, 0);" + code + "; ImGui.End();");
            EXPECT_EQ(result.find("<error"), std::string::npos) << result;
        });
        return log;
    }

    // Every function is called once; each must give its none result and log `message`.
    void expectAllRefused(const std::string &why, const std::string &message);

    // CallsOutsideAFrameAreRefused resets this pointer on purpose to check the "No GUI context
    // exists" path.
    std::unique_ptr<GuiFrameDriver> gui;
};

// Pairs a script expression with the integer whose decimal text valueOf must return.
struct ConstantCase {
    const char *expression;
    int value;
};

// Key values run from 0 to 21 with gaps at 9, 12 and 15. That is why Key.COUNT is 22 although the
// object lists only 20 names.
TEST_F(ScriptImGuiTest, ConstantGroupsHoldTheScriptNumbers) {
    const ConstantCase cases[] = {
        {"ImGui.Cond.Always", 1},
        {"ImGui.SetCond.Always", 1},
        {"ImGui.StyleVar.WindowRounding", 2},
        {"ImGui.WindowFlags.NoSavedSettings", 256},
        {"ImGui.WindowFlags.NoTitleBar", 1},
        {"ImGui.WindowFlags.NoResize", 2},
        {"ImGui.WindowFlags.NoMove", 4},
        {"ImGui.WindowFlags.NoCollapse", 32},
        {"ImGui.Key.Tab", 0},
        {"ImGui.Key.LeftArrow", 1},
        {"ImGui.Key.RightArrow", 2},
        {"ImGui.Key.UpArrow", 3},
        {"ImGui.Key.DownArrow", 4},
        {"ImGui.Key.PageUp", 5},
        {"ImGui.Key.PageDown", 6},
        {"ImGui.Key.Home", 7},
        {"ImGui.Key.End", 8},
        {"ImGui.Key.Delete", 10},
        {"ImGui.Key.Backspace", 11},
        {"ImGui.Key.Enter", 13},
        {"ImGui.Key.Escape", 14},
        {"ImGui.Key.A", 16},
        {"ImGui.Key.C", 17},
        {"ImGui.Key.V", 18},
        {"ImGui.Key.X", 19},
        {"ImGui.Key.Y", 20},
        {"ImGui.Key.Z", 21},
        {"ImGui.Key.COUNT", 22},
    };
    // Each expression is compared as text, so a value printed as 1.0 or "1" would fail the case.
    for (const ConstantCase &constant : cases) {
        EXPECT_EQ(valueOf(constant.expression), std::to_string(constant.value)) << constant.expression;
    }
    // The 20 names are the 19 listed keys plus COUNT. The in-checks show that names absent from
    // the table are not defined as undefined properties.
    EXPECT_EQ(valueOf("Object.keys(ImGui.Key).length + ',' + ('Insert' in ImGui.Key) + ',' + ('Space' in ImGui.Key)"
                      " + ',' + ('KeyPadEnter' in ImGui.Key)"),
              "20,false,false,false");
    EXPECT_EQ(valueOf("Object.keys(ImGui.WindowFlags).join()"), "NoSavedSettings,NoTitleBar,NoResize,NoMove,NoCollapse");
    // A function's length property is its declared argument count. This one string therefore pins
    // the order of every property and the arity of each binding at once.
    EXPECT_EQ(valueOf("Object.keys(ImGui).map(function(k) {"
                      "  return typeof ImGui[k] === 'function' ? k + '/' + ImGui[k].length : k; }).join()"),
              "Cond,SetCond,StyleVar,WindowFlags,Key,SetNextWindowPos/2,SetNextWindowSize/2,PushItemWidth/1,"
              "PopItemWidth/0,BeginGroup/0,EndGroup/0,Separator/0,PushStyleVar/2,SetWindowFontScale/1,Button/1,"
              "InputText/2,Checkbox/2,Begin/3,Combo/3,GetKeyIndex/1,IsKeyPressed/2,SameLine/0,End/0,PopStyleVar/0,"
              "Render/0");
}

// The 1.83 numbers reach the library's own values, which 1.86 renumbered for style variables.
TEST_F(ScriptImGuiTest, ScriptNumbersReachTheLibrarysMeaning) {
    // The window 'style' stays begun across the next valueOf calls and is only ended by the End in
    // the final script.
    gui->newFrame();
    valueOf("ImGui.Begin('style'); ImGui.PushStyleVar(ImGui.StyleVar.WindowRounding, 7)");
    EXPECT_FLOAT_EQ(ImGui::GetStyle().WindowRounding, 7.0f);
    // The back of the stack shows which library index the pushed script number became.
    EXPECT_EQ(gui->context->StyleVarStack.back().VarIdx, ImGuiStyleVar_WindowRounding);
    // A two-component variable (1.83's 1, WindowPadding) takes the value for both.
    valueOf("ImGui.PushStyleVar(1, 3); ImGui.PushStyleVar(0, 0.5)");
    EXPECT_FLOAT_EQ(ImGui::GetStyle().WindowPadding.x, 3.0f);
    EXPECT_FLOAT_EQ(ImGui::GetStyle().WindowPadding.y, 3.0f);
    EXPECT_FLOAT_EQ(ImGui::GetStyle().Alpha, 0.5f);
    // keyIndex is a script global, so it can still be read after this frame has been rendered.
    valueOf("keyIndex = ImGui.GetKeyIndex(ImGui.Key.Enter);"
            "ImGui.PopStyleVar(); ImGui.PopStyleVar(); ImGui.PopStyleVar(); ImGui.End(); ImGui.Render()");
    EXPECT_EQ(gui->context->StyleVarStack.Size, 0);
    // After the last pop, Alpha is back at 1, the value it had before the 0.5 push.
    EXPECT_FLOAT_EQ(ImGui::GetStyle().Alpha, 1.0f);
    EXPECT_EQ(valueOf("keyIndex"), std::to_string(SDL_SCANCODE_RETURN));
}

TEST_F(ScriptImGuiTest, WindowsTakeTheirTitlePlacementAndOpenFlag) {
    gui->newFrame();
    // The y given as the string '20' is coerced to the number 20, and the open box {v: 1} comes
    // back as the boolean true.
    valueOf("ImGui.SetNextWindowPos({x: 10, y: '20'}, ImGui.Cond.Always);"
            "ImGui.SetNextWindowSize({x: 300, y: 200}, ImGui.Cond.Always);"
            "var open = {v: 1};"
            "ImGui.Begin('menu', open, ImGui.WindowFlags.NoTitleBar);"
            "ImGui.SetWindowFontScale(2.5);");
    ImGuiWindow *menu = ImGui::FindWindowByName("menu");
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(ImGui::GetCurrentWindow(), menu);
    EXPECT_EQ(menu->Pos.x, 10.0f);
    EXPECT_EQ(menu->Pos.y, 20.0f);
    EXPECT_EQ(menu->Size.x, 300.0f);
    EXPECT_EQ(menu->Size.y, 200.0f);
    EXPECT_EQ(menu->FontWindowScale, 2.5f);
    EXPECT_TRUE(menu->Flags & ImGuiWindowFlags_NoTitleBar);
    EXPECT_EQ(valueOf("typeof open.v + ' ' + open.v"), "boolean true");
    // The check after this line proves that an empty or missing title opens a window named
    // "window".
    valueOf("ImGui.End(); ImGui.Begin(''); ImGui.End(); ImGui.Begin(); ImGui.End();");
    EXPECT_NE(ImGui::FindWindowByName("window"), nullptr);
}

// A script ending in an expression, with the text its value must print as.
struct ValueBoxCase {
    const char *call;
    const char *result;
};

// Each box is read with its coercion, handed to the library and written back.
TEST_F(ScriptImGuiTest, ValueObjectsAreReadAndWrittenBack) {
    // Worked cases: a Combo value of 2.7 is truncated to 2, and a size of 3 cuts 'abcdef' to
    // 'abc'. The size counts bytes: 'a' plus é (two UTF-8 bytes) is three bytes, so with size 2
    // only 'a' is left and the split character is dropped.
    const ValueBoxCase cases[] = {
        {"var b = {v: 'yes'}; ImGui.Checkbox('c', b); typeof b.v + ' ' + b.v", "boolean true"},
        {"var b = {v: 0}; ImGui.Checkbox('c', b); typeof b.v + ' ' + b.v", "boolean false"},
        {"var b = {v: 2.7}; ImGui.Combo('k', b, 'a\\0b\\0c\\0\\0'); typeof b.v + ' ' + b.v", "number 2"},
        {"var b = {v: '1'}; ImGui.Combo('k', b, 'a\\0b\\0'); typeof b.v + ' ' + b.v", "number 1"},
        // Without the final NUL, and with no items at all, the list still ends.
        {"var b = {v: 2}; ImGui.Combo('k', b, 'a\\0b\\0c'); b.v", "2"},
        {"var b = {v: 0}; ImGui.Combo('k', b, ''); ImGui.Combo('k2', b, 7); b.v", "0"},
        {"var b = {v: 'abcdef', size: 3}; ImGui.InputText('t', b); b.v", "abc"},
        {"var b = {v: 12345, size: '4'}; ImGui.InputText('t', b); typeof b.v + ' ' + b.v", "string 1234"},
        {"var b = {v: 'a\\u00e9', size: 2}; ImGui.InputText('t', b); b.v.length", "1"},
        {"var b = {v: 'kept', size: 0}; ImGui.InputText('t', b); '[' + b.v + ']'", "[]"},
        {"ImGui.Button('b')", "false"},
        {"ImGui.IsKeyPressed(ImGui.GetKeyIndex(ImGui.Key.Tab), true)", "false"},
    };
    // Each case gets its own frame and must leave none open, so a failing case cannot spill into
    // the next one.
    for (const ValueBoxCase &box : cases) {
        gui->newFrame();
        valueOf("ImGui.Begin('test', {v: true}, 0);");
        EXPECT_EQ(valueOf(box.call), box.result) << box.call;
        valueOf("ImGui.End(); ImGui.Render();");
        EXPECT_FALSE(gui->isFrameOpen()) << box.call;
    }
}

TEST_F(ScriptImGuiTest, HugeInputTextSizeIsCut) {
    // 4294967295 is the largest 32-bit unsigned value. 'hello' is shorter than any cut size, so
    // only the log shows the cut, and it shows it exactly once.
    std::string log = inWindow("var big = {v: 'hello', size: 4294967295}; ImGui.InputText('t', big)");
    EXPECT_EQ(valueOf("big.v"), "hello");
    EXPECT_EQ(countOccurrences(log, "is cut to " + std::to_string(SCRIPT_GUI_MAX_INPUT_TEXT_SIZE)), 1u) << log;
}

// The first frame only lays out the button to learn its rectangle. Then come a hover frame, a
// press frame and a release frame; Button returns false while the mouse is held and true on the
// release frame.
TEST_F(ScriptImGuiTest, ButtonReportsAClickAndKeysTheirPresses) {
    inWindow("ImGui.Button('press'); var at = itemRect()");
    double x = std::stod(valueOf("at.x"));
    double y = std::stod(valueOf("at.y"));
    gui->setMouse(ImVec2(static_cast<float>(x), static_cast<float>(y)), false);
    inWindow("ImGui.Button('press')");
    gui->setMouse(ImVec2(static_cast<float>(x), static_cast<float>(y)), true);
    inWindow("pressed = [ImGui.Button('press')]");
    gui->setMouse(ImVec2(static_cast<float>(x), static_cast<float>(y)), false);
    inWindow("pressed.push(ImGui.Button('press'))");
    EXPECT_EQ(valueOf("pressed.join()"), "false,true");

    // Held Enter: pressed on its first frame; afterwards only key repeat counts, and a
    // repeat flag that is not a boolean (1) reads as false.
    gui->setKey(ImGuiKey_Enter, true);
    // Ten frames of 0.1 s give the held Enter a full second, long enough for the library to report
    // repeats.
    ImGui::GetIO().DeltaTime = 0.1f;
    inWindow("var enter = ImGui.GetKeyIndex(ImGui.Key.Enter);"
             "first = [ImGui.IsKeyPressed(enter, false), ImGui.IsKeyPressed(enter, 1)]; repeats = 0; ones = 0");
    EXPECT_EQ(valueOf("first.join()"), "true,true");
    // Only the boolean true repeat flag counts repeats, so ones must stay 0 across all ten frames.
    for (int frame = 0; frame < 10; frame++) {
        inWindow("if (ImGui.IsKeyPressed(enter, true)) repeats++; if (ImGui.IsKeyPressed(enter, 1)) ones++");
    }
    EXPECT_GT(std::stoi(valueOf("repeats")), 0);
    EXPECT_EQ(valueOf("ones"), "0");
}

TEST_F(ScriptImGuiTest, LayoutFunctionsChangeTheWindowsLayout) {
    gui->newFrame();
    valueOf("ImGui.Begin('layout');"
            "ImGui.PushItemWidth(123);");
    // PushItemWidth(123) reaches the library directly: CalcItemWidth reports exactly 123 until it
    // is popped.
    EXPECT_EQ(ImGui::CalcItemWidth(), 123.0f);
    valueOf("ImGui.PopItemWidth(); ImGui.BeginGroup();");
    EXPECT_NE(ImGui::CalcItemWidth(), 123.0f);
    EXPECT_EQ(gui->context->GroupStack.Size, 1);
    // SameLine keeps b on a's row to its right. Separator moves c below b, as the comparison after
    // this asserts.
    valueOf("ImGui.Button('a'); ImGui.EndGroup(); var a = itemRect(); ImGui.SameLine(); ImGui.Button('b');"
            "var b = itemRect(); ImGui.Separator(); ImGui.Button('c'); var c = itemRect();");
    EXPECT_EQ(gui->context->GroupStack.Size, 0);
    EXPECT_EQ(valueOf("[a.y === b.y, b.x > a.x, c.y > b.y].join()"), "true,true,true");
    valueOf("ImGui.End(); ImGui.Render();");
    EXPECT_FALSE(gui->isFrameOpen());
    // A new window is hidden in its first frame while it sizes itself; the second draws.
    gui->newFrame();
    valueOf("ImGui.Begin('layout'); ImGui.Button('a'); ImGui.End(); ImGui.Render();");
    ImDrawData *drawData = ImGui::GetDrawData();
    ASSERT_NE(drawData, nullptr);
    EXPECT_GT(drawData->CmdListsCount, 0);
}

// A call to one binding, with the result it must give when refused.
struct RefusedCall {
    const char *call;
    const char *result;
};

// There is one entry per function. Value boxes are read back to show they were not written: the
// 1.5 Combo value stays 1.5 instead of being truncated, and GetKeyIndex gives -1.
const RefusedCall ALL_CALLS[] = {
    {"ImGui.SetNextWindowPos({x: 0, y: 0}, 1)", "undefined"},
    {"ImGui.SetNextWindowSize({x: 9, y: 9}, 1)", "undefined"},
    {"ImGui.PushItemWidth(10)", "undefined"},
    {"ImGui.PopItemWidth()", "undefined"},
    {"ImGui.BeginGroup()", "undefined"},
    {"ImGui.EndGroup()", "undefined"},
    {"ImGui.Separator()", "undefined"},
    {"ImGui.PushStyleVar(2, 0)", "undefined"},
    {"ImGui.SetWindowFontScale(2)", "undefined"},
    {"ImGui.Button('b')", "false"},
    {"(function() { var b = {v: 'a', size: 4}; ImGui.InputText('t', b); return b.v; })()", "a"},
    {"(function() { var b = {v: 1}; ImGui.Checkbox('c', b); return b.v; })()", "1"},
    {"(function() { var b = {v: 1}; ImGui.Begin('w', b, 0); return b.v; })()", "1"},
    {"(function() { var b = {v: 1.5}; ImGui.Combo('k', b, 'a\\0\\0'); return b.v; })()", "1.5"},
    {"ImGui.GetKeyIndex(13)", "-1"},
    {"ImGui.IsKeyPressed(40, true)", "false"},
    {"ImGui.SameLine()", "undefined"},
    {"ImGui.End()", "undefined"},
    {"ImGui.PopStyleVar()", "undefined"},
    {"ImGui.Render()", "undefined"},
};

// Each call is captured on its own, so both the result and the expected message are checked per
// call.
void ScriptImGuiTest::expectAllRefused(const std::string &why, const std::string &message) {
    for (const RefusedCall &call : ALL_CALLS) {
        std::string result;
        std::string log = captureStandardOutput([&] { result = valueOf(call.call); });
        EXPECT_EQ(result, call.result) << why << ": " << call.call;
        EXPECT_NE(log.find(message), std::string::npos) << why << ": " << call.call << "\n" << log;
    }
}

// Outside a frame the library would assert (and end the process): every call is refused.
TEST_F(ScriptImGuiTest, CallsOutsideAFrameAreRefused) {
    // The same list is checked in three states: before any frame, after Render has closed one, and
    // after the driver and its context are gone.
    expectAllRefused("before the first frame", "No GUI frame is open");
    gui->newFrame();
    valueOf("ImGui.Render()");
    expectAllRefused("after Render", "No GUI frame is open");
    gui.reset();
    expectAllRefused("without a context", "No GUI context exists");
}

// Script text holding one mistake, with a piece of text the log must contain.
struct MistakeCase {
    const char *code;
    const char *log;
};

// Mistakes inside a frame that the library asserts on are refused or mended with a log entry.
TEST_F(ScriptImGuiTest, UnbalancedAndUnknownCallsNeverAbort) {
    // The flags (1 << 24) | (1 << 26) make 0x1000000 + 0x4000000 = 0x5000000, the number the log
    // names. Bit 1 (NoTitleBar) is kept, as the checks after the loop show.
    const MistakeCase cases[] = {
        {"ImGui.End()", "No window was begun"},
        {"ImGui.PopStyleVar()", "No style variable was pushed"},
        {"ImGui.PopItemWidth()", "No item width was pushed"},
        {"ImGui.EndGroup()", "No group was begun"},
        {"ImGui.BeginGroup(); ImGui.Begin('other'); ImGui.EndGroup(); ImGui.End(); ImGui.EndGroup()",
         "No group was begun in this window"},
        {"ImGui.Begin('open'); ImGui.PushStyleVar(2, 1); ImGui.BeginGroup(); ImGui.End()", "Recovered from missing"},
        {"ImGui.Begin('left open'); ImGui.Begin('also open')", "Recovered from missing End() for 'also open'"},
        {"ImGui.PushStyleVar(24, 1)", "Unknown style variable 24"},
        {"ImGui.PushStyleVar(2, NaN)", "not a finite number"},
        // A rounding this large made the library index past a table when drawing the window.
        {"ImGui.PushStyleVar(2, 1e12); ImGui.Begin('round'); ImGui.End()", "Style value 1e+12 is beyond 1e+06"},
        {"ImGui.PushStyleVar(2, 1e39); ImGui.Begin('round'); ImGui.End()", "not a finite number"},
        {"ImGui.SetNextWindowSize({x: 1e39, y: 1}, 1)", "not a finite number"},
        {"ImGui.PushItemWidth()", "not a finite number"},
        {"ImGui.SetWindowFontScale(0)", "is not positive"},
        {"ImGui.SetNextWindowPos({x: 1, y: 1}, 3)", "Unknown condition 3"},
        {"ImGui.SetNextWindowSize({x: 'wide', y: 1}, 1)", "not a finite number"},
        {"ImGui.SetNextWindowPos(5, 1)", "is not a value object"},
        {"ImGui.Checkbox('c', true)", "is not a value object"},
        {"ImGui.Combo('k')", "is not a value object"},
        {"ImGui.InputText('t', 'text')", "is not a value object"},
        // An empty label would give the item the window's own ID.
        {"ImGui.Button('')", "duk_ImGui_Button()"},
        {"ImGui.Button()", "The label is empty"},
        {"ImGui.Button('\\u0000hidden')", "The label is empty"},
        {"ImGui.Checkbox('', {v: true})", "duk_ImGui_Checkbox()"},
        {"ImGui.Combo('', {v: 0}, 'a\\u0000b\\u0000')", "duk_ImGui_Combo()"},
        {"ImGui.InputText('', {v: 'x', size: 4})", "duk_ImGui_InputText()"},
        {"ImGui.BeginGroup(); ImGui.Button(''); ImGui.EndGroup()", "The label is empty"},
        {"ImGui.GetKeyIndex(22)", "Unknown key 22"},
        {"ImGui.IsKeyPressed(100000, true)", "out of range"},
        {"ImGui.Begin('internal', {v: true}, (1 << 24) | (1 << 26) | 1); ImGui.End()", "0x5000000"},
        // Reading the text runs script code that ends the frame before the library call.
        {"ImGui.InputText('t', {v: {toString: function() { ImGui.Render(); return 'x'; }}, size: 4})",
         "No GUI frame is open"},
    };
    // Each case runs in a fresh frame, and Render is called even when the mistake left windows,
    // groups or style variables open.
    for (const MistakeCase &mistake : cases) {
        gui->newFrame();
        std::string log = captureStandardOutput([&] {
            EXPECT_EQ(valueOf(mistake.code).find("<error"), std::string::npos) << mistake.code;
            // Render runs inside the capture, so recovery entries that Render itself writes, such
            // as "Recovered from missing", reach the log.
            valueOf("ImGui.Render()");
        });
        EXPECT_NE(log.find(mistake.log), std::string::npos) << mistake.code << "\n" << log;
        EXPECT_FALSE(gui->isFrameOpen()) << mistake.code;
        // An empty style stack after Render shows that pushes the script left unpopped were
        // unwound.
        EXPECT_EQ(gui->context->StyleVarStack.Size, 0) << mistake.code;
    }
    // The window 'internal' from one case stays in the context across frames, so its flags can be
    // read after the loop.
    ImGuiWindow *internal = ImGui::FindWindowByName("internal");
    ASSERT_NE(internal, nullptr);
    EXPECT_EQ(internal->Flags & (ImGuiWindowFlags_ChildWindow | ImGuiWindowFlags_Popup), 0);
    EXPECT_TRUE(internal->Flags & ImGuiWindowFlags_NoTitleBar);
}

// The native side finishes a frame whose script stopped halfway, and only then.
TEST_F(ScriptImGuiTest, AFrameTheScriptLeftOpenIsFinishedNatively) {
    // Before any frame is open there is nothing to finish, so the result is false.
    EXPECT_FALSE(finishScriptGuiFrame());
    gui->newFrame();
    valueOf("ImGui.PushStyleVar(2, 1); ImGui.Begin('halfway'); ImGui.BeginGroup(); ImGui.Button('x');");
    // With the script stopped inside a group, a window and a style push, the native finish closes
    // all three and renders. It returns true and leaves valid draw data.
    std::string log = captureStandardOutput([] { EXPECT_TRUE(finishScriptGuiFrame()); });
    EXPECT_FALSE(gui->isFrameOpen());
    EXPECT_NE(log.find("Recovered from missing End() for 'halfway'"), std::string::npos) << log;
    EXPECT_EQ(gui->context->StyleVarStack.Size, 0);
    ASSERT_NE(ImGui::GetDrawData(), nullptr);
    EXPECT_TRUE(ImGui::GetDrawData()->Valid);

    gui->newFrame();
    valueOf("ImGui.Begin('whole'); ImGui.End(); ImGui.Render();");
    // Here too the result is true, but a script that ended with Render produces no "left its GUI
    // frame open" entry.
    log = captureStandardOutput([] { EXPECT_TRUE(finishScriptGuiFrame()); });
    EXPECT_EQ(log.find("left its GUI frame open"), std::string::npos) << log;
}

}  // namespace
