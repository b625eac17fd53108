// The exit sequence that releases every subsystem in a fixed order: what runs on other
// threads is stopped before anything it uses is released, and the GUI back ends are
// shut down while their GL context is still current.
#include "EnginePlayer.h"

#include "Logger.h"
#include "ProgressBar.h"
#include "audio/Audio.h"
#include "audio/AudioFileOgg.h"
#include "audio/Spectrum.h"
#include "graphics/FboOpenGl.h"
#include "graphics/FontFontStash.h"
#include "graphics/Graphics.h"
#include "graphics/ImageStb.h"
#include "graphics/LevelZeroSampler.h"
#include "graphics/ShaderOpenGl.h"
#include "graphics/ShaderProgramOpenGl.h"
#include "graphics/Shadow.h"
#include "graphics/TexturedQuad.h"
#include "graphics/model/ModelAssimp.h"
#include "graphics/video/VideoFileTheora.h"
#include "io/CurlManager.h"
#include "io/MidiManager.h"
#include "profiler/Profiler.h"
#include "script/ScriptDuktape.h"
#include "script/ScriptEngineDuktape.h"
#include "sync/Sync.h"
#include "ui/Gui.h"
#include "ui/Window.h"

#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

bool EnginePlayer::exit() {
    PROFILER_BLOCK("EnginePlayer::exit");

    // The audio thread stops before the spectrum and the sounds it reads are released.
    fftTextureDeinit();
    audio->exit();

    delete progressBar;
    progressBar = nullptr;

    // The MIDI input threads stop before anything their events reach goes away.
    midiManager->exit();
    // The watcher's snapshots point into the managers cleared below.
    fileRefreshManager->exit();
    // Requests still running are cancelled before the library is cleaned up; the script
    // engine then drops them undelivered.
    curlManager->exit();

    // Freeing a script runs its pre-free code ("Effect.deinit") in the heap.
    MemoryManager<Script>::getInstance().clear();
    // The demo callback points at a script that is gone now.
    drawCallback = nullptr;
    ScriptEngineDuktape::getInstance()->exit();

    // The quad that shows the main output goes with the framebuffers.
    delete mainOutputFboQuad;
    mainOutputFboQuad = nullptr;
    if (mainOutputSampler) {
        mainOutputSampler->free();
    }
    mainOutputProgram = nullptr;
    MemoryManager<Fbo>::getInstance().clear();
    mainOutputFbo = nullptr;
    MemoryManager<Image>::getInstance().clear();
    // Stops every video's decoder thread and releases the video textures.
    MemoryManager<VideoFile>::getInstance().clear();
    MemoryManager<Model>::getInstance().clear();
    // After the script engine: the shared text object pointed at a font.
    MemoryManager<Font>::getInstance().clear();
    // Its framebuffer went with the framebuffer manager.
    shadow.reset();

    MemoryManager<ShaderProgram>::getInstance().clear();
    MemoryManager<Shader>::getInstance().clear();
    MemoryManager<AudioFile>::getInstance().clear();

    graphics->exit();

    if (mainWindow) {
        mainWindow->close();
        mainWindow->exit();
        delete mainWindow;
        mainWindow = nullptr;
    }
    if (editorWindow) {
        // The renderer back end deletes its GL objects: the shared context must be
        // current, and with the main window gone only the editor window still has it.
        editorWindow->bindGraphicsContext();
        ImGui_ImplOpenGL3_Shutdown();
        ImGui_ImplSDL2_Shutdown();
        editorWindow->close();
        editorWindow->exit();
        delete editorWindow;
        editorWindow = nullptr;
    }
    // Every start makes a GUI context, editor window or not: a later start in the same
    // process would otherwise make a second one beside the first.
    if (ImGui::GetCurrentContext()) {
        LOG_TRACE("GUI context destroy");
        ImGui::DestroyContext();
    }
    // The start menu closed its window when it ended; a later start-up runs it anew.
    menu = nullptr;
    menuWindow = nullptr;
    gui->exit();
    // Last: saves the editor's tracks while it is still connected.
    sync->exit();

    setLoggerClock(nullptr, nullptr);
    return true;
}
