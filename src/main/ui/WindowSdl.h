// SDL2 windows with an OpenGL 3.3 core surface. One GL context is shared by every
// window: the first bind creates it, the close of the last window that holds a
// reference deletes it. Also the logger's message box. Main thread only.
#pragma once

#include "ui/Window.h"

#include <epoxy/gl.h>
#include <SDL.h>

class WindowSdl : public Window {
public:
    static WindowSdl *newInstance();
    ~WindowSdl() override;

    bool init() override;
    bool exit() override;
    bool open() override;
    bool close() override;
    void swapBuffers() override;
    bool bindGraphicsContext() override;
    bool setFullscreen(bool fullscreen) override;
    bool isFullscreen() const override;
    bool setTitle(const std::string &title, const std::string &suffix) override;
    void resize() override;
    void *getGraphicsContext() const override;
    bool setFocus(bool focus) override;
    bool hasFocus() const override;
    void show(bool show) override;

    // Shows the cursor when asked or while the editor is on.
    void showCursor(bool show);
    SDL_Window *getSdlWindow() const { return sdlWindow; }
    // SDL's identifier of the window; 0 while it is not open.
    uint32_t getWindowId() const;

    // A modal box without parent; only while the logger setting "showMessageBox" is on.
    static void showMessageBox(int level, const char *title, const char *message);
    static int getContextReferenceCount();

protected:
    WindowSdl() = default;

private:
    static bool setOpenGlAttribute(SDL_GLattr attribute, const char *name, int value);
    static void enableVerticalSync();
    // Only the main window's size decides the canvas; editor and menu windows keep
    // their own size to themselves.

    SDL_Window *sdlWindow = nullptr;
    bool fullscreen = false;
    bool focused = false;
    // Whether this window counts in the shared context's reference count. Closing
    // twice (close, then exit) releases it once.
    bool holdsContext = false;
};
