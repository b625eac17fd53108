// The shadow passes that open every drawn frame: the demo is drawn once more from each
// switched-on spot light that casts shadows, through the shadow map's camera, into the
// shadow map. The main pass that follows starts from the matrices and GL state it
// would have had without them. Meanwhile the scripts' camera functions set the
// default camera (getScriptCamera): the light's camera stays at the light.
#include "EnginePlayer.h"

#include "Logger.h"
#include "graphics/Graphics.h"
#include "graphics/LightManager.h"
#include "graphics/Shadow.h"
#include "math/TransformationMatrixGlm.h"

bool EnginePlayer::drawShadowPasses() {
    LightManager &lights = LightManager::getInstance();
    // The lighting switch is no guide here: the output quad's 2D set-up turns it off at
    // the end of every frame, so at this point it says nothing about the demo's scene.
    // The lights the demo switched on decide.
    const uint32_t count = lights.getStoredActiveLightCount();
    bool captured = false;
    for (uint32_t index = 0; index < count && index < lights.getLightCount(); index++) {
        Light &light = lights.getLight(index);
        // Without its framebuffer (made for the first pass) the map has nothing to
        // capture into; the failure was logged where it was made.
        if (!light.isGenerateShadowMap() || !shadow->getFbo()) {
            continue;
        }
        if (!captured) {
            captured = true;
            graphics->pushState();
            TransformationMatrixGlm::getInstance().push();
        }
        const bool lighting = lights.isLighting();
        shadow->setCameraFromLight(light);
        setActiveCamera(shadow->getCamera());
        capturingShadow = true;
        shadow->captureStart();
        setLoggerPrintState("SHADOW RENDER");
        if (drawCallback) {
            drawCallback();
        }
        if (graphics->handleErrors()) {
            LOG_WARNING("Graphics error occurred in shadow render pass");
        }
        shadow->captureEnd();
        capturingShadow = false;
        setActiveCamera(defaultCamera.get());
        lights.setLighting(lighting);
    }
    if (captured) {
        TransformationMatrixGlm::getInstance().pop();
        graphics->popState();
        setLoggerPrintState("RUN");
    }
    return captured;
}
