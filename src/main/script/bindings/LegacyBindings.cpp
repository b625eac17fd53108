// Legacy fixed-function functions for scripts: the matrix stack, glColor on the
// renderer's drawing colour, the attribute stack on the renderer's saved GL states,
// glBegin ... glEnd on the shared immediate-mode mesh, a few GL switches, and the
// diagnostics drawTest and MATRIX4FV; then the legacy GL constants. 3553 (the value
// of GL_TEXTURE_2D) doubles as GL_POINT_SMOOTH, GL_LINE_STIPPLE and GL_CURRENT_BIT,
// so the switches ignore it and the attribute stack accepts nothing else.
#include "script/bindings/LegacyBindings.h"

#include "Logger.h"
#include "Settings.h"
#include "graphics/GraphicsOpenGl.h"
#include "graphics/Mesh.h"
#include "math/TransformationMatrixGlm.h"
#include "script/bindings/ScriptArguments.h"
#include "script/bindings/ScriptCall.h"
#include "script/bindings/ScriptBindingState.h"
#include "script/bindings/ScriptBindings.h"
#include "script/bindings/ScriptFunctionTable.h"

#include <cmath>
#include <memory>

namespace {

constexpr uint32_t SHARED_LEGACY_VALUE = 3553;

TransformationMatrix &matrixStack() {
    return TransformationMatrixGlm::getInstance();
}

// GL entry points cannot be resolved without a context (libepoxy aborts the process),
// so functions that reach GL do nothing until the renderer runs.
bool hasGlContext(const char *function) {
    if (GraphicsOpenGl::getInstance().isRunning()) {
        return true;
    }
    logger(__FILE__, function, __LINE__, LOG_LEVEL_WARNING, "No OpenGL context, call ignored");
    return false;
}

void setDrawingColor(const Color &color) {
    GraphicsOpenGl::getInstance().setColor(color);
}

// A colour given in 0..255 components.
Color byteColor(double r, double g, double b, double a) {
    return Color(r / 255.0, g / 255.0, b / 255.0, a / 255.0);
}

Mesh &immediateModeMesh() {
    std::shared_ptr<Mesh> &mesh = ScriptBindingState::getInstance().immediateModeMesh;
    if (!mesh) {
        mesh = std::make_shared<Mesh>();
    }
    return *mesh;
}

// Each axis component turns the matrix about that axis by the negated component times
// the angle; a component whose negation is zero is skipped (NaN is not skipped).
duk_ret_t duk_glRotatef(duk_context *ctx) {
    const double angle = readNumber(ctx, 0);
    const double x = -readNumber(ctx, 1);
    const double y = -readNumber(ctx, 2);
    const double z = -readNumber(ctx, 3);
    if (x != 0.0) {
        matrixStack().rotateX(x * angle);
    }
    if (y != 0.0) {
        matrixStack().rotateY(y * angle);
    }
    if (z != 0.0) {
        matrixStack().rotateZ(z * angle);
    }
    return 0;
}

duk_ret_t duk_glPushAttrib(duk_context *ctx) {
    const uint32_t mask = readUnsigned(ctx, 0);
    if (mask != SHARED_LEGACY_VALUE) {
        LOG_WARNING("Invalid attrib push %u", mask);
        return 0;
    }
    if (hasGlContext(__func__)) {
        GraphicsOpenGl::getInstance().pushState();
    }
    return 0;
}

duk_ret_t duk_glPopAttrib(duk_context *) {
    if (hasGlContext(__func__)) {
        GraphicsOpenGl::getInstance().popState();
    }
    return 0;
}

void beginImmediateMode(uint32_t primitive) {
    immediateModeMesh().begin(getMeshFaceDrawTypeOfPrimitive(primitive));
}

void addImmediateVertex(double x, double y, double z) {
    Mesh &mesh = immediateModeMesh();
    mesh.addVertex(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
    const Color color = GraphicsOpenGl::getInstance().getColor();
    mesh.addColor(static_cast<float>(color.r), static_cast<float>(color.g), static_cast<float>(color.b),
                  static_cast<float>(color.a));
}

duk_ret_t duk_glEnd(duk_context *) {
    GraphicsOpenGl::getInstance().setColor(Color(1.0, 1.0, 1.0, 1.0));
    if (hasGlContext(__func__)) {
        immediateModeMesh().end();
    } else {
        immediateModeMesh().clear();
    }
    return 0;
}

duk_ret_t duk_glEnable(duk_context *ctx) {
    const uint32_t capability = readUnsigned(ctx, 0);
    if (capability != SHARED_LEGACY_VALUE && hasGlContext(__func__)) {
        glEnable(capability);
    }
    return 0;
}

duk_ret_t duk_glDisable(duk_context *ctx) {
    const uint32_t capability = readUnsigned(ctx, 0);
    if (capability != SHARED_LEGACY_VALUE && hasGlContext(__func__)) {
        glDisable(capability);
    }
    return 0;
}

duk_ret_t duk_glHint(duk_context *ctx) {
    const uint32_t target = readUnsigned(ctx, 0);
    if (target != SHARED_LEGACY_VALUE && hasGlContext(__func__)) {
        glHint(target, readUnsigned(ctx, 1));
    }
    return 0;
}

duk_ret_t duk_glBindTexture(duk_context *ctx) {
    if (hasGlContext(__func__)) {
        glBindTexture(readUnsigned(ctx, 0), readUnsigned(ctx, 1));
    }
    return 0;
}

duk_ret_t duk_glPointSize(duk_context *ctx) {
    if (hasGlContext(__func__)) {
        glPointSize(static_cast<GLfloat>(readNumber(ctx, 0)));
    }
    return 0;
}

duk_ret_t duk_glLineWidth(duk_context *ctx) {
    if (hasGlContext(__func__)) {
        glLineWidth(static_cast<GLfloat>(readNumber(ctx, 0)));
    }
    return 0;
}

// Ten points on a circle of radius 92 around the canvas centre, alternately red and
// green with rising alpha, drawn as a line loop: shows that meshes, matrices and the
// current program reach the screen.
duk_ret_t duk_drawTest(duk_context *) {
    if (!hasGlContext(__func__)) {
        return 0;
    }
    const GraphicsSettings &graphics = DemoSettings::getInstance().graphics;
    TransformationMatrix &matrix = matrixStack();
    matrix.perspective2dDefault();
    matrix.translate(graphics.canvasWidth / 2.0, graphics.canvasHeight / 2.0, 0.0);
    Mesh mesh;
    mesh.clear();
    mesh.setFaceDrawType(MESH_LINE_LOOP);
    glFinish();
    for (int i = 0; i < 10; i++) {
        const float t = static_cast<float>(i + 1) / 10.0f;
        const float alpha = 0.5f + 0.5f * t;
        const float angle = 2.0f * t * 3.14159f;
        mesh.addVertex(std::cos(angle) * 92.0f, std::sin(angle) * 92.0f, 0.0f);
        if (i % 2 == 0) {
            mesh.addColor(1.0f, 0.0f, 0.0f, alpha);
        } else {
            mesh.addColor(0.0f, 1.0f, 0.0f, alpha);
        }
    }
    mesh.generate();
    mesh.print();
    mesh.drawAll();
    glFinish();
    matrix.perspective3d();
    return 0;
}

// The orthographic projection of a 1920 x 1080 canvas onto clip space, column by column.
const GLfloat CANVAS_PROJECTION[16] = {
    2.0f / 1920.0f, 0.0f, 0.0f, 0.0f, 0.0f, 2.0f / 1080.0f, 0.0f, 0.0f,
    0.0f,           0.0f, 1.0f, 0.0f, -1.0f, -1.0f,         0.0f, 1.0f,
};

// MATRIX4FV(location, transpose, data): uploads the fixed canvas projection; the data
// argument is not used.
duk_ret_t duk_MATRIX4FV(duk_context *ctx) {
    GLint location = 0;
    if (duk_is_object(ctx, 0)) {
        duk_get_prop_literal(ctx, 0, "_id");
        location = static_cast<GLint>(duk_to_int(ctx, -1));
        duk_pop(ctx);
    }
    const bool transpose = readBoolean(ctx, 1);
    LOG_INFO("MATRIXUNIFORM:%d,%d,%zu,%p", location, transpose ? 1 : 0, sizeof(CANVAS_PROJECTION) / sizeof(GLfloat),
             static_cast<const void *>(CANVAS_PROJECTION));
    if (hasGlContext(__func__)) {
        glUniformMatrix4fv(location, 1, transpose ? GL_TRUE : GL_FALSE, CANVAS_PROJECTION);
    }
    return 0;
}

const ScriptFunctionRow MATRIX_UPLOAD_ROWS[] = {
    {"MATRIX4FV", duk_MATRIX4FV, 3},
};

const ScriptFunctionRow DRAW_TEST_ROWS[] = {
    {"drawTest", duk_drawTest, 1},
};

const ScriptFunctionRow FIXED_FUNCTION_ROWS[] = {
    SCRIPT_FUNCTION(perspective2dBegin,
                    [](double width, double height) { matrixStack().perspective2d(width, height); }),
    SCRIPT_FUNCTION(perspective2dEnd, [] { matrixStack().perspective3d(); }),
    SCRIPT_FUNCTION(glTexCoord2f, [](float u, float v) { immediateModeMesh().addTexCoord(u, v); }),
    SCRIPT_FUNCTION(glNormal3f, [](float x, float y, float z) { immediateModeMesh().addNormal(x, y, z); }),
    {"glPointSize", duk_glPointSize, 1},
    {"glLineWidth", duk_glLineWidth, 1},
    {"glEnable", duk_glEnable, 1},
    {"glDisable", duk_glDisable, 1},
    {"glBindTexture", duk_glBindTexture, 2},
    {"glHint", duk_glHint, 2},
    SCRIPT_FUNCTION(glPushMatrix, [] { matrixStack().push(); }),
    SCRIPT_FUNCTION(glPopMatrix, [] { matrixStack().pop(); }),
    {"glPushAttrib", duk_glPushAttrib, 1},
    {"glPopAttrib", duk_glPopAttrib, 0},
    SCRIPT_FUNCTION(glTranslatef, [](double x, double y, double z) { matrixStack().translate(x, y, z); }),
    {"glRotatef", duk_glRotatef, 4},
    SCRIPT_FUNCTION(glColor4f, [](double r, double g, double b, double a) { setDrawingColor(Color(r, g, b, a)); }),
    SCRIPT_FUNCTION(glColor3f, [](double r, double g, double b) { setDrawingColor(Color(r, g, b, 1.0)); }),
    SCRIPT_FUNCTION(glColor4ub, [](double r, double g, double b, double a) { setDrawingColor(byteColor(r, g, b, a)); }),
    // Takes four arguments like glColor4ub and ignores the fourth.
    SCRIPT_FUNCTION(glColor3ub,
                    [](double r, double g, double b, double) { setDrawingColor(byteColor(r, g, b, 255.0)); }),
    SCRIPT_FUNCTION(glBegin, beginImmediateMode),
    {"glEnd", duk_glEnd, 0},
    SCRIPT_FUNCTION(glVertex2f, [](double x, double y) { addImmediateVertex(x, y, 0.0); }),
    SCRIPT_FUNCTION(glVertex3f, addImmediateVertex),
};

const ScriptConstantRow LEGACY_CONSTANTS[] = {
    {"GL_TEXTURE_2D", SHARED_LEGACY_VALUE},
    {"GL_POINT_SMOOTH", SHARED_LEGACY_VALUE},
    {"GL_LINE_STIPPLE", SHARED_LEGACY_VALUE},
    {"GL_CURRENT_BIT", SHARED_LEGACY_VALUE},
    {"GL_BLEND", 0x0BE2},
    {"GL_LINE_SMOOTH", 0x0B20},
    {"GL_POINTS", 0},
    {"GL_LINE_STRIP", 3},
    {"GL_LINE_LOOP", 2},
    {"GL_LINES", 1},
    {"GL_TRIANGLE_STRIP", 5},
    {"GL_TRIANGLES", 4},
    {"GL_LINE_SMOOTH_HINT", 0x0C52},
    {"GL_POLYGON_SMOOTH_HINT", 0x0C53},
    {"GL_TEXTURE_COMPRESSION_HINT", 0x84EF},
    {"GL_FRAGMENT_SHADER_DERIVATIVE_HINT", 0x8B8B},
    {"GL_FASTEST", 0x1101},
    {"GL_NICEST", 0x1102},
    {"GL_DONT_CARE", 0x1100},
    {"POINTS", 0},
    {"LINE_STRIP", 3},
    {"LINE_LOOP", 2},
    {"LINES", 1},
    {"TRIANGLE_STRIP", 5},
    {"TRIANGLES", 4},
};

}  // namespace

int32_t getMeshFaceDrawTypeOfPrimitive(uint32_t primitive) {
    switch (primitive) {
    case 0:
        return MESH_POINTS;
    case 1:
        return MESH_LINES;
    case 2:
        return MESH_LINE_LOOP;
    case 3:
        return MESH_LINE_STRIP;
    case 5:
        return MESH_TRIANGLE_STRIP;
    default:
        return MESH_TRIANGLES;
    }
}

const ScriptFunctionList LEGACY_MATRIX_UPLOAD_FUNCTIONS = makeScriptFunctionList(MATRIX_UPLOAD_ROWS);
const ScriptFunctionList LEGACY_DRAW_TEST_FUNCTIONS = makeScriptFunctionList(DRAW_TEST_ROWS);
const ScriptFunctionList LEGACY_FIXED_FUNCTIONS = makeScriptFunctionList(FIXED_FUNCTION_ROWS);

void addLegacyBindings(ScriptBindingSet &set) {
    set.addConstants(LEGACY_CONSTANTS);
}
