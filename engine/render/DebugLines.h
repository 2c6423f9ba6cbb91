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

/// The renderer's debug-draw sink: segments gathered through the frame and drawn over the scene at its
/// end, then cleared; those of a physics step stay until the next step. Each kind is a ring: when more
/// arrive than it holds, the oldest give way.
class DebugLines final : public DebugDraw {
  public:
    explicit DebugLines(size_t capacity = size_t{1} << 16);

    void Line(Vec3 from, Vec3 to, Color color) override;
    /// Three crossed segments along the axes, `sizeWorld` long.
    void Point(Vec3 at, float sizeWorld, Color color) override;
    /// The box's twelve edges.
    void Box(Vec3 min, Vec3 max, Color color) override;
    void BeginFixedStep() override;
    void EndFixedStep() override;

    /// Forgets the frame's segments (the last physics step's stay).
    void EndFrame();
    /// Forgets everything.
    void Clear();
    size_t Count() const { return step_.count + frame_.count; }
    /// Segments given way to newer ones (since the last step for a step's, the last frame for others).
    size_t Overwritten() const { return step_.overwritten + frame_.overwritten; }
    /// Segment `i` of Count(): the last step's oldest first, then the frame's.
    const DebugSegment& At(size_t i) const;

  private:
    struct Ring {
        /// Grows up to the capacity as segments come: most runs draw none.
        std::vector<DebugSegment> segments;
        size_t capacity = 1;
        size_t next = 0;  // where the next segment goes
        size_t count = 0;
        size_t overwritten = 0;
        void Push(const DebugSegment& segment);
        const DebugSegment& At(size_t i) const;
        void Clear();
    };
    Ring frame_;
    Ring step_;
    bool inStep_ = false;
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
    float widthPixels = 2.5f;
};
void BuildDebugQuads(const DebugLines& lines, const DebugQuadView& view, DebugQuadBuffers& out);

}  // namespace wb
