// The start menu script and the Input wrapper in a real heap, drawing through the real
// `ImGui` object into a real Dear ImGui context (and once onto real GL). The engine
// functions the menu calls are recording stand-ins installed by the test, so the tests
// check what the menu sends to the engine, whoever implements those functions.
#include "script/ScriptGuiTestSupport.h"
#include "script/ScriptLibraryTestSupport.h"
#include "support/GlTestFixture.h"

#include <backends/imgui_impl_opengl3.h>

#include <memory>

namespace {

// Menu and input functions of the engine, recorded into `calls`; the device lists are
// globals a test sets.
const char *const MENU_STAND_INS = R"js(
var menuWidth = 800;
var menuHeight = 400;
var userExit = false;
var pressedKeys = {};
var sentSettings = null;
var sentDemoSettings = null;
var menuSetQuit = recordAs("menuSetQuit");
var settingsWindowSetWindowDimensions = recordAs("settingsWindowSetWindowDimensions");
function menuGetWidth() { return menuWidth; }
function menuGetHeight() { return menuHeight; }
function inputSetUserExit(flag) { calls.push("inputSetUserExit" + JSON.stringify([flag])); userExit = flag; }
function inputIsUserExit() { return userExit; }
function inputGetPressedKeyMap() { return pressedKeys; }
function inputPollEvents() { calls.push("inputPollEvents"); return "polled"; }
function settingsLoadSettingsFromString(json) { calls.push("settingsLoadSettingsFromString"); sentSettings = json; }
function settingsDemoLoadDemoSettingsFromString(json) {
    calls.push("settingsDemoLoadDemoSettingsFromString");
    sentDemoSettings = json;
}
)js";

const char *const DEVICE_LIST_STAND_INS = R"js(
var displayModes = [];
var audioDevices = [];
function getDisplayModes() { return displayModes; }
function getAudioDevices() { return audioDevices; }
)js";

// Each published key whose value the sent settings changed, as "section.key=value".
const char *const CHANGED_KEYS = R"js(
(function() {
    var sent = JSON.parse(sentSettings);
    var changed = [];
    for (var section in published) {
        for (var key in published[section]) {
            var value = JSON.stringify(sent[section][key]);
            if (value !== JSON.stringify(published[section][key])) {
                changed.push(section + "." + key + "=" + value);
            }
        }
    }
    return changed.join();
})()
)js";

class ScriptLibraryMenuTest : public ScriptLibraryTest {
protected:
    void SetUp() override {
        ScriptLibraryTest::SetUp();
        gui = std::make_unique<GuiFrameDriver>(800.0f, 400.0f);
        GuiFrameDriver::installItemRect(ctx);
        ASSERT_NO_FATAL_FAILURE(run(engineStandIns()));
        ASSERT_NO_FATAL_FAILURE(run(MENU_STAND_INS));
        ASSERT_NO_FATAL_FAILURE(load({"polyfill.js", "Core.js", "Settings.js", "Input.js", "Menu.js"}));
    }
    void TearDown() override {
        gui.reset();
        ScriptLibraryTest::TearDown();
    }

    // Publishes the settings records as the player does, keeps a copy in `published` and
    // opens the menu as the engine does.
    void openMenu() {
        engine->synchronizeSettings();
        run("var published = JSON.parse(JSON.stringify(Settings)); calls = [];");
        run("var menu = new Menu();");
    }

    // One menu frame; the script's result (an error text when it throws).
    std::string renderFrame() {
        gui->newFrame();
        std::string result = valueOf("menu.render()");
        EXPECT_FALSE(gui->isFrameOpen()) << "the menu left its frame open";
        return result;
    }

    // One frame with `key` down, then one with it up again.
    void pressKey(ImGuiKey key) {
        gui->setKey(key, true);
        EXPECT_EQ(renderFrame(), "undefined");
        gui->setKey(key, false);
    }

    // Clicks the menu's button `label`: a frame to find it, one to hover, press, release.
    void clickButton(const std::string &label) {
        run("var realButton = ImGui.Button; var buttonAt = {};"
            "ImGui.Button = function(label) { var pressed = realButton(label); buttonAt[label] = itemRect();"
            "    return pressed; };");
        renderFrame();
        ImVec2 at(std::stof(valueOf("buttonAt['" + label + "'].x")), std::stof(valueOf("buttonAt['" + label + "'].y")));
        run("calls = [];");
        for (bool down : {false, true, false}) {
            gui->setMouse(at, down);
            renderFrame();
        }
        run("ImGui.Button = realButton;");
    }

