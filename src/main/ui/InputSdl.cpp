#include "ui/InputSdl.h"

#include "Logger.h"
#include "Settings.h"
#include "ui/WindowSdl.h"

#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

namespace {

struct KeyName {
    SDL_Keycode key;
    const char *name;
};

const KeyName KEY_NAMES[] = {
    {SDLK_0, "number_0"}, {SDLK_1, "number_1"}, {SDLK_2, "number_2"},   {SDLK_3, "number_3"},
    {SDLK_4, "number_4"}, {SDLK_5, "number_5"}, {SDLK_6, "number_6"},   {SDLK_7, "number_7"},
    {SDLK_8, "number_8"}, {SDLK_9, "number_9"}, {SDLK_DELETE, "delete"}, {SDLK_LCTRL, "ctrl"},
    {SDLK_RCTRL, "ctrl"}, {SDLK_LSHIFT, "shift"}, {SDLK_RSHIFT, "shift"},
};

struct Shortcut {
    SDL_Keycode key;
    void (*action)();
};

// Ctrl+Tab (screen log) and Ctrl+P (screenshot) are kept free for those features.
const Shortcut TOOL_SHORTCUTS[] = {
    {SDLK_1, [] { Input::seek(-1.0); }},
    {SDLK_2, [] { Input::seek(1.0); }},
    {SDLK_3, Input::togglePause},
    {SDLK_5, Input::refresh},
    {SDLK_e, Input::toggleEditor},
    {SDLK_f, Input::toggleFullscreen},
    {SDLK_HOME, Input::rewind},
    {SDLK_PAGEUP, [] { Input::seek(10.0); }},
    {SDLK_END, Input::goToEnd},
    {SDLK_PAGEDOWN, [] { Input::seek(-10.0); }},
};

const char *keyName(SDL_Keycode key) {
    for (const KeyName &entry : KEY_NAMES) {
        if (entry.key == key) {
            return entry.name;
        }
    }
    return nullptr;
}

bool isCtrl(SDL_Keycode key) {
    return key == SDLK_LCTRL || key == SDLK_RCTRL;
}

bool isShift(SDL_Keycode key) {
    return key == SDLK_LSHIFT || key == SDLK_RSHIFT;
}

// The SDL back end of Dear ImGui dereferences its own data for most events, so it gets
// events only once a context exists and the back end has been started on it.
bool guiReady() {
    return ImGui::GetCurrentContext() && ImGui::GetIO().BackendPlatformUserData;
}

// Which of the player's windows an SDL window belongs to: main, editor, start menu,
// else the current window.
int windowTypeOf(uint32_t windowId) {
    InputCommandHandler *player = Input::getCommandHandler();
    if (!player) {
        return WINDOW_TYPE_CURRENT;
    }
    for (int type : {WINDOW_TYPE_MAIN, WINDOW_TYPE_EDITOR, WINDOW_TYPE_MENU}) {
        const WindowSdl *window = dynamic_cast<const WindowSdl *>(player->getWindow(type));
        if (window && window->getWindowId() != 0 && window->getWindowId() == windowId) {
            return type;
        }
    }
    return WINDOW_TYPE_CURRENT;
}

// While one of its text fields is being edited or a dialog is open in the editor
// window, Dear ImGui asks for the keyboard: keys typed outside the demo's own window
// are then the editor's (Escape closes the dialog) and never the demo's.
bool guiTakesKey(const SDL_KeyboardEvent &key) {
    return guiReady() && ImGui::GetIO().WantCaptureKeyboard && windowTypeOf(key.windowID) != WINDOW_TYPE_MAIN;
}

}  // namespace

InputSdl &InputSdl::getInstance() {
    static InputSdl instance;
    return instance;
}

InputSdl::InputSdl() : event(new SDL_Event()) {}

InputSdl::~InputSdl() {
    delete event;
}

bool InputSdl::init() {
    return true;
}

bool InputSdl::exit() {
    return true;
}

bool InputSdl::setUserExit(bool flag) {
    userExit = flag;
    return userExit;
}

bool InputSdl::isUserExit() const {
    return userExit;
}

void InputSdl::pollEvents() {
    passHeldReleases();
    while (SDL_PollEvent(event)) {
        if (event->type == SDL_QUIT ||
            (event->type == SDL_KEYDOWN && event->key.keysym.sym == SDLK_ESCAPE && escapeEndsProgram(event->key))) {
            userExit = true;
            LOG_DEBUG("User requested exit");
        }
        processEvent(*event);
    }
}

