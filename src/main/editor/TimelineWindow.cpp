// Timeline window. The waveform is computed once per run, from the first song that
// plays while the timeline is shown; the drawing follows the record's size.
#include "editor/TimelineWindow.h"

#include "EnginePlayer.h"
#include "Settings.h"
#include "audio/Audio.h"
#include "audio/AudioFile.h"
#include "editor/EditorStyle.h"
#include "ui/Window.h"

#include <imgui_internal.h>

#include <array>

namespace {

// The plot's sample count: the song is reduced to 1000 values, stretched across the timeline's
// width.
constexpr int WAVEFORM_SIZE = 1000;
// Grid spacing in pixels, counted from the plot's top-left corner: a vertical line every 100, a
// horizontal line every 40.
constexpr int GRID_X = 100;
constexpr int GRID_Y = 40;
// Pixels scrolled per second while a scroll button is held; scaled by the frame time, so at 60
// frames a second each frame moves about 17 pixels.
constexpr float SCROLL_SPEED = 1000.0f;

// State kept for the whole run and shared by every timeline window: the plot values and their
// scale, which stays -1 to 1 until a song is measured, and the first frame's cursor.
struct Waveform {
    std::array<float, WAVEFORM_SIZE> values{};
    float minimum = -1.0f;
    float maximum = 1.0f;
    bool computed = false;
    bool cursorKnown = false;
    ImVec2 cursor;
};

Waveform &waveform() {
    static Waveform instance;
    return instance;
}

}  // namespace

// Half the editor window's width and height, or zero with no editor window; Draw applies it only
// on the window's first use.
TimelineWindow::TimelineWindow() {
    Window *editor = EnginePlayer::getInstance().getWindow(WINDOW_TYPE_EDITOR);
    size = editor ? ImVec2(editor->getWidth() / 2.0f, editor->getHeight() / 2.0f) : ImVec2(0.0f, 0.0f);
}

// A length that is zero, negative or NaN gives 0, so the marker rests at the left edge rather than
// dividing by zero. Example: 30 s of a 120 s demo on a 1000-pixel timeline gives 250.
float TimelineWindow::markerOffset(double seconds, double length, int width) {
    if (!(length > 0.0)) {
        return 0.0f;
    }
    return static_cast<float>(seconds / length * width);
}

void TimelineWindow::Draw(const char *title, bool *open) {
    ImGui::SetNextWindowPos(position, ImGuiCond_FirstUseEver, ImVec2(0.0f, 0.0f));
    ImGui::SetNextWindowSize(size, ImGuiCond_FirstUseEver);
    if (ImGui::Begin(title, open)) {
        EditorStyle style;
        ImGui::BeginChild("scrolling", ImVec2(0.0f, 0.0f), false, ImGuiWindowFlags_HorizontalScrollbar);
        const int width = static_cast<int>(size.x);
        const int height = static_cast<int>(size.y);
        EnginePlayer &player = EnginePlayer::getInstance();
        const float marker =
            markerOffset(player.getTimer().getTimeInSeconds(), DemoSettings::getInstance().length, width);

        Waveform &wave = waveform();
        // Taken once, on the first drawn frame, and reused so the plot and the grid start at the
        // same spot.
        if (!wave.cursorKnown) {
            wave.cursor = ImGui::GetCursorPos();
            wave.cursorKnown = true;
        }
        Audio *audio = player.getAudio();
        AudioFile *song = audio ? audio->getAudioFile() : nullptr;
        // Only the first song seen is measured; while there is no audio the check repeats each
        // frame.
        if (!wave.computed && song) {
            song->calculateHistogram(wave.values.data(), WAVEFORM_SIZE, wave.minimum, wave.maximum);
            wave.computed = true;
        }

        ImGui::BeginChild("scrolling", ImVec2(0.0f, static_cast<float>(height)), true,
                          ImGuiWindowFlags_HorizontalScrollbar);
        ImGui::SetCursorPos(wave.cursor);
        ImGui::PlotLines("", wave.values.data(), WAVEFORM_SIZE, 0, nullptr, wave.minimum, wave.maximum,
                         ImVec2(static_cast<float>(width), static_cast<float>(height)));
        // Set back after the plot so the screen position read next is the plot's top-left corner,
        // where the grid and the marker start.
        ImGui::SetCursorPos(wave.cursor);
        const ImVec2 origin = ImGui::GetCursorScreenPos();
        ImDrawList *drawList = ImGui::GetWindowDrawList();
        const ImU32 gridColour = ImGui::GetColorU32(ImVec4(0.9f, 0.7f, 0.7f, 1.0f));
        // Lines stand at multiples of the spacing: for a 640-pixel timeline, 640 / 100 = 6 lines,
        // at 0 to 500.
        for (int i = 0; i < width / GRID_X; i++) {
            float x = origin.x + static_cast<float>(i * GRID_X);
            drawList->AddLine(ImVec2(x, origin.y), ImVec2(x, origin.y + height), gridColour, 1.0f);
        }
        for (int j = 0; j < height / GRID_Y; j++) {
            float y = origin.y + static_cast<float>(j * GRID_Y);
            drawList->AddLine(ImVec2(origin.x, y), ImVec2(origin.x + width, y), gridColour, 1.0f);
        }
        drawList->AddLine(ImVec2(origin.x + marker, origin.y), ImVec2(origin.x + marker, origin.y + height),
                          ImGui::GetColorU32(ImVec4(0.2f, 0.7f, 0.7f, 1.0f)), 1.0f);
        // Kept before EndChild so the buttons, drawn in the outer child, can scroll the plot's
        // child.
        ImGuiWindow *inner = ImGui::GetCurrentWindow();
        ImGui::EndChild();

        float step = 0.0f;
        ImGui::Button("<<");
        if (ImGui::IsItemActive()) {
            step = -SCROLL_SPEED * ImGui::GetIO().DeltaTime;
        }
        ImGui::SameLine();
        ImGui::Text("Scroll from code");
        ImGui::SameLine();
        ImGui::Button(">>");
        if (ImGui::IsItemActive()) {
            step = SCROLL_SPEED * ImGui::GetIO().DeltaTime;
        }
        if (step != 0.0f) {
            ImGui::SetScrollX(inner, inner->Scroll.x + step);
        }
        ImGui::EndChild();
    }
    ImGui::End();
}
