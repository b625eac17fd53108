// An operating-system window with an OpenGL drawing surface. All windows draw with one
// shared GL context (see WindowSdl). The title shown is the title followed by a suffix
// that the frame loop renews.
#pragma once

#include <cstdint>
#include <string>

// Which window the player's getWindow returns (also what input asks its command handler for).
enum WindowType : int {
    WINDOW_TYPE_CURRENT = 0,
    WINDOW_TYPE_EDITOR = 1,
    WINDOW_TYPE_MAIN = 2,
    WINDOW_TYPE_MENU = 3,
};

class Window {
public:
    virtual ~Window() = default;

    virtual bool init() = 0;
    virtual bool exit() = 0;
    virtual bool open() = 0;
    virtual bool close() = 0;
    virtual void swapBuffers() = 0;
    virtual bool bindGraphicsContext() = 0;
    virtual bool setFullscreen(bool fullscreen) = 0;
    virtual bool isFullscreen() const = 0;
    // Stores both texts; true when either differs from what was stored.
    virtual bool setTitle(const std::string &title, const std::string &suffix);
    // Publishes the window's drawable size (see WindowSdl::resize).
    virtual void resize() = 0;
    virtual void *getGraphicsContext() const = 0;
    virtual bool setFocus(bool focus) = 0;
    virtual bool hasFocus() const = 0;
    virtual void show(bool show) = 0;

    std::string getTitle() const { return title; }
    std::string getTitleSuffix() const { return titleSuffix; }
    // The size for the next open; an open window is not resized.
    void setDimensions(uint32_t newWidth, uint32_t newHeight) {
        width = newWidth;
        height = newHeight;
    }
    uint32_t getWidth() const { return width; }
    uint32_t getHeight() const { return height; }
    // Whether this is the player's main window, whose size the window settings and the
    // canvas follow; set by the player when it registers the window.
    void setMainRole(bool main) { mainRole = main; }
    bool isMainWindow() const { return mainRole; }

protected:
    std::string title;
    std::string titleSuffix;
    uint32_t width = 0;
    uint32_t height = 0;
    bool mainRole = false;
};
