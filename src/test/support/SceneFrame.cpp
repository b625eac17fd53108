/*
 * Reads the player's main output framebuffer into memory and rebuilds the active camera's view and
 * projection with glm, so tests can map a scene point to the pixel that shows it. readSceneFrame
 * needs a current GL context in which the engine has drawn into the FBO registered as
 * "mainOutputFbo".
 */
#include "support/SceneFrame.h"

#include "EnginePlayer.h"
#include "graphics/FboOpenGl.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

glm::vec2 projectToPixels(const glm::mat4 &viewProjection, const glm::vec3 &point, int width, int height) {
    const glm::vec4 clip = viewProjection * glm::vec4(point, 1.0f);
    // The perspective divide gives normalized coordinates in -1..1; mapping them to 0..width makes
    // -1 the left edge, 0 the middle (320 of 640) and 1 the right edge.
    const glm::vec2 ndc = glm::vec2(clip) / clip.w;
    return {(ndc.x + 1.0f) / 2.0f * static_cast<float>(width), (ndc.y + 1.0f) / 2.0f * static_cast<float>(height)};
}

namespace {

glm::vec3 vec(const Vector3 &v) {
    return glm::vec3(static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z));
}

}  // namespace

SceneFrame readSceneFrame() {
    SceneFrame frame;
    Fbo *fbo = MemoryManager<Fbo>::getInstance().getResource("mainOutputFbo", false);
    if (!fbo) {
        ADD_FAILURE() << "no mainOutputFbo";
        return frame;
    }
    frame.width = static_cast<int>(fbo->getWidth());
    frame.height = static_cast<int>(fbo->getHeight());
    // Sized before the read because glReadPixels writes width * height RGBA values straight into
    // this buffer.
    frame.pixels.resize(static_cast<size_t>(frame.width * frame.height));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<FboOpenGl *>(fbo)->getFramebufferId());
    glReadPixels(0, 0, frame.width, frame.height, GL_RGBA, GL_UNSIGNED_BYTE, frame.pixels.data());
    // Resets the read binding to the default framebuffer so the engine's FBO is not left bound for
    // reading.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);

    // Built with glm from the camera's own values, apart from the engine's matrix code:
    // what a frame shows is checked against a reckoning of its own.
    const Camera *camera = EnginePlayer::getInstance().getActiveCamera();
    if (camera) {
        frame.eye = vec(camera->getPosition());
        // glm::perspective takes its first argument as a vertical angle in radians.
        frame.view = glm::lookAt(frame.eye, vec(camera->getLookAt()), vec(camera->getUpVector()));
        frame.projection =
            glm::perspective(static_cast<float>(camera->getFov()), static_cast<float>(camera->getAspectRatio()),
                             static_cast<float>(camera->getNearClip()), static_cast<float>(camera->getFarClip()));
    }
    return frame;
}
