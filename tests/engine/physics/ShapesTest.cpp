/*
 * Checks the distance, ray cast and sweep queries on spheres, boxes and capsules against results
 * that follow from the shapes' dimensions. Small builders turn a few numbers into a WorldShape, so
 * a case reads as one row. The distance and ray tests each loop over a table and print the row's
 * name on failure. The sweep test instead follows single motions from a start pose to an end pose.
 * The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/physics/Shapes.h"

namespace wb::physics {
namespace {

WorldShape Sphere(Vec3 c, float r) {
    WorldShape s;
    s.kind = ShapeKind::Sphere;
    s.centre = c;
    s.radius = r;
    return s;
}

// The sizes are half extents, so a half of 0.025 is a plate 0.05 thick.
WorldShape Box(Vec3 c, Vec3 half, Quat rotation = kIdentity) {
    WorldShape s;
    s.kind = ShapeKind::Box;
    s.centre = c;
    s.halfExtents = half;
    s.rotation = rotation;
    return s;
}

// halfHeight runs from the centre to where a cap begins, without the radius: with radius 0.5 and
// halfHeight 1 the tip is 1.5 from the centre. The rows use axis 0, 1 and 2 for x, y and z.
WorldShape Capsule(Vec3 c, float r, float halfHeight, int axis, Quat rotation = kIdentity) {
    WorldShape s;
    s.kind = ShapeKind::Capsule;
    s.centre = c;
    s.radius = r;
    s.halfHeight = halfHeight;
    s.axis = axis;
    s.rotation = rotation;
    return s;
}

TEST(Shapes, DistanceBetweenEveryPairOfKinds) {
    struct Case {
        const char* name;
        WorldShape a;
        WorldShape b;
        float distance;
        Vec3 normal;  // a toward b
    };
    // For "box-box turned", the small box's corner points at the other box and reaches 0.707 from
    // its centre, which leaves 3 - 1 - 0.707 = 1.293.
    const Case cases[] = {
        {"sphere-sphere", Sphere({0, 0, 0}, 1), Sphere({3, 0, 0}, 0.5f), 1.5f, kRight},
        {"sphere-box face", Sphere({0, 3, 0}, 0.5f), Box({0, 0, 0}, {1, 1, 1}), 1.5f, -kUp},
        {"sphere-box corner", Sphere({2, 2, 2}, 0.5f), Box({0, 0, 0}, {1, 1, 1}), std::sqrt(3.0f) - 0.5f,
         -glm::normalize(Vec3(1, 1, 1))},
        {"sphere-thin box", Sphere({0, 0, -1}, 0.1f), Box({0, 0, 0}, {2, 2, 0.025f}), 0.875f, kForward},
        {"capsule-sphere side", Capsule({0, 0, 0}, 0.5f, 1, 1), Sphere({2, 0.5f, 0}, 0.5f), 1.0f, kRight},
        {"capsule-sphere end", Capsule({0, 0, 0}, 0.5f, 1, 1), Sphere({0, 3, 0}, 0.5f), 1.0f, kUp},
        {"capsule-capsule crossed", Capsule({0, 0, 0}, 0.25f, 1, 0), Capsule({0, 0, 2}, 0.25f, 1, 1), 1.5f,
         kForward},
        {"capsule-box", Capsule({0, 3, 0}, 0.5f, 1, 0), Box({0, 0, 0}, {1, 1, 1}), 1.5f, -kUp},
        {"box-box faces", Box({0, 0, 0}, {1, 1, 1}), Box({3, 0.5f, 0}, {0.5f, 0.5f, 0.5f}), 1.5f, kRight},
        {"box-box turned", Box({0, 0, 0}, {1, 1, 1}),
         Box({3, 0, 0}, {0.5f, 0.5f, 0.5f}, AngleAxis(45, kForward)), 2.0f - 0.5f * std::sqrt(2.0f), kRight},
        {"overlapping spheres", Sphere({0, 0, 0}, 1), Sphere({1.5f, 0, 0}, 1), -0.5f, kRight},
    };
    for (const Case& c : cases) {
        const ShapeDistance d = Distance(c.a, c.b);
        EXPECT_NEAR(d.distance, c.distance, 1e-3f) << c.name;
        EXPECT_TRUE(ApproxEqual(d.normal, c.normal, 1e-3f)) << c.name;
        // Overlap gives a negative distance, which the length between two points can't equal.
        if (c.distance > 0.0f) {
            EXPECT_NEAR(glm::length(d.pointB - d.pointA), c.distance, 1e-3f) << c.name;
        }
        // Symmetric.
        const ShapeDistance back = Distance(c.b, c.a);
        EXPECT_NEAR(back.distance, c.distance, 1e-3f) << c.name;
        // Swapping the arguments keeps the distance but must flip the normal, as it points from
        // the first shape to the second.
        EXPECT_TRUE(ApproxEqual(back.normal, -c.normal, 1e-3f)) << c.name;
    }
}

TEST(Shapes, RaysAgainstEveryKind) {
    struct Case {
        const char* name;
        WorldShape shape;
        Vec3 origin;
        Vec3 direction;
        float maxDistance;
        float distance;  // < 0: no hit
        Vec3 normal;
    };
    const Vec3 down = -kUp;
    // In "box turned" the ray meets the edge shared by two faces, at height sqrt(2). Both are
    // equally near, and the row expects the normal of the one facing (1, 1, 0).
    const Case cases[] = {
        {"sphere", Sphere({0, 0, 0}, 1), {0, 5, 0}, down, 10, 4, kUp},
        {"sphere out of reach", Sphere({0, 0, 0}, 1), {0, 5, 0}, down, 3.9f, -1, kUp},
        {"sphere from inside", Sphere({0, 0, 0}, 1), {0, 0, 0}, down, 10, -1, kUp},
        {"sphere behind", Sphere({0, 0, 0}, 1), {0, 5, 0}, kUp, 10, -1, kUp},
        {"box top", Box({0, 0, 0}, {1, 0.5f, 1}), {0.5f, 5, 0.5f}, down, 10, 4.5f, kUp},
        {"box turned",
         Box({0, 0, 0}, {1, 1, 1}, AngleAxis(45, kForward)),
         {0, 5, 0},
         down,
         10,
         5 - std::sqrt(2.0f),
         glm::normalize(Vec3(1, 1, 0))},
        {"box side miss", Box({0, 0, 0}, {1, 1, 1}), {1.5f, 5, 0}, down, 10, -1, kUp},
        {"capsule body", Capsule({0, 0, 0}, 0.5f, 1, 1), {3, 0.5f, 0}, -kRight, 10, 2.5f, kRight},
        {"capsule cap", Capsule({0, 0, 0}, 0.5f, 1, 1), {0, 5, 0}, down, 10, 3.5f, kUp},
        {"capsule along z", Capsule({0, 0, 0}, 0.5f, 1, 2), {0, 0, -5}, kForward, 10, 3.5f, -kForward},
    };
    for (const Case& c : cases) {
        const auto hit = RayCast(c.shape, c.origin, c.direction, c.maxDistance);
        if (c.distance < 0.0f) {
            EXPECT_FALSE(hit) << c.name;
            continue;
        }
        // Ends the test on a miss, since the lines below read through hit.
        ASSERT_TRUE(hit) << c.name;
        EXPECT_NEAR(hit->distance, c.distance, 1e-4f) << c.name;
        EXPECT_TRUE(ApproxEqual(hit->point, c.origin + c.direction * c.distance, 1e-4f)) << c.name;
        EXPECT_TRUE(ApproxEqual(hit->normal, c.normal, 1e-4f)) << c.name;
    }
}

TEST(Shapes, SweepFindsTheFirstTouchOfMovingAndTurningShapes) {
    // A small sphere crossing a thin plate in one step meets it where the plate starts.
    const WorldShape plate = Box({0, 0, 0}, {2, 2, 0.025f});
    const auto hit = Sweep(Sphere({0, 0, -1}, 0.1f), Sphere({0, 0, 1}, 0.1f), plate, plate, 0, 1, 0.01f);
    ASSERT_TRUE(hit);
    // Touch comes with the centre 0.1 + 0.025 before the plate's middle, after 0.875 of the 2
    // units travelled: t = 0.4375. The tolerance of 0.005 in t is 0.01 of travel.
    EXPECT_NEAR(hit->t, (1.0f - 0.125f) / 2.0f, 0.005f);

    // A plate turning edge-on away from the path lets the sphere pass; turning into it does not.
    const WorldShape edgeOn = Box({0, 0, 0}, {2, 2, 0.025f}, AngleAxis(90, kUp));
    EXPECT_FALSE(Sweep(Sphere({0.5f, 0, -1}, 0.1f), Sphere({0.5f, 0, 1}, 0.1f), edgeOn, edgeOn, 0, 1, 0.01f));
    // The sphere stands still, clear of the plate by 0.375 at the start and 0.175 at the end. Only
    // the poses between them touch, so comparing the two ends alone would miss the hit.
    const auto turning =
        Sweep(Sphere({0.5f, 0, -0.3f}, 0.1f), Sphere({0.5f, 0, -0.3f}, 0.1f), edgeOn, plate, 0, 1, 0.01f);
    ASSERT_TRUE(turning);
    EXPECT_GT(turning->t, 0.0f);
    EXPECT_LT(turning->t, 1.0f);

    // Moving apart from a touch at the start is still reported at the start (the step decides).
    const auto apart =
        Sweep(Sphere({0, 0, -0.13f}, 0.1f), Sphere({0, 0, -2}, 0.1f), plate, plate, 0, 1, 0.01f);
    ASSERT_TRUE(apart);
    // The starting gap is 0.13 - 0.125 = 0.005, under the 0.01 passed last, so the hit is expected
    // at exactly 0 although the sphere moves away.
    EXPECT_EQ(apart->t, 0.0f);
}

}  // namespace
}  // namespace wb::physics