// Escape ends the program, unless it is typed into the editor window while the GUI takes
// the keyboard (a modal dialog open, a text field being edited) or one of the editor's
// dialogs has the focus: then it is the editor's, which closes that dialog. Its automatic
// repeats end nothing: the key held a little after it closed a dialog must not end the
// program, and a press that did end it has done so already.
bool InputSdl::escapeEndsProgram(const SDL_KeyboardEvent &key) const {
    if (key.repeat || guiTakesKey(key)) {
        return false;
    }
    return !(editorDialogFocused && windowTypeOf(key.windowID) == WINDOW_TYPE_EDITOR);
}

// The GUI library of this build keeps only whether a key is down, read once per GUI
// frame: a key pressed and released between two of its frames (a quick tap while the
// editor draws slowly, or a key sent by a tool) would never be seen pressed, and Escape
// would not close a dialog. The release of a key pressed in the same GUI frame is held
// back until a frame has seen the key down. The demo's key map and the shortcuts take
// both at once, as before.
void InputSdl::passToGui(const SDL_Event &current) {
    if (!guiReady()) {
        return;
    }
    const int frame = ImGui::GetFrameCount();
    if (current.type == SDL_KEYDOWN) {
        pressFrames[current.key.keysym.scancode] = frame;
    } else if (current.type == SDL_KEYUP) {
        const auto press = pressFrames.find(current.key.keysym.scancode);
        if (press != pressFrames.end()) {
            const bool pressedThisFrame = press->second == frame;
            pressFrames.erase(press);
            if (pressedThisFrame) {
                heldReleases.push_back({current, frame});
                return;
            }
        }
    }
    ImGui_ImplSDL2_ProcessEvent(&current);
}

void InputSdl::passHeldReleases() {
    for (auto release = heldReleases.begin(); release != heldReleases.end();) {
        // Without a GUI ready there is no key state to release.
        if (!guiReady()) {
            release = heldReleases.erase(release);
        } else if (ImGui::GetFrameCount() != release->guiFrame) {
            ImGui_ImplSDL2_ProcessEvent(&release->event);
            release = heldReleases.erase(release);
        } else {
            ++release;
        }
    }
}

bool InputSdl::hasPendingInput() {
    SDL_PumpEvents();
    return SDL_HasEvent(SDL_KEYDOWN) || SDL_HasEvent(SDL_QUIT);
}

void InputSdl::processEvent(const SDL_Event &current) {
    passToGui(current);
    switch (current.type) {
    case SDL_WINDOWEVENT:
        processWindowEvent(current.window);
        break;
    case SDL_DROPFILE:
        if (GuiSettings::getInstance().tool) {
            LOG_INFO("File dropped: '%s'", current.drop.file);
        }
        SDL_free(current.drop.file);
        break;
    case SDL_MOUSEWHEEL:
        break;
    case SDL_KEYDOWN:
        if (!current.key.repeat) {
            processKeyDown(current.key);
        }
        break;
    case SDL_KEYUP:
        processKeyUp(current.key);
        break;
    default:
        break;
    }
}

void InputSdl::processWindowEvent(const SDL_WindowEvent &windowEvent) {
    int type = windowTypeOf(windowEvent.windowID);
    if (windowEvent.event == SDL_WINDOWEVENT_CLOSE) {
        if (type == WINDOW_TYPE_EDITOR) {
            Input::toggleEditor();
        } else {
            LOG_INFO("Window closed. Exitting application.");
            SDL_Event quit;
            SDL_zero(quit);
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
        }
    }

    InputCommandHandler *player = Input::getCommandHandler();
    Window *window = player ? player->getWindow(type) : nullptr;
    if (!window) {
        return;
    }
    switch (windowEvent.event) {
    case SDL_WINDOWEVENT_RESIZED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        window->resize();
        player->redraw();
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        window->setFocus(true);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        window->setFocus(false);
        break;
    default:
        break;
    }
}

void InputSdl::processKeyDown(const SDL_KeyboardEvent &keyEvent) {
    SDL_Keycode key = keyEvent.keysym.sym;
    if (isCtrl(key)) {
        ctrlDown = true;
    } else if (isShift(key)) {
        shiftDown = true;
    }
    // The modifiers are followed all the same, so that a shortcut works at once when
    // the dialog has closed.
    if (guiTakesKey(keyEvent)) {
        return;
    }
    const char *name = keyName(key);
    if (name) {
        pressedKeyMap[name] = true;
    }

    if (!ctrlDown || !GuiSettings::getInstance().tool) {
        return;
    }
    for (const Shortcut &shortcut : TOOL_SHORTCUTS) {
        if (shortcut.key == key) {
            shortcut.action();
            return;
        }
    }
}

void InputSdl::processKeyUp(const SDL_KeyboardEvent &keyEvent) {
    SDL_Keycode key = keyEvent.keysym.sym;
    const char *name = keyName(key);
    if (name) {
        pressedKeyMap.erase(name);
    }
    if (isCtrl(key)) {
        ctrlDown = false;
    } else if (isShift(key)) {
        shiftDown = false;
    }
}
