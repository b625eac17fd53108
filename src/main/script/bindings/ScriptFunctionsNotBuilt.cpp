// The names of global script functions whose groups are not built yet, each list in
// registration order. A row here has no function and installs nothing; the group's own
// file takes its list over (with the same names, in the same order) when it is built.
#include "script/bindings/ScriptFunctionTable.h"

namespace {

// MIDI
const ScriptFunctionRow MIDI_ROWS[] = {
    {"midiManagerPollEvents", nullptr, 0},
};

// HTTP requests
const ScriptFunctionRow HTTP_ROWS[] = {
    {"curlAsyncSend", nullptr, 0},
    {"processFutures", nullptr, 0},
};

// Sockets
const ScriptFunctionRow SOCKET_ROWS[] = {
    {"socketNew", nullptr, 0},
    {"socketDelete", nullptr, 0},
    {"socketSetHost", nullptr, 0},
    {"socketSetPort", nullptr, 0},
    {"socketSetType", nullptr, 0},
    {"socketEstablishConnection", nullptr, 0},
    {"socketCloseConnection", nullptr, 0},
    {"socketSendData", nullptr, 0},
    {"socketReceiveData", nullptr, 0},
};

// Meshes
const ScriptFunctionRow MESH_ROWS[] = {
    {"meshNew", nullptr, 0},
    {"meshDelete", nullptr, 0},
    {"meshMaterialSetTexture", nullptr, 0},
    {"meshSetFaceDrawType", nullptr, 0},
    {"meshGenerate", nullptr, 0},
    {"meshDraw", nullptr, 0},
    {"meshClear", nullptr, 0},
    {"meshAddColor", nullptr, 0},
    {"meshAddIndex", nullptr, 0},
    {"meshAddVertex", nullptr, 0},
    {"meshAddTexCoord", nullptr, 0},
    {"meshAddNormal", nullptr, 0},
};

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

// Shaders and uniforms
const ScriptFunctionRow SHADER_ROWS[] = {
    {"shaderProgramLoad", nullptr, 0},
    {"getShaderProgramFromMemory", nullptr, 0},
    {"shaderLoad", nullptr, 0},
    {"shaderProgramAddShaderByName", nullptr, 0},
    {"shaderProgramAttachAndLink", nullptr, 0},
    {"getUniformLocation", nullptr, 0},
    {"glUniformf", nullptr, 0},
    {"glUniformi", nullptr, 0},
    {"disableShaderProgram", nullptr, 0},
    {"activateShaderProgram", nullptr, 0},
    {"shaderProgramUse", nullptr, 0},
};

// 3D perspective, models, camera, lights
const ScriptFunctionRow MODEL_CAMERA_LIGHT_ROWS[] = {
    {"setPerspective3d", nullptr, 0},
    {"loadObject", nullptr, 0},
    {"drawObject", nullptr, 0},
    {"setObjectScale", nullptr, 0},
    {"setObjectPosition", nullptr, 0},
    {"setObjectPivot", nullptr, 0},
    {"setObjectRotation", nullptr, 0},
    {"setObjectColor", nullptr, 0},
    {"setObjectNodeScale", nullptr, 0},
    {"setObjectNodePosition", nullptr, 0},
    {"setObjectNodeRotation", nullptr, 0},
    {"getCameraAspectRatio", nullptr, 0},
    {"setCameraPerspective", nullptr, 0},
    {"setCameraPosition", nullptr, 0},
    {"setCameraLookAt", nullptr, 0},
    {"setCameraUpVector", nullptr, 0},
    {"lightSetAmbientColor", nullptr, 0},
    {"lightSetDiffuseColor", nullptr, 0},
    {"lightSetSpecularColor", nullptr, 0},
    {"lightSetPosition", nullptr, 0},
    {"lightSetDirection", nullptr, 0},
    {"lightSetOn", nullptr, 0},
    {"lightSetOff", nullptr, 0},
    {"lightSetGenerateShadowMap", nullptr, 0},
    {"lightSetType", nullptr, 0},
};

// Audio, video, images
const ScriptFunctionRow AUDIO_VIDEO_IMAGE_ROWS[] = {
    {"audioLoad", nullptr, 0},
    {"audioPlay", nullptr, 0},
    {"audioSetDuration", nullptr, 0},
    {"audioStop", nullptr, 0},
    {"videoLoad", nullptr, 0},
    {"videoSetStartTime", nullptr, 0},
    {"videoSetSpeed", nullptr, 0},
    {"videoSetFps", nullptr, 0},
    {"videoSetLoop", nullptr, 0},
    {"videoPlay", nullptr, 0},
    {"videoDraw", nullptr, 0},
    {"imageLoadImage", nullptr, 0},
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

const ScriptFunctionList MIDI_FUNCTIONS = makeScriptFunctionList(MIDI_ROWS);
const ScriptFunctionList HTTP_FUNCTIONS = makeScriptFunctionList(HTTP_ROWS);
const ScriptFunctionList SOCKET_FUNCTIONS = makeScriptFunctionList(SOCKET_ROWS);
const ScriptFunctionList MESH_FUNCTIONS = makeScriptFunctionList(MESH_ROWS);
const ScriptFunctionList SCREEN_FUNCTIONS = makeScriptFunctionList(SCREEN_ROWS);
const ScriptFunctionList SHADER_FUNCTIONS = makeScriptFunctionList(SHADER_ROWS);
const ScriptFunctionList MODEL_CAMERA_LIGHT_FUNCTIONS = makeScriptFunctionList(MODEL_CAMERA_LIGHT_ROWS);
const ScriptFunctionList AUDIO_VIDEO_IMAGE_FUNCTIONS = makeScriptFunctionList(AUDIO_VIDEO_IMAGE_ROWS);
const ScriptFunctionList TEXTURE_FRAMEBUFFER_FUNCTIONS = makeScriptFunctionList(TEXTURE_FRAMEBUFFER_ROWS);
