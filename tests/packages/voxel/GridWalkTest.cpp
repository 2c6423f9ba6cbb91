#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "packages/voxel/GridWalk.h"

namespace wb {
namespace {

struct Visit {
    glm::ivec3 cell;
    float enter;
    float exit;
};

std::vector<Visit> WalkAll(const GridRay& ray, int shift, glm::ivec3 lo, glm::ivec3 hi, float ta, float tb) {
    std::vector<Visit> visits;
    const std::optional<float> none = ray.Walk(shift, lo, hi, ta, tb, [&](glm::ivec3 cell, float a, float b) {
        visits.push_back({cell, a, b});
        return std::optional<float>();
    });
    EXPECT_FALSE(none.has_value());
    return visits;
}

glm::ivec3 CellOf(Vec3 p, int shift) {
    const float size = static_cast<float>(1 << shift);
    return glm::ivec3(glm::floor(p / size));
}

// A walk is right when it starts at ta, each cell takes over where the last one ended and is a face
// neighbour of it, the ray runs inside each cell for the span it reports, and the walk ends at tb or
// where the ray leaves the box.
void ExpectWalk(const GridRay& ray, int shift, glm::ivec3 lo, glm::ivec3 hi, float ta, float tb,
                const std::string& what) {
    SCOPED_TRACE(what);
    const std::vector<Visit> visits = WalkAll(ray, shift, lo, hi, ta, tb);
    ASSERT_FALSE(visits.empty());
    EXPECT_FLOAT_EQ(visits.front().enter, ta);
    const float size = static_cast<float>(1 << shift);
    for (size_t i = 0; i < visits.size(); ++i) {
        const Visit& v = visits[i];
        ASSERT_TRUE(glm::all(glm::greaterThanEqual(v.cell, lo)) && glm::all(glm::lessThanEqual(v.cell, hi)));
        ASSERT_LE(v.enter, v.exit);
        if (v.exit - v.enter > 1e-4f) {
            const Vec3 mid = ray.At(0.5f * (v.enter + v.exit));
            EXPECT_EQ(CellOf(mid, shift), v.cell) << "visit " << i;
        }
        if (i > 0) {
            const glm::ivec3 step = glm::abs(v.cell - visits[i - 1].cell);
            EXPECT_EQ(step.x + step.y + step.z, 1) << "visit " << i;
            EXPECT_NEAR(v.enter, visits[i - 1].exit, 1e-4f) << "visit " << i;
        }
    }
    const Vec3 end = ray.At(visits.back().exit);
    const Vec3 boxLo = Vec3(lo) * size;
    const Vec3 boxHi = Vec3(hi + 1) * size;
    const bool leavesBox = glm::any(glm::lessThanEqual(end, boxLo + 1e-3f)) ||
                           glm::any(glm::greaterThanEqual(end, boxHi - 1e-3f));
    EXPECT_TRUE(std::abs(visits.back().exit - tb) < 1e-4f || leavesBox);
}

TEST(GridWalk, VisitsTheCellsTheRayCrossesInOrder) {
    struct Case {
        const char* what;
        Vec3 origin;
        Vec3 direction;
        int shift;
        float ta;
        float tb;
    };
    const Case cases[] = {
        {"diagonal", {0.5f, 0.5f, 0.5f}, {1.0f, 1.0f, 1.0f}, 0, 0.0f, 6.0f},
        {"along x (the other axes never step)", {0.3f, 2.5f, 3.5f}, {1.0f, 0.0f, 0.0f}, 0, 0.0f, 7.0f},
        {"down y, scaled so t is not in cells", {4.2f, 7.9f, 1.1f}, {0.0f, -0.25f, 0.0f}, 0, 0.0f, 28.0f},
        {"every axis negative", {7.9f, 7.1f, 6.3f}, {-0.6f, -0.3f, -0.75f}, 0, 0.0f, 9.0f},
        {"starting on a cell boundary", {2.0f, 3.0f, 4.0f}, {0.3f, 0.9f, -0.2f}, 0, 0.0f, 4.0f},
        {"from inside the range", {0.1f, 0.2f, 0.3f}, {0.5f, 0.4f, 0.7f}, 0, 3.0f, 8.0f},
        {"cells of 4", {1.0f, 30.0f, 17.0f}, {0.8f, -0.5f, 0.1f}, 2, 0.0f, 40.0f},
        {"cells of 16", {3.0f, 60.0f, 33.0f}, {0.7f, -0.7f, 0.14f}, 4, 0.0f, 80.0f},
    };
    for (const Case& c : cases) {
        ExpectWalk(GridRay(c.origin, c.direction), c.shift, glm::ivec3(0), glm::ivec3(7), c.ta, c.tb, c.what);
    }
    // Random rays through a box of 8 cells a side, clipped to it as a caller does.
    Random::InitState(3);
    for (int i = 0; i < 300; ++i) {
        const Vec3 origin = Vec3(4.0f) + Random::InsideUnitSphere() * 3.9f;
        const Vec3 direction = Random::OnUnitSphere() * Random::Range(0.2f, 3.0f);
        const GridRay ray(origin, direction);
        const std::optional<RayBoxSpan> span =
            ClipRayToBox(origin, direction, Vec3(0.0f), Vec3(8.0f), 0.0f, 50.0f);
        ASSERT_TRUE(span.has_value());
        ExpectWalk(ray, 0, glm::ivec3(0), glm::ivec3(7), span->enter, span->exit,
                   "random " + std::to_string(i));
    }
}

TEST(GridWalk, StopsAtTheFirstCellThatAnswersAndKeepsInsideItsBox) {
    const GridRay ray({0.5f, 0.5f, 0.5f}, {1.0f, 0.0f, 0.0f});
    std::vector<int> seen;
    const std::optional<float> hit =
        ray.Walk(0, glm::ivec3(0), glm::ivec3(9), 0.0f, 100.0f, [&](glm::ivec3 cell, float enter, float) {
            seen.push_back(cell.x);
            return cell.x == 3 ? std::optional<float>(enter + 0.25f) : std::nullopt;
        });
    ASSERT_TRUE(hit.has_value());
    EXPECT_FLOAT_EQ(*hit, 2.75f);  // cell 3 begins at x = 3, 2.5 along the ray
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3}));

    // A box whose cells do not hold the start: the start cell is clamped into it, and the walk ends where
    // the ray leaves it though tb lies far beyond.
    const std::vector<Visit> inBox = WalkAll(ray, 0, glm::ivec3(2, 0, 0), glm::ivec3(4, 0, 0), 1.5f, 100.0f);
    ASSERT_EQ(inBox.size(), 3u);
    EXPECT_EQ(inBox.front().cell, glm::ivec3(2, 0, 0));
    EXPECT_EQ(inBox.back().cell, glm::ivec3(4, 0, 0));
    EXPECT_FLOAT_EQ(inBox.back().exit, 4.5f);
}

}  // namespace
}  // namespace wb
