#pragma once

#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace wb {

/// What a track animates on its target node.
enum class AnimProperty {
    LocalPosition,     // node local position
    LocalEulerAngles,  // node local rotation, Euler degrees (z, then x, then y)
    LocalScale,        // node local scale (a UI node's scale about its pivot)
    AnchoredPosition,  // the UIRect's anchored position (x, y, z)
    Alpha,             // the CanvasGroup's alpha (x); one is added to the target when missing
    Active,            // the node's active flag (x > 0.5), held from key to key
};

enum class Interpolation { Linear, Smooth, Step };

struct TrackKey {
    float time = 0.0f;
    Vec3 value{0.0f};
};

/// Keyframes of one property of one node below the animated node.
struct AnimationTrack {
    /// Names of the children on the way down from the animated node, joined by '/'; empty: the node itself.
    std::string path;
    AnimProperty property = AnimProperty::LocalPosition;
    Interpolation interpolation = Interpolation::Linear;
    std::vector<TrackKey> keys;  // sorted by time

    AnimationTrack& Key(float time, Vec3 value);
    AnimationTrack& Key(float time, float value) { return Key(time, Vec3(value, 0.0f, 0.0f)); }
    /// Before the first key and after the last the track holds their values.
    Vec3 Evaluate(float time) const;
};

/// A moment in a state at which the animator calls an operation, by name, on the behaviours of its node.
struct AnimationEvent {
    float time = 0.0f;
    std::string functionName;
};

/// One named state of an animator: its length, whether it loops, its tracks and its events.
struct AnimationClip {
    std::string name;
    float length = 1.0f;
    bool loop = false;
    std::vector<AnimationTrack> tracks;
    std::vector<AnimationEvent> events;  // kept sorted by time

    AnimationTrack& AddTrack(std::string path, AnimProperty property,
                             Interpolation interpolation = Interpolation::Linear);
    AnimationClip& AddEvent(float time, std::string functionName);
};

}  // namespace wb