    std::unique_ptr<GuiFrameDriver> gui;
};

class ScriptLibraryMenuListTest : public ScriptLibraryMenuTest {
protected:
    void SetUp() override {
        ScriptLibraryMenuTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(run(DEVICE_LIST_STAND_INS));
    }
};

const char *const MODES = "[{width: 640, height: 480}, {width: 1920, height: 1080}, {width: 1280, height: 720},"
                          " {width: 1920, height: 1080}]";

struct PreselectCase {
    float canvasWidth;
    float canvasHeight;
    const char *selected;
    std::string width;
    std::string height;
};

// Enter in the first frame starts with the preselected mode (the last equal to the
// canvas, else the first), the first device and the settings' own fullscreen and mute.
TEST_F(ScriptLibraryMenuListTest, EnterInTheFirstFrameStartsWithThePreselection) {
    const PreselectCase cases[] = {
        {1920, 1080, "3", "1920", "1080"},
        {1280, 720, "2", "1280", "720"},
        {1000, 1000, "0", "640", "480"},
    };
    for (const PreselectCase &preselect : cases) {
        DemoSettings::getInstance().graphics.setCanvasDimensions(preselect.canvasWidth, preselect.canvasHeight);
        WindowSettings::getInstance().fullscreen = false;
        AudioSettings::getInstance().mute = true;
        run(std::string("displayModes = ") + MODES + "; audioDevices = ['first device', 'second device'];");
        openMenu();
        EXPECT_EQ(valueOf("menu.displayModeSelect.v"), preselect.selected);
        EXPECT_EQ(valueOf("JSON.stringify(menu.displayModeList)"),
                  R"("640x480\u00001920x1080\u00001280x720\u00001920x1080\u0000\u0000")");

        pressKey(ImGuiKey_Enter);
        const std::string info = R"("INFO User menu options: {\n  \"displayMode\": {\n    \"width\": )" +
                                 preselect.width + R"(,\n    \"height\": )" + preselect.height +
                                 R"(\n  },\n  \"mute\": true,\n  \"device\": \"first device\",\n)"
                                 R"(  \"fullscreen\": false\n}")";
        EXPECT_EQ(takeCalls(), "[" + info +
                                   R"(,"settingsLoadSettingsFromString","settingsDemoLoadDemoSettingsFromString",)"
                                   R"("settingsWindowSetWindowDimensions[)" +
                                   preselect.width + "," + preselect.height +
                                   R"(]","menuSetQuit[false]","inputSetUserExit[true]"])");
        // Every published key is sent back; only the device changed.
        EXPECT_EQ(valueOf(CHANGED_KEYS), "audio.device=\"first device\"");
        EXPECT_EQ(valueOf("sentSettings === JSON.stringify(Settings, null, 2)"), "true");
        EXPECT_EQ(valueOf("sentDemoSettings === JSON.stringify(published.demo, null, 2)"), "true");
        gui->newFrame();
    }
}

TEST_F(ScriptLibraryMenuListTest, StartButtonSendsTheChangedChoices) {
    run(std::string("displayModes = ") + MODES + "; audioDevices = ['first device', 'second device'];");
    openMenu();
    run("menu.displayModeSelect.v = 2; menu.audioDeviceSelect.v = 1; menu.mute.v = true; menu.fullscreen.v = false;");
    clickButton("Start");
    EXPECT_EQ(valueOf("calls.slice(1).join(' ')"),
              "settingsLoadSettingsFromString settingsDemoLoadDemoSettingsFromString "
              "settingsWindowSetWindowDimensions[1280,720] menuSetQuit[false] inputSetUserExit[true]");
    EXPECT_EQ(valueOf(CHANGED_KEYS), "audio.device=\"second device\",audio.mute=true,window.fullscreen=false");
}

// Exit and Escape only ask the engine to end: the quit flag and the settings stay.
TEST_F(ScriptLibraryMenuListTest, ExitAndEscapeOnlySetUserExit) {
    run(std::string("displayModes = ") + MODES + "; audioDevices = ['first device'];");
    openMenu();
    run("var before = JSON.stringify(Settings);");
    pressKey(ImGuiKey_Escape);
    EXPECT_EQ(takeCalls(), R"(["inputSetUserExit[true]"])");
    clickButton("Exit");
    EXPECT_EQ(takeCalls(), R"(["inputSetUserExit[true]"])");
    EXPECT_EQ(valueOf("JSON.stringify(Settings) === before"), "true");
    EXPECT_EQ(valueOf("sentSettings"), "null");
}

