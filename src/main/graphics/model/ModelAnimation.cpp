// Key interpolation and the channel behaviours outside the keys.
#include "graphics/model/ModelAnimation.h"

#include <assimp/anim.h>

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

namespace {

// Assimp quaternions are read member by member into glm's constructor, which takes w first.
glm::vec3 toGlm(const aiVector3D &v) { return glm::vec3(v.x, v.y, v.z); }
glm::quat toGlm(const aiQuaternion &q) { return glm::quat(q.w, q.x, q.y, q.z); }

// Linear blend: f of 0 gives a, 1 gives b, 0.5 the midpoint.
glm::vec3 mix(const glm::vec3 &a, const glm::vec3 &b, float f) { return a + (b - a) * f; }
// Along the shorter arc; glm falls back to linear interpolation for nearly equal
// rotations.
glm::quat mix(const glm::quat &a, const glm::quat &b, float f) { return glm::slerp(a, b, f); }

// The value of a key list at ticks: held at either end, interpolated in between. Keys
// sharing one time give the later one.
template <typename Key> auto interpolate(const Key *keys, unsigned count, double ticks) {
    // Callers must pass at least one key: with count 0 this still reads keys[0]; applyChannel only
    // calls it for non-empty lists.
    if (count == 1 || ticks <= keys[0].mTime) {
        return toGlm(keys[0].mValue);
    }
    if (ticks >= keys[count - 1].mTime) {
        return toGlm(keys[count - 1].mValue);
    }
    // Finds the first key later than ticks, never past the last. Keys at 0, 10, 20 and ticks 12:
    // next stops at 2, so a is at 10, b at 20 and f is 0.2. With keys 0, 5, 5, 10 and ticks 5,
    // next reaches 3, a is the second key at 5 and f is 0, which is how the later of equal keys
    // wins.
    unsigned next = 1;
    while (next < count - 1 && keys[next].mTime <= ticks) {
        next++;
    }
    const Key &a = keys[next - 1];
    const Key &b = keys[next];
    const double span = b.mTime - a.mTime;
    // A zero span takes b's value rather than dividing by zero.
    const float f = span > 0.0 ? static_cast<float>((ticks - a.mTime) / span) : 1.0f;
    return mix(toGlm(a.mValue), toGlm(b.mValue), f);
}

// Reads only the first and last key, so it relies on the keys being in time order; an empty list
// leaves first and last as they were.
template <typename Key> void widenRange(const Key *keys, unsigned count, double &first, double &last) {
    if (count > 0) {
        first = std::min(first, keys[0].mTime);
        last = std::max(last, keys[count - 1].mTime);
    }
}

}  // namespace

// Applied to a column vector the product scales first, then rotates, then translates.
glm::mat4 NodeTransform::toMatrix() const {
    return glm::translate(glm::mat4(1.0f), position) * glm::mat4_cast(rotation) * glm::scale(glm::mat4(1.0f), scaling);
}

// A rate of zero or below counts as missing: 2 seconds then give 2 × 25 = 50 ticks.
double animationTicks(const aiAnimation &animation, double seconds) {
    const double ticksPerSecond = animation.mTicksPerSecond > 0.0 ? animation.mTicksPerSecond
                                                                   : DEFAULT_TICKS_PER_SECOND;
    return seconds * ticksPerSecond;
}

bool hasKeys(const aiNodeAnim &channel) {
    return channel.mNumPositionKeys > 0 || channel.mNumRotationKeys > 0 || channel.mNumScalingKeys > 0;
}

// On false, transform is left exactly as the caller passed it.
bool applyChannel(const aiNodeAnim &channel, double ticks, NodeTransform &transform) {
    if (!hasKeys(channel)) {
        return false;
    }
    // The range spans every key list, so a channel with rotations only has one too.
    double first = HUGE_VAL;
    // Starting at ±HUGE_VAL lets the first key narrow the range; hasKeys above guarantees at least
    // one list is non-empty, so both end finite.
    double last = -HUGE_VAL;
    widenRange(channel.mPositionKeys, channel.mNumPositionKeys, first, last);
    widenRange(channel.mRotationKeys, channel.mNumRotationKeys, first, last);
    widenRange(channel.mScalingKeys, channel.mNumScalingKeys, first, last);

    if (ticks < first || ticks > last) {
        const bool before = ticks < first;
        // CONSTANT and LINEAR both hold the end key's value. REPEAT wraps into the range. Any
        // other behaviour returns false, so the node keeps its own transformation.
        switch (before ? channel.mPreState : channel.mPostState) {
        case aiAnimBehaviour_CONSTANT:
        case aiAnimBehaviour_LINEAR:
            ticks = before ? first : last;
            break;
        case aiAnimBehaviour_REPEAT: {
            const double duration = last - first;
            if (duration > 0.0) {
                // fmod keeps the sign of ticks - first, so a time before the range needs duration
                // added. Range 10 to 30, ticks 5: offset -5 becomes 15, ticks 25; ticks 35: offset
                // 5, ticks 15.
                double offset = std::fmod(ticks - first, duration);
                ticks = first + (offset < 0.0 ? offset + duration : offset);
            } else {
                // All keys share one time, so there is nothing to wrap.
                ticks = first;
            }
            break;
        }
        default:
            return false;
        }
    }
    // Each list is interpolated on its own at the same ticks; a part without keys keeps the value
    // the caller set.
    if (channel.mNumPositionKeys > 0) {
        transform.position = interpolate(channel.mPositionKeys, channel.mNumPositionKeys, ticks);
    }
    if (channel.mNumRotationKeys > 0) {
        transform.rotation = interpolate(channel.mRotationKeys, channel.mNumRotationKeys, ticks);
    }
    if (channel.mNumScalingKeys > 0) {
        transform.scaling = interpolate(channel.mScalingKeys, channel.mNumScalingKeys, ticks);
    }
    return true;
}
