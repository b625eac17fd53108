// The editor frame: the menu bar with its dialogs, the demo screen over the timeline,
// and a viewer for every resource whose View menu entry is ticked. Builds the GUI
// library's draw data; the editor pass renders it.
#include "EnginePlayer.h"

#include "Logger.h"
#include "editor/EditorEscape.h"
#include "editor/EditorMenuBar.h"
#include "editor/EditorResources.h"
#include "editor/EditorState.h"
#include "editor/ExportDialog.h"
#include "editor/FileEditorWindow.h"
#include "editor/TextureViewerWindow.h"
#include "editor/TimelineWindow.h"
#include "editor/UniformViewer.h"
#include "graphics/FboOpenGl.h"
#include "graphics/ImageStb.h"
#include "graphics/ShaderOpenGl.h"
#include "profiler/Profiler.h"
#include "script/ScriptDuktape.h"

#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <epoxy/gl.h>
#include <imgui.h>

namespace {

// Share of the editor window's height the demo screen takes; the timeline has the rest.
constexpr float DEMO_SCREEN_SHARE = 0.6f;

// Each open entry whose resource the manager still holds gets its viewer, titled with
// the name; an entry whose resource is gone shows nothing until it is back.
template <typename T, typename DrawViewer> void drawViewers(ViewerMap &viewers, DrawViewer drawViewer) {
    for (auto &entry : viewers) {
        if (!entry.second) {
            continue;
        }
        T *resource = findEditorResource<T>(entry.first);
        if (resource) {
            drawViewer(*resource, entry.first.c_str(), &entry.second);
        }
    }
}

void drawResourceViewers(EditorState &state) {
    drawViewers<Image>(state.imageViewers, [](Image &image, const char *title, bool *open) {
        TextureViewerWindow(image).Draw(title, open);
    });
    drawViewers<Fbo>(state.fboViewers,
                     [](Fbo &fbo, const char *title, bool *open) { TextureViewerWindow(fbo).Draw(title, open); });
    drawViewers<Script>(state.scriptViewers, [](Script &script, const char *title, bool *open) {
        FileEditorWindow(&script).Draw(title, open);
    });
    drawViewers<Shader>(state.shaderViewers, [](Shader &shader, const char *title, bool *open) {
        FileEditorWindow(&shader).Draw(title, open);
    });
    for (auto &entry : state.shaderProgramViewers) {
        if (entry.second) {
            drawUniformViewer(entry.first, &entry.second);
        }
    }
}

}  // namespace

void EnginePlayer::toolGuiRender() {
    PROFILER_BLOCK("EnginePlayer::toolGuiRender");
    setLoggerPrintState("TOOL_RENDER");
    glEnable(GL_SCISSOR_TEST);
    ImGui_ImplOpenGL3_NewFrame();
    // The back end polls the editor window it was connected to.
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    beginEscapeFrame();

    ShowEditorMenuBar();

    EditorState &state = editorState();
    const float width = static_cast<float>(editorWindow->getWidth());
    const float height = static_cast<float>(editorWindow->getHeight());
    const float menuBarHeight = state.menuBarSize.y;
    if (state.demoScreenShown) {
        if (!state.demoScreen && mainOutputFbo) {
            state.demoScreen = std::make_unique<TextureViewerWindow>(*mainOutputFbo);
            // The editor's own layout, not a dialog: Escape there ends the program.
            state.demoScreen->setClosesOnEscape(false);
        }
        if (state.demoScreen) {
            state.demoScreen->setGrid(state.demoScreenGrid);
            state.demoScreen->setWindowPosition(0.0f, menuBarHeight);
            state.demoScreen->setWindowSize(width, height * DEMO_SCREEN_SHARE - menuBarHeight);
            state.demoScreen->Draw("Demo screen", &state.demoScreenShown);
        }
    }
    if (state.timelineShown) {
        if (!state.timeline) {
            state.timeline = std::make_unique<TimelineWindow>();
        }
        state.timeline->setWindowPosition(0.0f, height * DEMO_SCREEN_SHARE + menuBarHeight);
        state.timeline->setWindowSize(width, height * (1.0f - DEMO_SCREEN_SHARE) - menuBarHeight);
        state.timeline->Draw("Timeline", &state.timelineShown);
    }
    drawResourceViewers(state);
    endEscapeFrame();

    ImGui::Render();
    glDisable(GL_SCISSOR_TEST);
}
