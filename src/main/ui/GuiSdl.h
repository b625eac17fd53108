// SDL2 windowing layer: video start-up and shut-down and the display modes of the
// first display, filtered against the demo canvas. Registers the SDL message box with
// the logger. Main thread only.
#pragma once

#include "ui/Gui.h"

class GuiSdl : public Gui {
public:
    static GuiSdl &getInstance();

    bool init() override;
    bool exit() override;
    void showCursor(bool show) override;

    bool isInitialized() const { return sdlInitialized; }

    // The modes worth offering, in the platform's order: empty (0x0) modes and repeats
    // of the last kept size are dropped, and so are modes larger than the canvas in
    // both directions.
    static std::vector<DisplayMode> filterDisplayModes(const std::vector<DisplayMode> &modes, float canvasWidth,
                                                       float canvasHeight);

private:
    GuiSdl() = default;
    ~GuiSdl() override;
    GuiSdl(const GuiSdl &) = delete;
    GuiSdl &operator=(const GuiSdl &) = delete;

    bool sdlInitialized = false;
};
