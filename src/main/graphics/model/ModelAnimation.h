// Node animation by time: a channel's position, rotation and scaling keys interpolated
// at a time in ticks, with the channel's behaviour before its first and after its last
// key. Kept apart from drawing so that the values can be checked without GL.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

struct aiAnimation;
struct aiNodeAnim;

struct NodeTransform {
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 scaling{1.0f};

    // Translation, then rotation, then scaling: translations are not scaled.
    glm::mat4 toMatrix() const;
};

// Ticks per second used for an animation that gives none.
constexpr double DEFAULT_TICKS_PER_SECOND = 25.0;

// Demo seconds in the animation's ticks.
double animationTicks(const aiAnimation &animation, double seconds);

// Sets the parts of transform that the channel's keys give at ticks. False when the
// channel has no keys, or the time lies outside its keys and its behaviour there is
// to leave the node's own transformation.
bool applyChannel(const aiNodeAnim &channel, double ticks, NodeTransform &transform);

// A channel without any key animates nothing.
bool hasKeys(const aiNodeAnim &channel);
