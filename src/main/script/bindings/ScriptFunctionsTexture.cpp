// The textured-quad functions: size, alignment, 2D or 3D mode, transform, colour, a
// second quad's texture on another unit, and drawing. Each takes the quad as the "ptr"
// of a texture object and does nothing for none or for a quad it refuses.
#include "script/bindings/ScriptFunctionTable.h"

#include "Settings.h"
#include "graphics/TexturedQuad.h"
#include "script/bindings/ScriptArguments.h"
#include "script/bindings/ScriptTextureObjects.h"

namespace {

duk_ret_t duk_setTextureSizeToScreenSize(duk_context *ctx) {
    TexturedQuad *quad = readScriptQuad(ctx, 0, __func__);
    if (!quad) {
        return 0;
    }
    const GraphicsSettings &graphics = DemoSettings::getInstance().graphics;
    if (quad->getWidth() != graphics.canvasWidth || quad->getHeight() != graphics.canvasHeight) {
        quad->setDimensions(graphics.canvasWidth, graphics.canvasHeight);
        quad->init();
    }
    return 0;
}

// 2 and 3 are passed on (the quad logs them and centres); anything else centres.
duk_ret_t duk_setTextureCenterAlignment(duk_context *ctx) {
    TexturedQuad *quad = readScriptQuad(ctx, 0, __func__);
    const int32_t alignment = readInteger(ctx, 1);
    if (quad) {
        quad->setAlignment(alignment == 2 || alignment == 3 ? alignment : TEXTURED_QUAD_ALIGN_CENTER);
    }
    return 0;
}

// Only the mode 1 is 3D; the boolean true reads as 0.
duk_ret_t duk_setTexturePerspective3d(duk_context *ctx) {
    TexturedQuad *quad = readScriptQuad(ctx, 0, __func__);
    const int32_t mode = readInteger(ctx, 1);
    if (quad) {
        quad->setPerspective2d(mode != 1);
    }
    return 0;
}

// The quad's transform, three numbers each.
template <void (Mesh::*SET)(double, double, double)> duk_ret_t setQuadVector(duk_context *ctx, const char *function) {
    TexturedQuad *quad = readScriptQuad(ctx, 0, function);
    double xyz[3];
    if (quad && readScriptNumbers(ctx, 1, 3, xyz, function)) {
        (quad->*SET)(xyz[0], xyz[1], xyz[2]);
    }
    return 0;
}

duk_ret_t duk_setTextureRotation(duk_context *ctx) {
    return setQuadVector<&Mesh::setRotation>(ctx, __func__);
}

duk_ret_t duk_setTextureScale(duk_context *ctx) {
    return setQuadVector<&Mesh::setScale>(ctx, __func__);
}

duk_ret_t duk_setTexturePosition(duk_context *ctx) {
    return setQuadVector<&Mesh::setPosition>(ctx, __func__);
}

duk_ret_t duk_setTextureColor(duk_context *ctx) {
    TexturedQuad *quad = readScriptQuad(ctx, 0, __func__);
    double rgba[4];
    if (quad && readScriptNumbers(ctx, 1, 4, rgba, __func__)) {
        quad->setColor(rgba[0] / 255.0, rgba[1] / 255.0, rgba[2] / 255.0, rgba[3] / 255.0);
    }
    return 0;
}

duk_ret_t duk_setTextureUnitTexture(duk_context *ctx) {
    TexturedQuad *quad = readScriptQuad(ctx, 0, __func__);
    double unit = 0.0;
    const bool unitRead = readScriptNumbers(ctx, 1, 1, &unit, __func__);
    TexturedQuad *source = readScriptQuad(ctx, 2, __func__);
    if (quad && unitRead && source) {
        quad->setTexture(source->getTexture(0), readUnsigned(ctx, 1));
    }
    return 0;
}

duk_ret_t duk_drawTexture(duk_context *ctx) {
    if (TexturedQuad *quad = readScriptQuad(ctx, 0, __func__)) {
        quad->draw();
    }
    return 0;
}

const ScriptFunctionRow TEXTURE_ROWS[] = {
    {"setTextureSizeToScreenSize", duk_setTextureSizeToScreenSize, 1},
    {"setTextureCenterAlignment", duk_setTextureCenterAlignment, 2},
    {"setTexturePerspective3d", duk_setTexturePerspective3d, 2},
    {"setTextureRotation", duk_setTextureRotation, 7},
    {"setTextureUnitTexture", duk_setTextureUnitTexture, 3},
    {"setTextureScale", duk_setTextureScale, 4},
    {"setTexturePosition", duk_setTexturePosition, 4},
    {"setTextureColor", duk_setTextureColor, 5},
    {"drawTexture", duk_drawTexture, 1},
};

}  // namespace

const ScriptFunctionList TEXTURE_FUNCTIONS = makeScriptFunctionList(TEXTURE_ROWS);
