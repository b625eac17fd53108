// A real Dear ImGui context driven by hand for script GUI tests: fonts built, a fixed
// display size and frame time, the platform key map of the start menu, and key and
// mouse state set between frames. `itemRect` is a global script function that returns
// the last item's rectangle, so tests can click on what a script drew.
#pragma once

#include "script/bindings/ScriptBindings.h"

#include <SDL_scancode.h>
#include <imgui.h>
#include <imgui_internal.h>

class GuiFrameDriver {
public:
    explicit GuiFrameDriver(float width = 800.0f, float height = 400.0f) {
        IMGUI_CHECKVERSION();
        context = ImGui::CreateContext();
        ImGuiIO &io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(width, height);
        io.DeltaTime = 1.0f / 60.0f;
        unsigned char *pixels = nullptr;
        int atlasWidth = 0;
        int atlasHeight = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &atlasWidth, &atlasHeight);
        io.KeyMap[ImGuiKey_Enter] = SDL_SCANCODE_RETURN;
        io.KeyMap[ImGuiKey_Escape] = SDL_SCANCODE_ESCAPE;
        io.KeyMap[ImGuiKey_Tab] = SDL_SCANCODE_TAB;
    }
    ~GuiFrameDriver() {
        endFrame();
        ImGui::DestroyContext(context);
    }
    GuiFrameDriver(const GuiFrameDriver &) = delete;
    GuiFrameDriver &operator=(const GuiFrameDriver &) = delete;

    void newFrame() {
        endFrame();
        ImGui::NewFrame();
    }
    // Ends a frame that a script left open, as the library demands before the next one.
    void endFrame() {
        if (context->WithinFrameScope) {
            ImGui::ErrorCheckEndFrameRecover(nullptr);
            ImGui::EndFrame();
        }
    }
    bool isFrameOpen() const { return context->WithinFrameScope; }

    void setKey(ImGuiKey key, bool down) { ImGui::GetIO().KeysDown[ImGui::GetIO().KeyMap[key]] = down; }
    void setMouse(ImVec2 position, bool down) {
        ImGui::GetIO().MousePos = position;
        ImGui::GetIO().MouseDown[0] = down;
    }

    static void installItemRect(duk_context *ctx) {
        static const ScriptFunctionRow row = {"itemRect", pushItemRect, 0};
        duk_push_global_object(ctx);
        putFunctionRows(ctx, -1, &row, 1);
        duk_pop(ctx);
    }

    ImGuiContext *context = nullptr;

private:
    // {x, y}: the centre of the last item drawn.
    static duk_ret_t pushItemRect(duk_context *ctx) {
        ImVec2 min = ImGui::GetItemRectMin();
        ImVec2 max = ImGui::GetItemRectMax();
        duk_push_object(ctx);
        duk_push_number(ctx, (min.x + max.x) / 2.0);
        duk_put_prop_string(ctx, -2, "x");
        duk_push_number(ctx, (min.y + max.y) / 2.0);
        duk_put_prop_string(ctx, -2, "y");
        return 1;
    }
};
