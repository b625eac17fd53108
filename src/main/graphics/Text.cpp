// Drawing a text: the font renders five times larger than its size and the model
// matrix shrinks by ten, so glyphs are rasterised sharper than they are shown.
#include "graphics/Text.h"

#include "Logger.h"
#include "graphics/Font.h"
#include "graphics/GraphicsOpenGl.h"
#include "graphics/ShaderProgram.h"
#include "math/TransformationMatrixGlm.h"

namespace {

constexpr double RASTER_SCALE = 5.0;
constexpr double MODEL_SCALE = 0.1;

}  // namespace

Text::Text(const std::string &text) : text(text) {}

void Text::draw() {
    if (!font) {
        LOG_WARNING("Could not initialize font!");
        return;
    }
    GraphicsOpenGl::getInstance().setColor(color);
    TransformationMatrixGlm &matrix = TransformationMatrixGlm::getInstance();
    if (perspective2d) {
        matrix.perspective2dDefault();
    } else {
        matrix.perspective3d();
    }
    matrix.translate(position.x, position.y, position.z);
    matrix.rotateX(rotation.x);
    matrix.rotateY(rotation.y);
    matrix.rotateZ(rotation.z);
    matrix.scale(MODEL_SCALE * scale.x, MODEL_SCALE * scale.y, 1.0);
    ShaderProgram::useCurrentBind();
    font->drawText(0.0, 0.0, 0.0, RASTER_SCALE * fontSize, text);
}
