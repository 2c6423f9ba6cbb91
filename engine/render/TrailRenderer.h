#pragma once

#include <deque>

#include "engine/core/Math.h"
#include "engine/render/Material.h"
#include "engine/scene/Component.h"

namespace wb {

/// A ribbon behind a moving node: the node's position is sampled every frame and points older than
/// `time` seconds fade out and drop. Clear removes every point (a pooled node reused elsewhere must not
/// draw a streak from its old place).
class TrailRenderer : public Cloneable<TrailRenderer> {
  public:
    /// What a trail is authored with; a template copy takes these whole and starts without points.
    struct Settings {
        MaterialPtr material;
        float time = 0.5f;  // seconds a point lives
        float startWidth = 0.3f;
        float endWidth = 0.0f;
        Color startColor{1.0f};
        Color endColor{1.0f, 1.0f, 1.0f, 0.0f};
        float minVertexDistance = 0.1f;
        bool emitting = true;
        bool operator==(const Settings&) const = default;
    };
    Settings settings;

    TrailRenderer() = default;
    TrailRenderer(const TrailRenderer& other) : Cloneable(other), settings(other.settings) {}

    struct Point {
        Vec3 position;
        double born;
    };
    void Clear() {
        points_.clear();
        hasLast_ = false;
    }
    int PositionCount() const { return static_cast<int>(points_.size()); }
    const std::deque<Point>& Points() const { return points_; }

    /// Adds the node's position (when it moved far enough) and drops old points. The renderer calls it
    /// once per frame; tests may call it.
    void Sample(double now);

    void OnEnable() override;
    void OnDisable() override;

  private:
    std::deque<Point> points_;
    Vec3 last_{0.0f};
    bool hasLast_ = false;
};

}  // namespace wb
