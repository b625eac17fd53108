// The start menu: a small window that runs before the main window in player mode and
// lets the viewer choose display mode, audio device, fullscreen and mute, then Start or
// Exit. What it shows is drawn by the script class `Menu`; this side owns the window,
// the GUI context and the modal loop.
#pragma once

#include <cstdint>
#include <string>

// What the menu needs from the layers above it: the script engine that draws it and
// the renderer that clears its window. The player registers itself here.
class MenuHost {
public:
    virtual ~MenuHost() = default;
    // Evaluates script code; false when it threw (the script engine has logged it).
    virtual bool evaluate(const std::string &code) = 0;
    // Viewport (0, 0, width, height), clear colour transparent black, clear.
    virtual void clearFrame(uint32_t width, uint32_t height) = 0;
    // The renderer lets go of the menu's GL context before it is deleted.
    virtual void releaseGraphics() = 0;
};

class Menu {
public:
    virtual ~Menu() = default;

    virtual bool init() = 0;
    virtual bool exit() = 0;
    // Runs the menu until the user leaves it; false when the window cannot open.
    virtual bool open() = 0;
    virtual bool close() = 0;
    // One GUI frame drawn by the script.
    virtual void render() = 0;
    virtual uint32_t getWidth() const = 0;
    virtual uint32_t getHeight() const = 0;

    // Leaving the menu counts as Exit unless the script clears the flag (Start).
    bool isQuit() const { return quit; }
    void setQuit(bool flag) { quit = flag; }

    static void setHost(MenuHost *host);
    static MenuHost *getHost();

protected:
    bool quit = false;
};
