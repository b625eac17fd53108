// Textured quads. The quad owns its material (which only holds the texture); the
// texture belongs to the image, framebuffer or video it shows.
#include "graphics/TexturedQuad.h"

#include "Logger.h"
#include "Settings.h"
#include "graphics/Fbo.h"
#include "graphics/GraphicsOpenGl.h"
#include "graphics/Image.h"
#include "graphics/Material.h"
#include "graphics/Texture.h"
#include "math/TransformationMatrixGlm.h"
#include "profiler/Profiler.h"

// Makes a quad of the given size with no texture and no source. The constructor has already
// created the material, holding a null texture on unit 0, and centred the quad on the graphics
// canvas.
TexturedQuad *TexturedQuad::newInstance(double width, double height) {
    TexturedQuad *quad = new TexturedQuad(width, height);
    LOG_TRACE("TexturedQuad instantiated! texture:%p, width:%.0f, height:%.0f", static_cast<void *>(quad->getTexture(0)),
              width, height);
    return quad;
}

// The quad's size is in graphics-canvas units, scaled by how many window canvases fit in the
// framebuffer. The framebuffer's colour texture is checked even when another texture is passed, so
// an unusable framebuffer never gets a quad.
TexturedQuad *TexturedQuad::newInstance(Fbo *fbo, Texture *texture) {
    Texture *colorTexture = fbo ? fbo->getColorTexture() : nullptr;
    if (!colorTexture) {
        LOG_WARNING("Invalid FBO state. fbo:%p, fboColorTexture:%p", static_cast<void *>(fbo),
                    static_cast<void *>(colorTexture));
        return nullptr;
    }
    const GraphicsSettings &graphics = DemoSettings::getInstance().graphics;
    const WindowSettings &window = WindowSettings::getInstance();
    // Whole-number quotients: a framebuffer of the window canvas's size gives exactly
    // the graphics canvas size. A canvas of 0 (no window yet) cannot be divided by.
    if (window.canvasWidth == 0 || window.canvasHeight == 0) {
        LOG_ERROR("Window canvas has no size, can't size FBO quad. fbo:'%s', canvas:%ux%u", fbo->getName().c_str(),
                  window.canvasWidth, window.canvasHeight);
        return nullptr;
    }
    // Worked example: a 1920x1080 window canvas, a 1280x720 graphics canvas and a 3840x2160
    // framebuffer give quotients of 2 and 2. The quad is then 2560x1440. A framebuffer of exactly
    // the window size gives 1280x720.
    double width = graphics.canvasWidth * static_cast<double>(fbo->getWidth() / window.canvasWidth);
    double height = graphics.canvasHeight * static_cast<double>(fbo->getHeight() / window.canvasHeight);

    TexturedQuad *quad = new TexturedQuad(width, height);
    quad->setSource(fbo);
    quad->setTexture(texture ? texture : colorTexture, 0);
    // The alignment area is the quad's own size, so in 2D, centring puts it at (width/2,
    // height/2). The quad then spans 0 to width and 0 to height instead of sitting in the middle
    // of the canvas.
    quad->setAlignmentArea(width, height);
    quad->setAlignment(TEXTURED_QUAD_ALIGN_CENTER);
    LOG_TRACE("TexturedQuad instantiated! texture:%p, width:%.0f, height:%.0f, fbo:%s",
              static_cast<void *>(quad->getTexture(0)), width, height, fbo->getName().c_str());
    return quad;
}

TexturedQuad *TexturedQuad::newInstance(Image *image) {
    Texture *imageTexture = image ? image->getTexture() : nullptr;
    if (!imageTexture) {
        LOG_WARNING("Invalid Image state. image:%p, imageTexture:%p", static_cast<void *>(image),
                    static_cast<void *>(imageTexture));
        return nullptr;
    }
    // The quad takes the image's own pixel size. The constructor's alignment area, the graphics
    // canvas, stays, so in 2D the image is centred on the canvas.
    TexturedQuad *quad = new TexturedQuad(image->getWidth(), image->getHeight());
    quad->setSource(image);
    quad->setTexture(imageTexture, 0);
    LOG_TRACE("TexturedQuad instantiated! texture:%p, width:%.0f, height:%.0f, image:%s",
              static_cast<void *>(imageTexture), quad->width, quad->height, image->getFilePath().c_str());
    return quad;
}

// The order matters. setTexture creates the material, and the alignment area must be set before
// setAlignment, which reads it. perspective2d starts true, so setAlignment here does place the
// quad.
TexturedQuad::TexturedQuad(double width, double height) {
    setTexture(nullptr, 0);
    setDimensions(width, height);
    setPosition(0.0, 0.0, 0.0);
    setRotation(0.0, 0.0, 0.0);
    setScale(1.0, 1.0, 1.0);
    const GraphicsSettings &graphics = DemoSettings::getInstance().graphics;
    setAlignmentArea(graphics.canvasWidth, graphics.canvasHeight);
    setAlignment(TEXTURED_QUAD_ALIGN_CENTER);
}

