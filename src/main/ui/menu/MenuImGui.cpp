// The start menu's modal loop on Dear ImGui. The script draws each frame and normally
// ends it; whatever it leaves open (a throw halfway through a window) is closed here,
// so one faulty frame never takes the following ones down with a GUI-library assertion.
#include "ui/menu/MenuImGui.h"

#include "Logger.h"
#include "time/SystemTime.h"
#include "ui/InputSdl.h"

#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cstdarg>
#include <cstdio>

namespace {

const char *const GLSL_VERSION = "#version 130";
constexpr uint32_t FRAME_SLEEP_MILLISECONDS = 10;

struct KeyMapping {
    ImGuiKey key;
    SDL_Scancode scancode;
};

// The keys the library's widgets and editing shortcuts read, by scan code as its SDL2
// back end maps them.
const KeyMapping KEY_MAP[] = {
    {ImGuiKey_Tab, SDL_SCANCODE_TAB},
    {ImGuiKey_LeftArrow, SDL_SCANCODE_LEFT},
    {ImGuiKey_RightArrow, SDL_SCANCODE_RIGHT},
    {ImGuiKey_UpArrow, SDL_SCANCODE_UP},
    {ImGuiKey_DownArrow, SDL_SCANCODE_DOWN},
    {ImGuiKey_PageUp, SDL_SCANCODE_PAGEUP},
    {ImGuiKey_PageDown, SDL_SCANCODE_PAGEDOWN},
    {ImGuiKey_Home, SDL_SCANCODE_HOME},
    {ImGuiKey_End, SDL_SCANCODE_END},
    {ImGuiKey_Insert, SDL_SCANCODE_INSERT},
    {ImGuiKey_Delete, SDL_SCANCODE_DELETE},
    {ImGuiKey_Backspace, SDL_SCANCODE_BACKSPACE},
    {ImGuiKey_Space, SDL_SCANCODE_SPACE},
    {ImGuiKey_Enter, SDL_SCANCODE_RETURN},
    {ImGuiKey_Escape, SDL_SCANCODE_ESCAPE},
    {ImGuiKey_KeyPadEnter, SDL_SCANCODE_KP_ENTER},
    {ImGuiKey_A, SDL_SCANCODE_A},
    {ImGuiKey_C, SDL_SCANCODE_C},
    {ImGuiKey_V, SDL_SCANCODE_V},
    {ImGuiKey_X, SDL_SCANCODE_X},
    {ImGuiKey_Y, SDL_SCANCODE_Y},
    {ImGuiKey_Z, SDL_SCANCODE_Z},
};

void logRecovery(void *, const char *format, ...) {
    char message[256];
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(message, sizeof(message), format, arguments);
    va_end(arguments);
    LOG_WARNING("Menu frame left unfinished: %s", message);
}

bool evaluate(const char *code) {
    MenuHost *host = Menu::getHost();
    return host && host->evaluate(code);
}

}  // namespace

MenuImGui &MenuImGui::getInstance() {
    static MenuImGui instance;
    return instance;
}

void MenuImGui::startGui() {
    IMGUI_CHECKVERSION();
    previousContext = ImGui::GetCurrentContext();
    context = ImGui::CreateContext();
    ImGui::SetCurrentContext(context);
    ImGuiIO &io = ImGui::GetIO();
    // The menu's layout is fixed by its script: no "imgui.ini" is read or written.
    io.IniFilename = nullptr;
    ImGui_ImplSDL2_InitForOpenGL(getSdlWindow(), getGraphicsContext());
    ImGui_ImplOpenGL3_Init(GLSL_VERSION);
    for (const KeyMapping &mapping : KEY_MAP) {
        io.KeyMap[mapping.key] = mapping.scancode;
    }
}

void MenuImGui::stopGui() {
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext(context);
    context = nullptr;
    ImGui::SetCurrentContext(previousContext);
    previousContext = nullptr;
}

bool MenuImGui::open() {
    LOG_DEBUG("Open menu");
    if (!WindowSdl::open()) {
        return false;
    }
    startGui();

    // Without a script menu there is nothing to choose from: rather than a blank
    // window that only Escape leaves, the demo starts as if Start had been chosen.
    if (!evaluate("var menu = new Menu();")) {
        LOG_WARNING("Could not create the start menu, starting without it");
        stopGui();
        setQuit(false);
        return true;
    }
    setQuit(true);

    InputSdl &input = InputSdl::getInstance();
    MenuHost *host = Menu::getHost();
    while (!input.isUserExit()) {
        input.pollEvents();
        if (host) {
            host->clearFrame(getWidth(), getHeight());
        }
        render();
        if (context->FrameCountRendered == context->FrameCount) {
            ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
        }
        swapBuffers();
        SystemTime::sleepInMilliseconds(FRAME_SLEEP_MILLISECONDS);
    }

    stopGui();
    return true;
}

void MenuImGui::render() {
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    // A script error is logged by the script engine; the loop goes on.
    evaluate("menu.render();");
    endUnfinishedFrame();
}

void MenuImGui::endUnfinishedFrame() {
    if (context->FrameCountEnded == context->FrameCount) {
        return;
    }
    ImGui::ErrorCheckEndFrameRecover(logRecovery, nullptr);
    ImGui::Render();
}
