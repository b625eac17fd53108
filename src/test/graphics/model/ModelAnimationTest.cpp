// Node animation values by time: interpolation between keys, the behaviours before the
// first and after the last key, ticks from seconds, and the order in which a node's
// translation, rotation and scaling compose.
#include "graphics/model/ModelAnimation.h"

#include <assimp/anim.h>

#include <gtest/gtest.h>

#include <glm/gtc/constants.hpp>

#include <cmath>

namespace {

const float UNCHANGED = -100.0f;

// Position x runs from 0 at tick 0 to 10 at tick 10.
void setRamp(aiNodeAnim &channel) {
    channel.mNumPositionKeys = 2;
    channel.mPositionKeys = new aiVectorKey[2];
    channel.mPositionKeys[0] = aiVectorKey(0.0, aiVector3D(0, 0, 0));
    channel.mPositionKeys[1] = aiVectorKey(10.0, aiVector3D(10, 0, 0));
}

struct BehaviourCase {
    aiAnimBehaviour pre;
    aiAnimBehaviour post;
    double ticks;
    float x;  // UNCHANGED: the channel leaves the node as it was
};

class ChannelBehaviourTest : public ::testing::TestWithParam<BehaviourCase> {};

TEST_P(ChannelBehaviourTest, PositionAtTicks) {
    const BehaviourCase &c = GetParam();
    aiNodeAnim channel;
    setRamp(channel);
    channel.mPreState = c.pre;
    channel.mPostState = c.post;
    NodeTransform transform;
    transform.position.x = UNCHANGED;
    bool applied = applyChannel(channel, c.ticks, transform);
    EXPECT_EQ(applied, c.x != UNCHANGED);
    EXPECT_NEAR(transform.position.x, c.x, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(
    Behaviours, ChannelBehaviourTest,
    ::testing::Values(
        // Inside the keys every behaviour interpolates.
        BehaviourCase{aiAnimBehaviour_DEFAULT, aiAnimBehaviour_DEFAULT, 2.5, 2.5},
        BehaviourCase{aiAnimBehaviour_DEFAULT, aiAnimBehaviour_DEFAULT, 10.0, 10.0},
        // After the last key.
        BehaviourCase{aiAnimBehaviour_DEFAULT, aiAnimBehaviour_DEFAULT, 12.0, UNCHANGED},
        BehaviourCase{aiAnimBehaviour_DEFAULT, aiAnimBehaviour_CONSTANT, 12.0, 10.0},
        BehaviourCase{aiAnimBehaviour_DEFAULT, aiAnimBehaviour_CONSTANT, 1000.0, 10.0},
        BehaviourCase{aiAnimBehaviour_DEFAULT, aiAnimBehaviour_LINEAR, 12.0, 10.0},
        BehaviourCase{aiAnimBehaviour_DEFAULT, aiAnimBehaviour_REPEAT, 12.0, 2.0},
        BehaviourCase{aiAnimBehaviour_DEFAULT, aiAnimBehaviour_REPEAT, 27.5, 7.5},
        // Before the first key the pre-state decides, whatever the post-state is.
        BehaviourCase{aiAnimBehaviour_DEFAULT, aiAnimBehaviour_CONSTANT, -3.0, UNCHANGED},
        BehaviourCase{aiAnimBehaviour_CONSTANT, aiAnimBehaviour_DEFAULT, -3.0, 0.0},
        BehaviourCase{aiAnimBehaviour_REPEAT, aiAnimBehaviour_DEFAULT, -3.0, 7.0}));

TEST(ChannelTest, KeysOfOneTimeAndSingleKeysGiveTheirValue) {
    aiNodeAnim channel;
    channel.mNumPositionKeys = 1;
    channel.mPositionKeys = new aiVectorKey[1];
    channel.mPositionKeys[0] = aiVectorKey(4.0, aiVector3D(1, 2, 3));
    NodeTransform transform;
    ASSERT_TRUE(applyChannel(channel, 4.0, transform));
    EXPECT_EQ(transform.position, glm::vec3(1, 2, 3));
    EXPECT_FALSE(std::isnan(transform.position.x));
}

TEST(ChannelTest, WithoutKeysNothingChanges) {
    aiNodeAnim channel;
    channel.mPostState = aiAnimBehaviour_CONSTANT;
    NodeTransform transform;
    transform.position = glm::vec3(5, 6, 7);
    EXPECT_FALSE(hasKeys(channel));
    EXPECT_FALSE(applyChannel(channel, 1.0, transform));
    EXPECT_EQ(transform.position, glm::vec3(5, 6, 7));
}

TEST(ChannelTest, RotationsTakeTheShorterArcAndScalingInterpolates) {
    aiNodeAnim channel;
    channel.mNumRotationKeys = 2;
    channel.mRotationKeys = new aiQuatKey[2];
    channel.mRotationKeys[0] = aiQuatKey(0.0, aiQuaternion(1, 0, 0, 0));
    // 90 degrees about y, written with the opposite sign: the same rotation.
    const float half = std::sqrt(0.5f);
    channel.mRotationKeys[1] = aiQuatKey(2.0, aiQuaternion(-half, 0, -half, 0));
    channel.mNumScalingKeys = 2;
    channel.mScalingKeys = new aiVectorKey[2];
    channel.mScalingKeys[0] = aiVectorKey(0.0, aiVector3D(1, 1, 1));
    channel.mScalingKeys[1] = aiVectorKey(2.0, aiVector3D(3, 1, 1));

    NodeTransform transform;
    ASSERT_TRUE(applyChannel(channel, 1.0, transform));
    EXPECT_NEAR(glm::degrees(glm::angle(transform.rotation)), 45.0f, 0.01f);
    EXPECT_NEAR(std::abs(glm::axis(transform.rotation).y), 1.0f, 1e-4f);
    EXPECT_NEAR(transform.scaling.x, 2.0f, 1e-5f);
    // The channel has no position keys: the node keeps its own position.
    EXPECT_EQ(transform.position, glm::vec3(0.0f));
}

TEST(AnimationTimeTest, SecondsBecomeTicks) {
    aiAnimation animation;
    animation.mTicksPerSecond = 24.0;
    EXPECT_DOUBLE_EQ(animationTicks(animation, 2.0), 48.0);
    // No rate in the file: Assimp's usual 25 ticks per second.
    animation.mTicksPerSecond = 0.0;
    EXPECT_DOUBLE_EQ(animationTicks(animation, 2.0), 50.0);
}

TEST(NodeTransformTest, TranslationIsNeitherScaledNorRotated) {
    NodeTransform transform;
    transform.position = glm::vec3(1, 0, 0);
    transform.rotation = glm::angleAxis(glm::half_pi<float>(), glm::vec3(0, 0, 1));
    transform.scaling = glm::vec3(2, 2, 2);
    const glm::mat4 matrix = transform.toMatrix();
    const glm::vec4 origin = matrix * glm::vec4(0, 0, 0, 1);
    EXPECT_NEAR(origin.x, 1.0f, 1e-5f);
    EXPECT_NEAR(origin.y, 0.0f, 1e-5f);
    // (1, 0, 0) scaled to 2, turned onto +y, then moved.
    const glm::vec4 tip = matrix * glm::vec4(1, 0, 0, 1);
    EXPECT_NEAR(tip.x, 1.0f, 1e-5f);
    EXPECT_NEAR(tip.y, 2.0f, 1e-5f);
}

}  // namespace