TexturedQuad::~TexturedQuad() { free(); }

// The material is the quad's own and is deleted here; the texture it points to is not, since it
// belongs to the image, framebuffer or video. Clearing the mesh's material afterwards keeps it
// from holding the deleted one. Calling free twice is harmless because the material is then null.
bool TexturedQuad::free() {
    if (material) {
        delete material;
        setMaterial(nullptr, false);
    }
    Mesh::free();
    return true;
}

// The material is made on first use, so any unit can be set on a quad that has none, for example
// after free.
void TexturedQuad::setTexture(Texture *texture, uint32_t unit) {
    if (!material) {
        setMaterial(new Material(), false);
    }
    material->setTexture(texture, unit);
}

// Null after free or for a unit the material has no texture on.
Texture *TexturedQuad::getTexture(uint32_t unit) const { return material ? material->getTexture(unit) : nullptr; }

void TexturedQuad::setDimensions(double newWidth, double newHeight) {
    width = newWidth;
    height = newHeight;
}

void TexturedQuad::setAlignmentArea(double areaWidth, double areaHeight) {
    alignmentAreaWidth = areaWidth;
    alignmentAreaHeight = areaHeight;
}

// Only a real change rebuilds the vertices, because init sizes them differently in 2D and 3D. A
// failed init is logged, and the quad keeps the mode flag it was switched to.
void TexturedQuad::setPerspective2d(bool enable) {
    if (enable == perspective2d) {
        return;
    }
    perspective2d = enable;
    LOG_TRACE("Perspective changed, reinitializing vertex data. texture:%p", static_cast<void *>(getTexture(0)));
    if (!init()) {
        LOG_ERROR("Perspective changing failed! texture:%p", static_cast<void *>(getTexture(0)));
    }
}

// Scripts pass the alignment, so a value without a placement of its own is their
// error to see in the log, not a reason to end the demo.
void TexturedQuad::setAlignment(int32_t alignment) {
    if (!perspective2d) {
        return;
    }
    if (alignment != TEXTURED_QUAD_ALIGN_CENTER) {
        LOG_ERROR("Alignment not implemented");
    }
    // For a 1280x720 area the quad's centre goes to (640, 360, 0), whatever alignment was asked
    // for.
    setPosition(alignmentAreaWidth / 2.0, alignmentAreaHeight / 2.0, 0.0);
}

bool TexturedQuad::init() {
    PROFILER_BLOCK("TexturedQuad::init");
    // In 2D the rectangle is in canvas units, centred on the origin, and moved into place by its
    // position.
    float w = static_cast<float>(width);
    float h = static_cast<float>(height);
    if (!perspective2d) {
        // One unit high with the picture's aspect ratio.
        w = static_cast<float>(width) / static_cast<float>(height);
        h = 1.0f;
    }
    setFaceDrawType(MESH_TRIANGLE_STRIP);
    // Any earlier vertices are dropped, so calling init again after a size or mode change does not
    // add a second rectangle.
    clear();
    // The triangle strip runs top-left, bottom-left, top-right, bottom-right, giving two triangles
    // that share the diagonal.
    addVertex(-w / 2, h / 2, 0);
    addVertex(-w / 2, -h / 2, 0);
    addVertex(w / 2, h / 2, 0);
    addVertex(w / 2, -h / 2, 0);
    // The texture's first row (the bottom of images and framebuffers) at the bottom.
    addTexCoord(0, 1);
    addTexCoord(0, 0);
    addTexCoord(1, 1);
    addTexCoord(1, 0);
    // One normal per vertex, all facing +z, toward a viewer looking down -z.
    for (int i = 0; i < 4; i++) {
        addNormal(0, 0, 1);
    }
    return generate();
}

// The matrix is pushed and popped around the draw, so the 2D or 3D projection chosen here does not
// leak into later draws. The quad's colour is set on the graphics state before drawAll.
void TexturedQuad::draw() {
    PROFILER_BLOCK("TexturedQuad::draw");
    TransformationMatrixGlm &matrix = TransformationMatrixGlm::getInstance();
    matrix.push();
    if (perspective2d) {
        matrix.perspective2d(alignmentAreaWidth, alignmentAreaHeight);
    } else {
        matrix.perspective3d();
    }
    GraphicsOpenGl::getInstance().setColor(color);
    drawAll();
    matrix.pop();
}
