/*
 * Checks the store of debug segments and the quads built from it for drawing. Segments go into a
 * ring of fixed capacity and are read back oldest first. Those drawn between BeginFixedStep and
 * EndFixedStep outlive the frame, while the others go at EndFrame. The last test asks a renderer
 * without a window for debug drawing and expects it to stay off.
 */
#include <gtest/gtest.h>

#include <set>
#include <tuple>

#include "EngineFixture.h"
#include "engine/render/DebugLines.h"
#include "engine/render/RenderSystem.h"

namespace wb::test {
namespace {

TEST(DebugLines, TheRingKeepsTheNewestAndClearsWhole) {
    // Six lines into four slots lose those with x = 0 and 1, so index 0 reads x = 2 and index 3
    // reads x = 5.
    DebugLines lines(4);
    for (int i = 0; i < 6; ++i) {
        lines.Line(Vec3(static_cast<float>(i)), Vec3(0.0f), Color(1.0f));
    }
    ASSERT_EQ(lines.Count(), 4u);
    EXPECT_EQ(lines.Overwritten(), 2u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(lines.At(i).from.x, static_cast<float>(i + 2)) << "oldest first";
    }
    lines.EndFrame();
    EXPECT_EQ(lines.Count(), 0u);
    // After a wrap and a clear, indexing must start again at the newest line and not at a stale
    // slot.
    lines.Line(Vec3(7.0f), Vec3(0.0f), Color(1.0f));
    ASSERT_EQ(lines.Count(), 1u);
    EXPECT_EQ(lines.At(0).from.x, 7.0f);
}

// Frames that run no physics step still show the last step; the next step replaces it.
TEST(DebugLines, AStepsSegmentsLastUntilTheNextStep) {
    DebugLines lines;
    lines.BeginFixedStep();
    lines.Line(Vec3(1.0f), Vec3(0.0f), Color(1.0f));
    lines.EndFixedStep();
    lines.Line(Vec3(2.0f), Vec3(0.0f), Color(1.0f));
    ASSERT_EQ(lines.Count(), 2u);
    EXPECT_EQ(lines.At(0).from.x, 1.0f);
    EXPECT_EQ(lines.At(1).from.x, 2.0f);
    // Only the segment with x = 2 goes, because it was added after EndFixedStep.
    lines.EndFrame();
    ASSERT_EQ(lines.Count(), 1u);
    EXPECT_EQ(lines.At(0).from.x, 1.0f);
    lines.EndFrame();
    EXPECT_EQ(lines.Count(), 1u);
    // Starting a step, not ending one, drops the previous step's segments, so a step that draws
    // nothing leaves none behind.
    lines.BeginFixedStep();
    EXPECT_EQ(lines.Count(), 0u);
    lines.Line(Vec3(3.0f), Vec3(0.0f), Color(1.0f));
    lines.EndFixedStep();
    ASSERT_EQ(lines.Count(), 1u);
    EXPECT_EQ(lines.At(0).from.x, 3.0f);
    lines.Clear();
    EXPECT_EQ(lines.Count(), 0u);
}

TEST(DebugLines, ABoxIsItsTwelveEdges) {
    DebugLines lines;
    lines.Box(Vec3(-1.0f, 0.0f, 2.0f), Vec3(1.0f, 3.0f, 4.0f), Color(1.0f));
    ASSERT_EQ(lines.Count(), 12u);
    // The set merges segments with the same two ends, so twelve entries mean none was emitted
    // twice.
    std::set<std::tuple<float, float, float, float, float, float>> edges;
    for (size_t i = 0; i < lines.Count(); ++i) {
        const DebugSegment& s = lines.At(i);
        const Vec3 d = glm::abs(s.to - s.from);
        // Each edge runs along one axis, the full side of the box.
        EXPECT_EQ((d.x > 0.0f) + (d.y > 0.0f) + (d.z > 0.0f), 1);
        // The box measures 2 by 3 by 2, and one component of d is nonzero, so that one must equal
        // its side.
        EXPECT_TRUE(d.x == 2.0f || d.y == 3.0f || d.z == 2.0f);
        edges.insert({s.from.x, s.from.y, s.from.z, s.to.x, s.to.y, s.to.z});
    }
    EXPECT_EQ(edges.size(), 12u);
}

// Quads keep their width in pixels at any distance and face the camera.
TEST(DebugLines, QuadsHaveAConstantWidthOnScreen) {
    DebugLines lines;
    lines.Line(Vec3(-1.0f, 0.0f, 10.0f), Vec3(1.0f, 0.0f, 40.0f), Color(1.0f, 0.0f, 0.0f, 1.0f));
    DebugQuadView view;
    view.worldPerPixelAtUnitDepth = 0.002f;
    view.widthPixels = 3.0f;
    DebugQuadBuffers quads;
    BuildDebugQuads(lines, view, quads);
    ASSERT_EQ(quads.positions.size(), 4u);
    ASSERT_EQ(quads.indices.size(), 6u);
    // Corners 0 and 1 lie at the start of the line, 2 and 3 at its end.
    const float nearWidth = glm::length(quads.positions[1] - quads.positions[0]);
    const float farWidth = glm::length(quads.positions[2] - quads.positions[3]);
    // Width is pixels * world size per pixel * depth: 0.06 at depth 10 and 0.24 at depth 40. Depth
    // is measured along the view axis; the straight distance to the start, about 10.05, would miss
    // the tolerance.
    EXPECT_NEAR(nearWidth, 3.0f * 0.002f * 10.0f, 1e-5f);
    EXPECT_NEAR(farWidth, 3.0f * 0.002f * 40.0f, 1e-5f);
    const Vec3 across = glm::normalize(quads.positions[1] - quads.positions[0]);
    // (0, 0, 25) is the middle of the line, so the width must run at right angles to the direction
    // from the origin to it.
    EXPECT_NEAR(glm::dot(across, glm::normalize(Vec3(0.0f, 0.0f, 25.0f))), 0.0f, 1e-4f);
    EXPECT_EQ(quads.colors[2], Color(1.0f, 0.0f, 0.0f, 1.0f));
}

class HeadlessRenderer : public EngineFixture {};

TEST_F(HeadlessRenderer, ShowingDebugDrawWithoutAWindowInstallsNothing) {
    auto& renderer = engine().AddSystem<RenderSystem>(engine().GetRenderWorld(), engine().time, false);
    renderer.ShowDebugDraw(true);
    EXPECT_FALSE(renderer.DebugDrawShown());
    EXPECT_EQ(FindDebugDraw(), nullptr);
}

}  // namespace
}  // namespace wb::test
