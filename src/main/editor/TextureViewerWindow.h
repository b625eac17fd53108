// A window that shows one OpenGL texture upright and fitted to the window, with an
// optional pixel grid: the demo screen, images and framebuffers in the editor.
#pragma once

#include <imgui.h>

#include <cstdint>

class Fbo;
class Image;

class TextureViewerWindow {
public:
    TextureViewerWindow();
    explicit TextureViewerWindow(const Fbo &fbo);
    explicit TextureViewerWindow(const Image &image);

    void setWindowPosition(float x, float y) { position = ImVec2(x, y); }
    void setWindowSize(float width, float height) { size = ImVec2(width, height); }
    void setGrid(bool on) { grid = on; }
    // Whether the viewer is one of the editor's dialogs, which Escape closes while it has
    // the focus (true); the demo screen is not.
    void setClosesOnEscape(bool on) { closesOnEscape = on; }
    void Draw(const char *title, bool *open);

    // The drawn size of a width x height texture in a window of the given size: the
    // whole width when the aspect allows, else the height less room for the title bar.
    // A texture without area is drawn at no size.
    static ImVec2 fitToWindow(int32_t width, int32_t height, float windowWidth, float windowHeight);

private:
    // A framebuffer is read again at each draw: it may have been made again since.
    const Fbo *fbo = nullptr;
    uint32_t textureName = 0;
    int32_t width = 0;
    int32_t height = 0;
    bool grid = false;
    bool closesOnEscape = true;
    int32_t gridWidth = 50;
    int32_t gridHeight = 50;
    ImVec2 position{0.0f, 0.0f};
    ImVec2 size;
};
