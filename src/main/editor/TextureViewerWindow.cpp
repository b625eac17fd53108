// Texture viewer: fits the texture into the window keeping its aspect, flips it so the
// bottom-up GL image shows upright, and lays the grid in texture pixels.
#include "editor/TextureViewerWindow.h"

#include "EnginePlayer.h"
#include "editor/EditorEscape.h"
#include "editor/EditorStyle.h"
#include "graphics/Fbo.h"
#include "graphics/Image.h"
#include "graphics/TextureOpenGl.h"
#include "ui/Window.h"

namespace {

// Room left for the title bar when the height decides the fit.
constexpr double TITLE_ROOM = 30.0;

// The starting window size is half the editor window each way, or zero when there is no editor
// window.
ImVec2 halfEditorWindow() {
    Window *editor = EnginePlayer::getInstance().getWindow(WINDOW_TYPE_EDITOR);
    if (!editor) {
        return ImVec2(0.0f, 0.0f);
    }
    return ImVec2(editor->getWidth() / 2.0f, editor->getHeight() / 2.0f);
}

// Gives null for a texture that is not an OpenGL one, and textureNameOf then gives name 0.
TextureOpenGl *openGlTexture(Texture *texture) { return dynamic_cast<TextureOpenGl *>(texture); }

uint32_t textureNameOf(const TextureOpenGl *texture) { return texture ? texture->getId() : 0; }

// ImGui draws with its own binding, which builds no stale mip levels: the framebuffer
// pass that left them stale (the demo screen) has them built here.
uint32_t textureNameForDrawing(const Fbo &fbo) {
    TextureOpenGl *texture = openGlTexture(fbo.getColorTexture());
    if (texture) {
        texture->buildStaleMipLevels();
    }
    return textureNameOf(texture);
}

}  // namespace

TextureViewerWindow::TextureViewerWindow() : size(halfEditorWindow()) {}

// Keeps a pointer to the framebuffer. Draw reads its texture and size again each frame, so a
// resized framebuffer is followed.
TextureViewerWindow::TextureViewerWindow(const Fbo &fbo)
    : fbo(&fbo), width(static_cast<int32_t>(fbo.getWidth())), height(static_cast<int32_t>(fbo.getHeight())),
      size(halfEditorWindow()) {}

// An image's texture name and size are taken once here and never refreshed.
TextureViewerWindow::TextureViewerWindow(const Image &image)
    : textureName(textureNameOf(openGlTexture(image.getTexture()))), width(image.getWidth()),
      height(image.getHeight()), size(halfEditorWindow()) {}

// Fills the window's width, keeping the aspect ratio; when that is too tall, it fits the height
// less TITLE_ROOM instead. Example: 1920x1080 in a 500x300 window gives 500x281.25. 1000x1000
// gives 500 high, which is too tall, so it becomes 270x270.
ImVec2 TextureViewerWindow::fitToWindow(int32_t width, int32_t height, float windowWidth, float windowHeight) {
    // An empty or unsized texture draws at size zero rather than dividing by zero.
    if (width <= 0 || height <= 0) {
        return ImVec2(0.0f, 0.0f);
    }
    double drawnWidth = windowWidth;
    double drawnHeight = drawnWidth / (static_cast<double>(width) / height);
    if (drawnHeight > windowHeight) {
        drawnHeight = windowHeight - TITLE_ROOM;
        drawnWidth = drawnHeight / (static_cast<double>(height) / width);
    }
    return ImVec2(static_cast<float>(drawnWidth), static_cast<float>(drawnHeight));
}

void TextureViewerWindow::Draw(const char *title, bool *open) {
    // Position and size apply only the first time, so the user's moving and resizing are kept.
    ImGui::SetNextWindowPos(position, ImGuiCond_FirstUseEver, ImVec2(0.0f, 0.0f));
    ImGui::SetNextWindowSize(size, ImGuiCond_FirstUseEver);
    const bool visible = ImGui::Begin(title, open);
    // closeFocusedWindowOnEscape is called only when closesOnEscape is set.
    if (closesOnEscape) {
        closeFocusedWindowOnEscape(open);
    }
    if (visible) {
        EditorStyle style;
        // The current size is stored each frame and used to fit the image, so the picture follows
        // the user's resizing.
        size = ImGui::GetWindowSize();
        if (fbo) {
            textureName = textureNameForDrawing(*fbo);
            width = static_cast<int32_t>(fbo->getWidth());
            height = static_cast<int32_t>(fbo->getHeight());
        }
        ImVec2 drawn = fitToWindow(width, height, size.x, size.y);
        ImVec2 cursor = ImGui::GetCursorPos();
        // UVs run from (0,1) to (1,0), which flips the image vertically.
        ImGui::Image(reinterpret_cast<ImTextureID>(static_cast<uintptr_t>(textureName)), drawn, ImVec2(0.0f, 1.0f),
                     ImVec2(1.0f, 0.0f), ImVec4(1.0f, 1.0f, 1.0f, 1.0f), ImVec4(0.0f, 0.0f, 0.0f, 0.0f));
        // The cursor goes back to the image's top-left corner, so the lines start where the image
        // starts. Steps and line lengths take texture pixels as screen pixels, whatever the drawn
        // size.
        if (grid && gridWidth > 0 && gridHeight > 0) {
            ImGui::SetCursorPos(cursor);
            ImVec2 origin = ImGui::GetCursorScreenPos();
            ImDrawList *drawList = ImGui::GetWindowDrawList();
            const ImU32 colour = ImGui::GetColorU32(ImVec4(1.0f, 1.0f, 1.0f, 0.8f));
            // Draws width / gridWidth lines from the left edge. Example: width 100 and gridWidth
            // 30 give lines at 0, 30 and 60, and none at the right edge.
            for (int32_t i = 0; i < width / gridWidth; i++) {
                float x = origin.x + static_cast<float>(i * gridWidth);
                drawList->AddLine(ImVec2(x, origin.y), ImVec2(x, origin.y + height), colour, 1.0f);
            }
            for (int32_t i = 0; i < height / gridHeight; i++) {
                float y = origin.y + static_cast<float>(i * gridHeight);
                drawList->AddLine(ImVec2(origin.x, y), ImVec2(origin.x + width, y), colour, 1.0f);
            }
        }
    }
    // End is called whether or not the window is visible, as ImGui requires after Begin.
    ImGui::End();
}
