// The timeline: the song's waveform under a grid, a marker at the demo time, and
// buttons that scroll it.
#pragma once

#include <imgui.h>

class TimelineWindow {
public:
    TimelineWindow();

    void setWindowPosition(float x, float y) { position = ImVec2(x, y); }
    void setWindowSize(float width, float height) { size = ImVec2(width, height); }
    void Draw(const char *title, bool *open);

    // Pixels from the left edge of a timeline `width` wide at which the marker of
    // `seconds` stands in a demo of `length` seconds.
    static float markerOffset(double seconds, double length, int width);

private:
    ImVec2 position{0.0f, 0.0f};
    ImVec2 size;
};
