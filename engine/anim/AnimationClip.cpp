/*
 * Builds keyframe tracks and event lists that stay sorted by time as entries are added, and turns
 * a track and a time into a value. Evaluate's binary search relies on that order, so keys put
 * straight into the vector must be sorted too.
 */
#include "engine/anim/AnimationClip.h"

#include <algorithm>

namespace wb {

AnimationTrack& AnimationTrack::Key(float time, Vec3 value) {
    // upper_bound puts a new key after those with an equal time. Two keys at 1.0 between others
    // thus make a jump: times just below 1.0 approach the first, and 1.0 itself gives the second.
    auto at = std::upper_bound(keys.begin(), keys.end(), time,
                               [](float t, const TrackKey& k) { return t < k.time; });
    keys.insert(at, TrackKey{time, value});
    return *this;
}

Vec3 AnimationTrack::Evaluate(float time) const {
    if (keys.empty()) {
        return Vec3(0.0f);
    }
    if (time <= keys.front().time) {
        return keys.front().value;
    }
    if (time >= keys.back().time) {
        return keys.back().value;
    }
    // The end checks above leave only times strictly between the first and last key, so both next
    // and the key before it exist.
    auto next = std::upper_bound(keys.begin(), keys.end(), time,
                                 [](float t, const TrackKey& k) { return t < k.time; });
    const TrackKey& b = *next;
    const TrackKey& a = *(next - 1);
    if (interpolation == Interpolation::Step) {
        return a.value;
    }
    const float span = b.time - a.time;
    float t = span > 0.0f ? (time - a.time) / span : 1.0f;
    if (interpolation == Interpolation::Smooth) {
        // Eases in and out: t = 0.25 becomes 0.0625 * 2.5 = 0.156, while 0, 0.5 and 1 stay put.
        t = t * t * (3.0f - 2.0f * t);
    }
    return a.value + (b.value - a.value) * t;
}

AnimationTrack& AnimationClip::AddTrack(std::string path, AnimProperty property,
                                        Interpolation interpolation) {
    AnimationTrack track;
    track.path = std::move(path);
    track.property = property;
    track.interpolation = property == AnimProperty::Active ? Interpolation::Step : interpolation;
    tracks.push_back(std::move(track));
    // The reference points into the vector, so finish with it before adding another track.
    return tracks.back();
}

AnimationClip& AnimationClip::AddEvent(float time, std::string functionName) {
    auto at = std::upper_bound(events.begin(), events.end(), time,
                               [](float t, const AnimationEvent& e) { return t < e.time; });
    events.insert(at, AnimationEvent{time, std::move(functionName)});
    return *this;
}

}  // namespace wb
