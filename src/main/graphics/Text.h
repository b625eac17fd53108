// What to draw as text (string, font, size, colour, position, rotation, scale, 2D or
// 3D) and drawing it centred on its position, in the demo canvas or in the scene.
#pragma once

#include "graphics/Color.h"
#include "graphics/Vector3.h"

#include <cstdint>
#include <string>

class Font;

class Text {
public:
    explicit Text(const std::string &text);

    // The font is not owned (its manager keeps it).
    void setFont(Font *newFont) { font = newFont; }
    Font *getFont() const { return font; }
    void setFontSize(double size) { fontSize = size; }
    double getFontSize() const { return fontSize; }
    // Components 0 to 1.
    void setColor(double r, double g, double b, double a) { color = Color(r, g, b, a); }
    const Color &getColor() const { return color; }
    void setPosition(double x, double y, double z) { position = Vector3(x, y, z); }
    const Vector3 &getPosition() const { return position; }
    // Degrees about X, Y and Z.
    void setRotation(double x, double y, double z) { rotation = Vector3(x, y, z); }
    const Vector3 &getRotation() const { return rotation; }
    void setScale(double x, double y, double z) { scale = Vector3(x, y, z); }
    const Vector3 &getScale() const { return scale; }
    void setPerspective2d(bool enable) { perspective2d = enable ? 1 : 0; }
    bool isPerspective2d() const { return perspective2d != 0; }
    void setText(const std::string &newText) { text = newText; }
    const std::string &getText() const { return text; }

    // Sets the renderer's colour and the matrices (left set: callers that need theirs
    // back push and pop around the draw), then draws through the font. The em size of
    // the drawn text is half the font size in canvas (2D) or scene (3D) units.
    void draw();

private:
    Font *font = nullptr;
    Color color;
    double fontSize = 90.0;
    Vector3 position;
    Vector3 scale{1.0, 1.0, 1.0};
    Vector3 rotation;
    int32_t perspective2d = 1;
    std::string text;
};
