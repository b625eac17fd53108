// A textured rectangle (a mesh with its texture on unit 0) drawn in the demo's 2D
// canvas coordinates or in the 3D scene: how images, videos and framebuffers reach
// the screen. Factories size it for a given size, a framebuffer or an image.
#pragma once

#include "graphics/Color.h"
#include "graphics/Mesh.h"
#include "script/ScriptObjectRegistry.h"

#include <cstdint>

class Fbo;
class Image;
class ManagedMemoryObject;
class Texture;

// Where setAlignment places a quad within its alignment area.
enum TexturedQuadAlignment : int32_t { TEXTURED_QUAD_ALIGN_CENTER = 1 };

class TexturedQuad : public Mesh {
public:
    static TexturedQuad *newInstance(double width, double height);
    // For a framebuffer: canvas-sized for a canvas-sized framebuffer, showing the
    // given texture or else the framebuffer's colour texture. None when unusable.
    static TexturedQuad *newInstance(Fbo *fbo, Texture *texture);
    // For an image: the image's size, centred on the canvas. None when unusable.
    static TexturedQuad *newInstance(Image *image);

    ~TexturedQuad() override;

    // Rebuilds the rectangle for the current mode and size and uploads it.
    bool init();
    // Deletes the quad's material, then the GL objects.
    bool free();
    void draw();

    void setSource(ManagedMemoryObject *object) { source = object; }
    ManagedMemoryObject *getSource() const { return source; }
    void setTexture(Texture *texture, uint32_t unit);
    Texture *getTexture(uint32_t unit) const;
    // A new size takes effect at the next init.
    void setDimensions(double newWidth, double newHeight);
    double getWidth() const { return width; }
    double getHeight() const { return height; }
    void setAlignmentArea(double areaWidth, double areaHeight);
    void setPerspective2d(bool enable);
    bool isPerspective2d() const { return perspective2d; }
    // 2D only: 1 centres the quad in its alignment area; other values are logged
    // and centre it too.
    void setAlignment(int32_t alignment);
    void setColor(double r, double g, double b, double a) { color = Color(r, g, b, a); }
    const Color &getColor() const { return color; }

private:
    TexturedQuad(double width, double height);

    ManagedMemoryObject *source = nullptr;
    bool perspective2d = true;
    double width = 0.0;
    double height = 0.0;
    Color color;
    double alignmentAreaWidth = 0.0;
    double alignmentAreaHeight = 0.0;
    ScriptObjectRegistration quadRegistration{this, ScriptObjectKind::TexturedQuad};
};
