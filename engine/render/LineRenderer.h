#pragma once

#include <span>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Material.h"
#include "engine/scene/Component.h"

namespace wb {

/// A polyline drawn as a camera-facing ribbon: width and colour go from the start value to the end value
/// along the line. With an additive material (Particles/Additive) it glows: the beams use that.
class LineRenderer : public Cloneable<LineRenderer> {
  public:
    /// What a line is authored with, its points included (all it holds, so a copy is a plain copy).
    struct Settings {
        MaterialPtr material;
        /// Points are world positions; otherwise they are in the node's space.
        bool useWorldSpace = true;
        float startWidth = 0.1f;
        float endWidth = 0.1f;
        float widthMultiplier = 1.0f;
        Color startColor{1.0f};
        Color endColor{1.0f};
        std::vector<Vec3> positions;
        bool operator==(const Settings&) const = default;
    };
    Settings settings;

    LineRenderer() = default;
    LineRenderer(const LineRenderer&) = default;

    int PositionCount() const { return static_cast<int>(settings.positions.size()); }
    void SetPositionCount(int count) {
        settings.positions.resize(static_cast<size_t>(std::max(count, 0)), Vec3(0.0f));
    }
    void SetPosition(int index, Vec3 position);
    Vec3 GetPosition(int index) const;
    void SetPositions(std::span<const Vec3> positions) {
        settings.positions.assign(positions.begin(), positions.end());
    }
    std::span<const Vec3> Positions() const { return settings.positions; }
    /// The points in world space.
    std::vector<Vec3> WorldPositions() const;

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace wb
