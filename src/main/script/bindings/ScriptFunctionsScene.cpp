// 3D scenes for scripts: the perspective, models loaded, placed with the matrix stack
// and drawn at demo time, the player's active camera and the lights of the light
// manager.
#include "EnginePlayer.h"
#include "Logger.h"
#include "graphics/Camera.h"
#include "graphics/LightManager.h"
#include "graphics/Mesh.h"
#include "graphics/model/ModelAssimp.h"
#include "io/MemoryManager.h"
#include "math/TransformationMatrixGlm.h"
#include "script/bindings/ScriptFunctionTable.h"
#include "script/bindings/ScriptObjectArguments.h"

#include <algorithm>

namespace {

// Every transform binding below (setPerspective3d, setObjectScale, setObjectPosition,
// setObjectRotation) changes this one shared matrix stack and not a model, so it affects whatever
// is drawn after it until the script changes the stack again.
TransformationMatrix &matrixStack() {
    return TransformationMatrixGlm::getInstance();
}

// Pushes a pointer object for the model named by argument 0, or a null pointer object when the
// name is not text, the manager has no such model or loading fails; the script always gets one
// value back.
duk_ret_t duk_loadObject(duk_context *ctx) {
    const char *name = readText(ctx, 0);
    Model *model = name ? MemoryManager<Model>::getInstance().getResource(name, false) : nullptr;
    if (!model) {
        LOG_ERROR("Model file not found. file:'%s'", name ? name : "");
        pushPointerObject(ctx, nullptr);
        return 1;
    }
    // A model whose file changed since its last load is loaded again here, so calling loadObject
    // once more picks up an edited file.
    if (!model->isLoaded() || model->modified()) {
        model->load();
    }
    // load() can fail, so the state is checked again before the model is handed out.
    if (!model->isLoaded()) {
        pushPointerObject(ctx, nullptr);
        return 1;
    }
    pushPointerObject(ctx, model);
    // The name goes on the returned object exactly as the script passed it.
    duk_push_string(ctx, name);
    duk_put_prop_string(ctx, -2, "filename");
    return 1;
}

// The model is drawn at the player timer's current time in seconds, so any animation follows the
// demo clock and not wall time.
duk_ret_t duk_drawObject(duk_context *ctx) {
    // Further arguments are accepted and have no effect.
    Model *model = readEngineObject<Model>(ctx, 0, ScriptObjectKind::Model, __func__);
    if (model) {
        model->draw(EnginePlayer::getInstance().getTimer().getTimeInSeconds());
    }
    return 0;
}

// Registered with four arguments so scripts can call it; it only logs.
duk_ret_t duk_setObjectPivot(duk_context *) {
    LOG_WARNING("NOT IMPLEMENTED");
    return 0;
}

// Registered with five arguments; like setObjectPivot it changes nothing.
duk_ret_t duk_setObjectColor(duk_context *) {
    LOG_WARNING("NOT IMPLEMENTED");
    return 0;
}

// The model's mesh named by argument 1, or none with a WARNING in the binding's name.
Mesh *readNodeMesh(duk_context *ctx, const char *function) {
    Model *model = readEngineObject<Model>(ctx, 0, ScriptObjectKind::Model, function);
    if (!model) {
        return nullptr;
    }
    const char *node = readText(ctx, 1);
    Mesh *mesh = node ? model->findMesh(node) : nullptr;
    if (!mesh) {
        // The caller's function name is passed on so the warning names the binding the script
        // called, not this helper.
        logger(__FILE__, function, __LINE__, LOG_LEVEL_WARNING, "Node name not recognized! node:'%s', model:'%s'",
               node ? node : "", model->getFilePath().c_str());
    }
    return mesh;
}

duk_ret_t duk_setObjectNodeScale(duk_context *ctx) {
    if (Mesh *mesh = readNodeMesh(ctx, __func__)) {
        // Arguments 2 to 4 are x, y and z; an unknown node leaves the model unchanged after the
        // warning.
        mesh->setScale(readNumber(ctx, 2), readNumber(ctx, 3), readNumber(ctx, 4));
    }
    return 0;
}

duk_ret_t duk_setObjectNodePosition(duk_context *ctx) {
    if (Mesh *mesh = readNodeMesh(ctx, __func__)) {
        mesh->setPosition(readNumber(ctx, 2), readNumber(ctx, 3), readNumber(ctx, 4));
    }
    return 0;
}

// Degrees times axis factor, in single precision as the rotation functions take them.
float degreesOnAxis(duk_context *ctx, duk_idx_t degrees, duk_idx_t factor) {
    // The factor works as an axis switch or weight: degrees 90 with factor 1 gives 90.0f, with
    // factor 0 gives 0.0f, with factor 0.5 gives 45.0f.
    return static_cast<float>(readNumber(ctx, degrees)) * static_cast<float>(readNumber(ctx, factor));
}

duk_ret_t duk_setObjectNodeRotation(duk_context *ctx) {
    if (Mesh *mesh = readNodeMesh(ctx, __func__)) {
        // Arguments 2 to 4 are degrees and 5 to 7 their factors, hence eight arguments in the row;
        // for example (m, "n", 90, 45, 30, 1, 0, 1) sets the rotation to (90, 0, 30).
        mesh->setRotation(degreesOnAxis(ctx, 2, 5), degreesOnAxis(ctx, 3, 6), degreesOnAxis(ctx, 4, 7));
    }
    return 0;
}

duk_ret_t duk_setObjectRotation(duk_context *ctx) {
    // The model argument (0) is not used: the rotation goes onto the matrix stack.
    TransformationMatrix &matrix = matrixStack();
    // The rotations go on in the order X, Y, Z; reordering these calls changes the resulting
    // matrix. Arguments 1 to 3 are degrees and 4 to 6 their factors.
    matrix.rotateX(degreesOnAxis(ctx, 1, 4));
    matrix.rotateY(degreesOnAxis(ctx, 2, 5));
    matrix.rotateZ(degreesOnAxis(ctx, 3, 6));
    return 0;
}

// The active camera, or the default one while a shadow capture looks through the light.
Camera *scriptCamera() {
    return EnginePlayer::getInstance().getScriptCamera();
}

Light &light(uint32_t index) {
    return LightManager::getInstance().getLight(index);
}

// Maps a script's type number to a light type; any value that is neither point nor spot, for
// example 7, becomes directional.
int lightTypeOf(uint32_t type) {
    switch (type) {
    case LIGHT_TYPE_POINT:
        return LIGHT_TYPE_POINT;
    case LIGHT_TYPE_SPOT:
        return LIGHT_TYPE_SPOT;
    default:
        return LIGHT_TYPE_DIRECTIONAL;
    }
}

// The rows are registered in this order; explicit rows give the argument count themselves, with
// DUK_VARARGS for drawObject.
const ScriptFunctionRow MODEL_CAMERA_LIGHT_ROWS[] = {
    SCRIPT_FUNCTION(setPerspective3d,
                    [](int32_t mode) {
                        // Only 1 selects 3D; 0, 2 or any other value falls back to the default 2D
                        // projection.
                        if (mode == 1) {
                            matrixStack().perspective3d();
                        } else {
                            matrixStack().perspective2dDefault();
                        }
                    }),
    {"loadObject", duk_loadObject, 1},
    {"drawObject", duk_drawObject, DUK_VARARGS},
    SCRIPT_FUNCTION(setObjectScale, [](Model *, float x, float y, float z) { matrixStack().scale(x, y, z); }),
    SCRIPT_FUNCTION(setObjectPosition, [](Model *, float x, float y, float z) { matrixStack().translate(x, y, z); }),
    {"setObjectPivot", duk_setObjectPivot, 4},
    {"setObjectRotation", duk_setObjectRotation, 7},
    {"setObjectColor", duk_setObjectColor, 5},
    {"setObjectNodeScale", duk_setObjectNodeScale, 5},
    {"setObjectNodePosition", duk_setObjectNodePosition, 5},
    {"setObjectNodeRotation", duk_setObjectNodeRotation, 8},
    SCRIPT_FUNCTION(getCameraAspectRatio,
                    []() -> double {
                        // With no camera the script reads 0.0 rather than failing.
                        Camera *camera = scriptCamera();
                        return camera ? camera->getAspectRatio() : 0.0;
                    }),
    SCRIPT_FUNCTION(setCameraPerspective,
                    [](double fov, double aspectRatio, double nearClip, double farClip) {
                        if (Camera *camera = scriptCamera()) {
                            // All four values are set on the same camera together; with no camera
                            // none of them is.
                            camera->setFov(fov);
                            camera->setAspectRatio(aspectRatio);
                            camera->setNearClip(nearClip);
                            camera->setFarClip(farClip);
                        }
                    }),
    SCRIPT_FUNCTION(setCameraPosition,
                    [](double x, double y, double z) {
                        if (Camera *camera = scriptCamera()) {
                            camera->setPosition(x, y, z);
                        }
                    }),
    SCRIPT_FUNCTION(setCameraLookAt,
                    [](double x, double y, double z) {
                        if (Camera *camera = scriptCamera()) {
                            camera->setLookAt(x, y, z);
                        }
                    }),
    SCRIPT_FUNCTION(setCameraUpVector,
                    [](double x, double y, double z) {
                        if (Camera *camera = scriptCamera()) {
                            camera->setUpVector(x, y, z);
                        }
                    }),
    SCRIPT_FUNCTION(lightSetAmbientColor,
                    [](uint32_t index, double r, double g, double b, double a) {
                        // Colour parts come in 0 to 255 and are scaled to 0 to 1: (255, 128, 0,
                        // 255) becomes (1.0, about 0.502, 0.0, 1.0).
                        light(index).setAmbient(r / 255.0, g / 255.0, b / 255.0, a / 255.0);
                    }),
    SCRIPT_FUNCTION(lightSetDiffuseColor,
                    [](uint32_t index, double r, double g, double b, double a) {
                        light(index).setDiffuse(r / 255.0, g / 255.0, b / 255.0, a / 255.0);
                    }),
    SCRIPT_FUNCTION(lightSetSpecularColor,
                    [](uint32_t index, double r, double g, double b, double a) {
                        light(index).setSpecular(r / 255.0, g / 255.0, b / 255.0, a / 255.0);
                    }),
    SCRIPT_FUNCTION(lightSetPosition,
                    [](uint32_t index, double x, double y, double z) { light(index).setPosition(x, y, z); }),
    SCRIPT_FUNCTION(lightSetDirection,
                    [](uint32_t index, double x, double y, double z) { light(index).setDirection(x, y, z); }),
    // Index + 1 saturates: the largest index must not wrap round to switching every light off.
    SCRIPT_FUNCTION(lightSetOn,
                    [](uint32_t index) {
                        // On and off work on the active light count rather than on one light:
                        // lightSetOn(2) makes the count 3 (lights 0 to 2), and lightSetOff(2)
                        // makes it 2 (lights 0 and 1), so turning a light on also turns on every
                        // light below it.
                        LightManager::getInstance().setActiveLightCount(index == UINT32_MAX ? index : index + 1);
                    }),
    SCRIPT_FUNCTION(lightSetOff, [](uint32_t index) { LightManager::getInstance().setActiveLightCount(index); }),
    SCRIPT_FUNCTION(lightSetGenerateShadowMap,
                    [](uint32_t index, bool generate) { light(index).setGenerateShadowMap(generate); }),
    SCRIPT_FUNCTION(lightSetType, [](uint32_t index, uint32_t type) { light(index).setType(lightTypeOf(type)); }),
};

}  // namespace

// The scene bindings list is built once from the rows above.
const ScriptFunctionList MODEL_CAMERA_LIGHT_FUNCTIONS = makeScriptFunctionList(MODEL_CAMERA_LIGHT_ROWS);
