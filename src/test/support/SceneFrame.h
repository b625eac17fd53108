// A drawn frame of the player read back whole, with the camera it was seen through, so
// that a test can find where a point of its scene shows and what colour it has there.
#pragma once

#include "support/GlTestFixture.h"

#include <glm/glm.hpp>

#include <cstddef>
#include <vector>

// Where `point` lands on a canvas of `width` x `height` pixels seen through
// `viewProjection`, in pixels from its lower-left corner, not rounded: a pixel (x, y)
// covers x to x + 1 and y to y + 1.
glm::vec2 projectToPixels(const glm::mat4 &viewProjection, const glm::vec3 &point, int width, int height);

struct SceneFrame {
    int width = 0;
    int height = 0;
    // The bottom row first, as glReadPixels gives it.
    std::vector<Rgba> pixels;
    // The active camera's matrices and position when the frame was read; identity and
    // the origin when there was none.
    glm::mat4 view{1.0f};
    glm::mat4 projection{1.0f};
    glm::vec3 eye{0.0f};

    // (0, 0) is the lower-left pixel.
    const Rgba &at(int x, int y) const { return pixels[static_cast<size_t>(y * width + x)]; }

    glm::vec2 project(const glm::vec3 &point) const {
        return projectToPixels(projection * view, point, width, height);
    }

    // The pixel that shows `point`: its projection cut down to whole pixels.
    glm::ivec2 pixelOf(const glm::vec3 &point) const {
        const glm::vec2 at = project(point);
        return {static_cast<int>(at.x), static_cast<int>(at.y)};
    }

    const Rgba &atPoint(const glm::vec3 &point) const {
        const glm::ivec2 pixel = pixelOf(point);
        return at(pixel.x, pixel.y);
    }
};

// The whole of the main output framebuffer as the last frame left it, and the camera
// the player draws through now. A failure, and an empty frame, when there is no output.
SceneFrame readSceneFrame();
