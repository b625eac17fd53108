// Input: the user's wish to exit, the keys held down (read by scripts) and the key
// actions that tool-mode shortcuts and window events run on the demo clock, the
// editor and the main window. Main thread only.
#pragma once

#include <map>
#include <string>

class Window;

// What the key actions act on: the demo clock, the windows and the next redraw. The
// player registers itself here, so that input needs to know nothing above it.
class InputCommandHandler {
public:
    virtual ~InputCommandHandler() = default;
    virtual void seekTo(double seconds) = 0;
    virtual double getTimeInSeconds() const = 0;
    virtual void pause(bool pause) = 0;
    virtual bool isPaused() const = 0;
    virtual void toggleEditor() = 0;
    virtual void toggleFullscreen() = 0;
    virtual void redraw() = 0;
    // The window of a WINDOW_TYPE_* or nullptr.
    virtual Window *getWindow(int type) = 0;
};

class Input {
public:
    virtual ~Input() = default;

    virtual bool init() = 0;
    virtual bool exit() = 0;
    virtual bool setUserExit(bool userExit) = 0;
    virtual bool isUserExit() const = 0;
    virtual void pollEvents() = 0;
    // Whether a key press or a request to quit waits in the queue: what ends the sleep
    // of a paused frame early. Leaves the queue to pollEvents.
    virtual bool hasPendingInput() = 0;

    // Names of the keys held down, each mapped to true.
    std::map<std::string, bool> getPressedKeyMap() const { return pressedKeyMap; }

    // Whether one of the editor window's dialogs has the keyboard. Escape typed into the
    // editor window then closes that dialog and does not end the program. The editor
    // says so with every frame it builds.
    void setEditorDialogFocused(bool focused) { editorDialogFocused = focused; }
    bool isEditorDialogFocused() const { return editorDialogFocused; }

    // Clock to 0.
    static void rewind();
    // Clock moved by `seconds`, kept within 0 and just before the demo's end.
    static void seek(double seconds);
    // Clock to just before the demo's end, paused.
    static void goToEnd();
    static void togglePause();
    // Reload of every cached file.
    static void refresh();
    static void toggleEditor();
    static void toggleFullscreen();

    // The handler the key actions go to; without one they do nothing.
    static void setCommandHandler(InputCommandHandler *handler);
    static InputCommandHandler *getCommandHandler();

protected:
    std::map<std::string, bool> pressedKeyMap;
    bool editorDialogFocused = false;
};