// Without modes or devices the menu still opens and starts, and the settings keep
// their own window size and device.
TEST_F(ScriptLibraryMenuListTest, EmptyListsKeepTheSettingsValues) {
    for (const char *lists : {"displayModes = []; audioDevices = [];", "displayModes = void 0; audioDevices = null;"}) {
        WindowSettings::getInstance().setDimensions(1280, 720);
        AudioSettings::getInstance().device = "kept device";
        run(lists);
        openMenu();
        EXPECT_EQ(valueOf("JSON.stringify([menu.displayModeList, menu.audioDeviceList])"),
                  R"(["\u0000","\u0000"])");
        pressKey(ImGuiKey_Enter);
        EXPECT_EQ(valueOf("calls.slice(1).join(' ')"),
                  "settingsLoadSettingsFromString settingsDemoLoadDemoSettingsFromString "
                  "settingsWindowSetWindowDimensions[1280,720] menuSetQuit[false] inputSetUserExit[true]")
            << lists;
        EXPECT_EQ(valueOf(CHANGED_KEYS), "") << lists;
        EXPECT_EQ(valueOf("JSON.parse(sentSettings).audio.device"), "kept device");
        gui->newFrame();
    }
}

// A failure while starting still ends the GUI frame, so the next menu frame can begin.
TEST_F(ScriptLibraryMenuListTest, AFailingStartStillEndsTheFrame) {
    run(std::string("displayModes = ") + MODES + "; audioDevices = ['first device'];"
                                                 "settingsLoadSettingsFromString = function() { throw new Error('no'); };");
    openMenu();
    gui->setKey(ImGuiKey_Enter, true);
    EXPECT_EQ(renderFrame(), "<error: Error: no>");
    gui->setKey(ImGuiKey_Enter, false);
    EXPECT_EQ(renderFrame(), "undefined");
}

struct WrapperCase {
    const char *call;
    const char *result;
    const char *calls;
};

TEST_F(ScriptLibraryMenuTest, InputWrapperForwardsToTheEngine) {
    const WrapperCase cases[] = {
        {"new Input().setUserExit(false)", "undefined", R"(["inputSetUserExit[false]"])"},
        {"new Input().setUserExit(true); new Input().isUserExit()", "true", R"(["inputSetUserExit[true]"])"},
        {"pressedKeys = {Return: true, a: false}; JSON.stringify(new Input().getPressedKeyMap())",
         R"({"Return":true,"a":false})", "[]"},
        {"new Input().pollEvents()", "polled", R"(["inputPollEvents"])"},
    };
    for (const WrapperCase &wrapper : cases) {
        takeCalls();
        EXPECT_EQ(valueOf(wrapper.call), wrapper.result) << wrapper.call;
        EXPECT_EQ(takeCalls(), wrapper.calls) << wrapper.call;
    }
}

// The menu drawn on real GL through the library's OpenGL 3 back end, with the engine's
// own device-list functions.
TEST_F(ScriptLibraryMenuTest, MenuDrawsItsPanelOnGl) {
    GlTestWindow window(160, 80);
    ASSERT_TRUE(window.isOpen());
    ImGui::GetIO().DisplaySize = ImVec2(160.0f, 80.0f);
    ASSERT_TRUE(ImGui_ImplOpenGL3_Init("#version 130"));
    // The back end makes its shaders, buffers and font texture in its first new frame.
    ImGui_ImplOpenGL3_NewFrame();
    run("menuWidth = 160; menuHeight = 80;");
    openMenu();
    EXPECT_EQ(valueOf("JSON.stringify(menu.displayModes) === JSON.stringify(getDisplayModes())"), "true");
    EXPECT_EQ(renderFrame(), "undefined");

    glViewport(0, 0, 160, 80);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    // The panel covers the window with the library's window background, a dark grey.
    for (int corner : {0, 1}) {
        Rgba pixel = window.readPixel(corner ? 158 : 1, 1);
        EXPECT_GT(pixel.r, 5) << pixel;
        EXPECT_LT(pixel.r, 40) << pixel;
        EXPECT_EQ(pixel.r, pixel.g) << pixel;
    }
    ImGui_ImplOpenGL3_Shutdown();
}

}  // namespace
