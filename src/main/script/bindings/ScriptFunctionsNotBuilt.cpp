// The names of global script functions whose groups are not built yet, each list in
// registration order. A row here has no function and installs nothing; the group's own
// file takes its list over (with the same names, in the same order) when it is built.
#include "script/bindings/ScriptFunctionTable.h"

namespace {

// Screen, settings, input, menu, timer (the text functions follow in their own file)
const ScriptFunctionRow SCREEN_ROWS[] = {
    {"getScreenWidth", nullptr, 0},
    {"getScreenHeight", nullptr, 0},
    {"settingsWindowSetWindowDimensions", nullptr, 0},
    {"settingsLoadSettingsFromString", nullptr, 0},
    {"settingsDemoLoadDemoSettingsFromString", nullptr, 0},
    {"settingsDemoSaveDemoSettings", nullptr, 0},
    {"settingsSaveSettings", nullptr, 0},
    {"inputSetUserExit", nullptr, 0},
    {"inputIsUserExit", nullptr, 0},
    {"inputPollEvents", nullptr, 0},
    {"inputGetPressedKeyMap", nullptr, 0},
    {"menuSetQuit", nullptr, 0},
    {"menuGetWidth", nullptr, 0},
    {"menuGetHeight", nullptr, 0},
    {"timerSetBeatsPerMinute", nullptr, 0},
    {"timerGetBeatsPerMinute", nullptr, 0},
    {"timerGetBeatInSeconds", nullptr, 0},
};

// Video
const ScriptFunctionRow VIDEO_ROWS[] = {
    {"videoLoad", nullptr, 0},
    {"videoSetStartTime", nullptr, 0},
    {"videoSetSpeed", nullptr, 0},
    {"videoSetFps", nullptr, 0},
    {"videoSetLoop", nullptr, 0},
    {"videoPlay", nullptr, 0},
    {"videoDraw", nullptr, 0},
};

// Textured quads, framebuffers
const ScriptFunctionRow TEXTURE_FRAMEBUFFER_ROWS[] = {
    {"setTextureSizeToScreenSize", nullptr, 0},
    {"setTextureCenterAlignment", nullptr, 0},
    {"setTexturePerspective3d", nullptr, 0},
    {"setTextureRotation", nullptr, 0},
    {"setTextureUnitTexture", nullptr, 0},
    {"setTextureScale", nullptr, 0},
    {"setTexturePosition", nullptr, 0},
    {"setTextureColor", nullptr, 0},
    {"drawTexture", nullptr, 0},
    {"fboInit", nullptr, 0},
    {"fboBind", nullptr, 0},
    {"fboUnbind", nullptr, 0},
    {"fboGenerateFramebuffer", nullptr, 0},
    {"fboGetWidth", nullptr, 0},
    {"fboGetHeight", nullptr, 0},
    {"fboUpdateViewport", nullptr, 0},
    {"fboBindTextures", nullptr, 0},
    {"fboUnbindTextures", nullptr, 0},
};

}  // namespace

const ScriptFunctionList SCREEN_FUNCTIONS = makeScriptFunctionList(SCREEN_ROWS);
const ScriptFunctionList VIDEO_FUNCTIONS = makeScriptFunctionList(VIDEO_ROWS);
const ScriptFunctionList TEXTURE_FRAMEBUFFER_FUNCTIONS = makeScriptFunctionList(TEXTURE_FRAMEBUFFER_ROWS);
