// The order in which the lists fill the global object, pinned whole: the lists are
// spread over the groups' files, and moving a row in one of them must not reorder what
// scripts see.
#include "script/bindings/ScriptFunctionTable.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Joins the `name` of each entry in list order with commas between them and none at either end, so
// names a, b and c give "a,b,c" and an empty list gives an empty string.
std::string joinNames(const std::vector<ScriptFunctionName> &functions) {
    std::string joined;
    for (const ScriptFunctionName &function : functions) {
        // The comma is added only once `joined` already holds text, which keeps the first name
        // free of a leading comma; an entry whose name is empty therefore adds nothing and also
        // lets the following name go in without a comma.
        joined += joined.empty() ? "" : ",";
        joined += function.name;
    }
    return joined;
}

// Each list is compared as one joined string, so adding, removing, renaming or moving any entry
// changes the string and fails the check, and the failure message prints the whole order the list
// now gives.
TEST(ScriptFunctionTable, ListsGiveTheRegistrationOrder) {
    // The sync-editor list is checked on its own: its four names must come back exactly in this
    // order, separate from the global list below.
    EXPECT_EQ(joinNames(getSyncEditorFunctions()),
              "syncEditorSetRowsPerBeat,syncEditorGetRowsPerBeat,syncEditorGetTrack,syncEditorGetTrackCurrentValue");
    // The global list is pinned from its first name to its last, so a change to any group's rows
    // means editing this expected string at the position where scripts should see that name,
    // keeping every other name where it is.
    EXPECT_EQ(joinNames(getGlobalFunctions()),
              "MATRIX4FV,midiManagerPollEvents,drawTest,curlAsyncSend,processFutures,socketNew,socketDelete,"
              "socketSetHost,socketSetPort,socketSetType,socketEstablishConnection,socketCloseConnection,"
              "socketSendData,socketReceiveData,graphicsHandleErrors,getDisplayModes,getAudioDevices,setScriptError,"
              "setLoggerPrintState,loggerTrace,loggerDebug,loggerInfo,loggerWarning,loggerError,loggerFatal,meshNew,"
              "meshDelete,meshMaterialSetTexture,meshSetFaceDrawType,meshGenerate,meshDraw,meshClear,meshAddColor,"
              "meshAddIndex,meshAddVertex,meshAddTexCoord,meshAddNormal,perspective2dBegin,perspective2dEnd,"
              "glTexCoord2f,glNormal3f,glPointSize,glLineWidth,glEnable,glDisable,glBindTexture,glHint,glPushMatrix,"
              "glPopMatrix,glPushAttrib,glPopAttrib,glTranslatef,glRotatef,glColor4f,glColor3f,glColor4ub,glColor3ub,"
              "glBegin,glEnd,glVertex2f,glVertex3f,getScreenWidth,getScreenHeight,settingsWindowSetWindowDimensions,"
              "settingsLoadSettingsFromString,settingsDemoLoadDemoSettingsFromString,settingsDemoSaveDemoSettings,"
              "settingsSaveSettings,inputSetUserExit,inputIsUserExit,inputPollEvents,inputGetPressedKeyMap,"
              "menuSetQuit,menuGetWidth,menuGetHeight,timerSetBeatsPerMinute,timerGetBeatsPerMinute,"
              "timerGetBeatInSeconds,setTextPivot,setTextRotation,setTextColor,setTextSize,setTextDefaults,"
              "setTextFont,setTextPosition,setTextCenterAlignment,setDrawTextString,setTextPerspective3d,drawText,"
              "shaderProgramLoad,getShaderProgramFromMemory,shaderLoad,shaderProgramAddShaderByName,"
              "shaderProgramAttachAndLink,getUniformLocation,glUniformf,glUniformi,disableShaderProgram,"
              "activateShaderProgram,shaderProgramUse,evalFile,setPlaylistMusic,setPlaylistLength,windowSetTitle,"
              "setScreenDimensions,setWindowScreenAreaAspectRatio,setClearColor,setPerspective3d,loadObject,"
              "drawObject,setObjectScale,setObjectPosition,setObjectPivot,setObjectRotation,setObjectColor,"
              "setObjectNodeScale,setObjectNodePosition,setObjectNodeRotation,getCameraAspectRatio,"
              "setCameraPerspective,setCameraPosition,setCameraLookAt,setCameraUpVector,lightSetAmbientColor,"
              "lightSetDiffuseColor,lightSetSpecularColor,lightSetPosition,lightSetDirection,lightSetOn,lightSetOff,"
              "lightSetGenerateShadowMap,lightSetType,audioLoad,audioPlay,audioSetDuration,audioStop,videoLoad,"
              "videoSetStartTime,videoSetSpeed,videoSetFps,videoSetLoop,videoPlay,videoDraw,imageLoadImage,"
              "getSceneStartTime,getSceneEndTime,getSceneTimeFromStart,getSceneProgressPercent,setResourceCount,"
              "notifyResourceLoaded,setTextureSizeToScreenSize,setTextureCenterAlignment,setTexturePerspective3d,"
              "setTextureRotation,setTextureUnitTexture,setTextureScale,setTexturePosition,setTextureColor,"
              "drawTexture,fboInit,fboBind,fboUnbind,fboGenerateFramebuffer,fboGetWidth,fboGetHeight,"
              "fboUpdateViewport,fboBindTextures,fboUnbindTextures,interpolateLinear,interpolateSmoothStep,"
              "interpolateSmootherStep,interpolate,random");
}

}  // namespace
