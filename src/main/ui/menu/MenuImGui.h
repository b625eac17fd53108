// The start menu on Dear ImGui: its own GUI context on the menu window, the library's
// SDL2 and OpenGL 3 back ends, and the modal loop that evaluates the script menu's
// render each frame until the user leaves. The one instance of the start menu.
#pragma once

#include "ui/menu/MenuSdl.h"

struct ImGuiContext;

class MenuImGui : public MenuSdl {
public:
    static MenuImGui &getInstance();

    bool open() override;
    void render() override;

private:
    MenuImGui() = default;
    ~MenuImGui() override = default;
    MenuImGui(const MenuImGui &) = delete;
    MenuImGui &operator=(const MenuImGui &) = delete;

    void startGui();
    void stopGui();
    // Ends a frame the script left open (it threw before ending it), so that the next
    // frame starts on a balanced GUI state.
    void endUnfinishedFrame();

    ImGuiContext *context = nullptr;
    ImGuiContext *previousContext = nullptr;
};
