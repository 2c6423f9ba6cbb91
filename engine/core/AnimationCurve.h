#pragma once

#include <vector>

namespace wb {

struct Keyframe {
    float time = 0.0f;
    float value = 0.0f;
    float inTangent = 0.0f;
    float outTangent = 0.0f;
};

/// A curve through keyframes with cubic Hermite segments (each key's tangents shape its neighbours);
/// before the first key and after the last it holds their values.
class AnimationCurve {
  public:
    AnimationCurve() = default;
    explicit AnimationCurve(std::vector<Keyframe> keys);
    /// A straight line from (t0, v0) to (t1, v1).
    static AnimationCurve Linear(float t0, float v0, float t1, float v1);
    /// Ease in and out between (t0, v0) and (t1, v1) with flat tangents.
    static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);

    float Evaluate(float time) const;
    const std::vector<Keyframe>& Keys() const { return keys_; }
    bool Empty() const { return keys_.empty(); }
    void AddKey(Keyframe key);

  private:
    std::vector<Keyframe> keys_;
};

}  // namespace wb
