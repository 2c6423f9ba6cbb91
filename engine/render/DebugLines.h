#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/DebugDraw.h"
#include "engine/core/Math.h"

namespace wb {

struct DebugSegment {
    Vec3 from{0.0f};
    Vec3 to{0.0f};
    Color color{1.0f};
};

/// The renderer's debug-draw sink: a ring of segments gathered through the frame and drawn over the scene
/// at its end, then cleared. When more arrive in a frame than it holds, the oldest give way.
class DebugLines final : public DebugDraw {
  public:
    explicit DebugLines(size_t capacity = size_t{1} << 16);

    void Line(Vec3 from, Vec3 to, Color color) override;
    /// Three crossed segments along the axes, `sizeWorld` long.
    void Point(Vec3 at, float sizeWorld, Color color) override;
    /// The box's twelve edges.
    void Box(Vec3 min, Vec3 max, Color color) override;

    void Clear();
    size_t Count() const { return count_; }
    size_t Capacity() const { return ring_.size(); }
    /// Segments given way to newer ones since the last Clear.
    size_t Overwritten() const { return overwritten_; }
    /// Segment `i` of Count(), oldest first.
    const DebugSegment& At(size_t i) const;

  private:
    std::vector<DebugSegment> ring_;
    size_t next_ = 0;  // where the next segment goes
    size_t count_ = 0;
    size_t overwritten_ = 0;
};

/// Camera-facing quads of a constant width in pixels for debug segments (GL lines are one pixel wide in a
/// core profile). Kept apart from the GL side so it can be tested headless.
struct DebugQuadBuffers {
    std::vector<Vec3> positions;
    std::vector<Vec2> uvs;
    std::vector<Color> colors;
    std::vector<uint32_t> indices;
};
struct DebugQuadView {
    Vec3 cameraPosition{0.0f};
    Vec3 cameraForward{0.0f, 0.0f, 1.0f};
    /// World units one pixel covers at one unit in front of the camera.
    float worldPerPixelAtUnitDepth = 0.001f;
    float nearDepth = 0.1f;
    float widthPixels = 2.0f;
};
void BuildDebugQuads(const DebugLines& lines, const DebugQuadView& view, DebugQuadBuffers& out);

}  // namespace wb
