// The shadow map's capture and lookup set-up.
#include "graphics/Shadow.h"

#include "Logger.h"
#include "Settings.h"
#include "graphics/FboOpenGl.h"
#include "graphics/GraphicsOpenGl.h"
#include "graphics/Light.h"
#include "graphics/ShaderProgramOpenGl.h"
#include "graphics/TextureOpenGl.h"
#include "math/TransformationMatrixGlm.h"

#include <glm/gtc/type_ptr.hpp>

#include <algorithm>

namespace {

Shadow *activeShadow = nullptr;

// Sampling parameters of the depth texture while it serves as a shadow map: linear
// filtering with the comparison gives smoothed edges, and everything outside the
// light's view reads as lit.
void applyShadowSampling(TextureOpenGl *texture, int unit, bool compare) {
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    glBindTexture(GL_TEXTURE_2D, texture->getId());
    if (compare) {
        const GLfloat lit[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
        glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, lit);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    } else {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_NONE);
    }
    glActiveTexture(GL_TEXTURE0);
}

}  // namespace

Shadow::Shadow() {
    const glm::mat4 identity(1.0f);
    std::copy(glm::value_ptr(identity), glm::value_ptr(identity) + 16, shadowMvp);
}

Shadow::~Shadow() {
    if (activeShadow == this) {
        activeShadow = nullptr;
    }
}

void Shadow::setActive(Shadow *shadow) { activeShadow = shadow; }

Shadow *Shadow::getActive() { return activeShadow; }

bool Shadow::init() {
    name = "shadow" + std::to_string(textureUnit);
    camera = std::make_unique<Camera>();
    camera->setName(name);

    // Without its framebuffer there is no shadow map: the start-up cannot go on.
    fbo = MemoryManager<Fbo>::getInstance().getResource(name, true);
    if (!fbo || !fbo->generate()) {
        fbo = nullptr;
        LOG_FATAL("Failed initializing %s", name.c_str());
        return false;
    }
    const std::string &programName = DemoSettings::getInstance().graphics.shaderProgramDefaultShadow;
    shaderProgram = MemoryManager<ShaderProgram>::getInstance().getResource(programName, false);
    if (!shaderProgram || !shaderProgram->isLinked()) {
        LOG_DEBUG("No shadow shader program found! searchedName:'%s'", programName.c_str());
        shaderProgram = nullptr;
    }
    return true;
}

void Shadow::setCameraFromLight(const Light &light) {
    if (!light.isGenerateShadowMap()) {
        LOG_WARNING("Light not defined to generate shadows. %s", light.toString().c_str());
        return;
    }
    if (light.getType() != LIGHT_TYPE_SPOT) {
        LOG_WARNING("Light type not supported. %s", light.toString().c_str());
        return;
    }
    const Vector3 &position = light.getPosition();
    const Vector3 &direction = light.getDirection();
    camera->setPosition(position.x, position.y, position.z);
    camera->setLookAtRelative(direction.x, direction.y, direction.z);
}

void Shadow::captureStart() {
    Fbo *target = getFbo();
    if (!target) {
        return;
    }
    target->start();
    TransformationMatrixGlm &matrix = TransformationMatrixGlm::getInstance();
    matrix.perspective3d(CameraView::of(*camera));
    // Just after the 3D set-up the model matrix is the identity: this is the light's
    // projection times view, and it stays so for the whole pass. The shaders multiply
    // in each object's own model matrix.
    const glm::mat4 mvp = matrix.calculateMvp();
    std::copy(glm::value_ptr(mvp), glm::value_ptr(mvp) + 16, shadowMvp);
    if (shaderProgram) {
        shaderProgram->bind();
    }
    // Every frame, for every shadow-casting light: not a message for the title or the
    // pause level.
    LOG_TRACE("Capturing shadow!");
}

void Shadow::captureEnd() {
    if (shaderProgram) {
        shaderProgram->unbind();
    }
    // Back to the previous target without clearing it: the window was cleared as the
    // frame began, and the main pass clears its own framebuffer.
    fbo->unbind();
    GraphicsOpenGl::getInstance().resetViewport();
}

void Shadow::bindDepthTexture() {
    Texture *depth = fbo ? fbo->getDepthTexture() : nullptr;
    if (!depth) {
        return;
    }
    depth->bind(static_cast<uint32_t>(textureUnit));
    applyShadowSampling(static_cast<TextureOpenGl *>(depth), textureUnit, true);
}

void Shadow::unbindDepthTexture() {
    Texture *depth = fbo ? fbo->getDepthTexture() : nullptr;
    if (!depth) {
        return;
    }
    applyShadowSampling(static_cast<TextureOpenGl *>(depth), textureUnit, false);
    depth->unbind(static_cast<uint32_t>(textureUnit));
}
