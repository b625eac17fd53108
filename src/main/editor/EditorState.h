// What the editor remembers from frame to frame: which windows and dialogs are open,
// which resource viewers are open, the dialogs' texts and the export settings. One
// process-wide record, made on first use and kept until the program ends.
#pragma once

#include "editor/FileEditorWindow.h"
#include "editor/Recorder.h"
#include "editor/TextureViewerWindow.h"
#include "editor/TimelineWindow.h"
#include "io/File.h"

#include <imgui.h>

#include <map>
#include <memory>
#include <string>

// Resource name to whether its viewer is open; an entry appears, closed, the first
// time the View menu lists the resource and stays after the resource is gone.
using ViewerMap = std::map<std::string, bool>;

struct ExportSettings {
    float time[2] = {0.0f, 0.0f};
    bool endTimeSet = false;
    float fps = 60.0f;
    bool encodeOutput = true;
    char command[1024] = {};
    std::unique_ptr<Recorder> recorder;
};

struct EditorState {
    EditorState();

    bool timelineShown = true;
    bool demoScreenShown = true;
    bool demoScreenGrid = false;
    bool activeCameraShown = false;
    bool exportDialogOpen = false;
    bool midiTestOpen = false;
    bool newSyncVariableOpen = false;
    bool documentationShown = false;
    bool aboutOpen = false;
    bool screenshotRequested = false;

    ViewerMap imageViewers;
    ViewerMap fboViewers;
    ViewerMap scriptViewers;
    ViewerMap shaderViewers;
    ViewerMap shaderProgramViewers;

    std::string midiTestLog;
    char newSyncVariableName[64] = "name";
    ImVec2 menuBarSize{0.0f, 0.0f};
    std::unique_ptr<File> documentation;
    std::unique_ptr<TextureViewerWindow> demoScreen;
    std::unique_ptr<TimelineWindow> timeline;
    ExportSettings exportSettings;
};

EditorState &editorState();
