/*
 * Pins down the conventions of the math helpers that other code relies on: the order of Euler
 * angles, left-handed axes, the span of a ray inside a box, the bounds of random ranges and the
 * shape of animation curves. Rotations are mostly compared by the angle between them or by where
 * they send an axis, because one rotation can be written in several ways.
 */
#include <gtest/gtest.h>

#include "engine/core/AnimationCurve.h"
#include "engine/core/Math.h"
#include "engine/core/Random.h"

namespace wb {
namespace {

TEST(Math, EulerAppliesZThenXThenY) {
    const Quat q = Euler(30, 45, 60);
    // In a quaternion product the right-hand factor acts first, so this reads as z, then x, then
    // y.
    const Quat expected = AngleAxis(45, kUp) * AngleAxis(30, kRight) * AngleAxis(60, kForward);
    EXPECT_LT(Angle(q, expected), 1e-3f);
    // Yaw of +90 turns forward onto right (left-handed, y up).
    EXPECT_TRUE(ApproxEqual(Euler(0, 90, 0) * kForward, kRight));
}

TEST(Math, EulerReadBackRoundTripsInto0To360) {
    // Covers negative angles, a value near 360, and a pitch of 90, where yaw and roll turn about
    // the same axis and cannot be told apart.
    const Vec3 cases[] = {{10, 20, 30}, {-30, -45, -60}, {350, 10, 200},
                          {0, 0, 0},    {80, 170, -10},  {90, 30, 0}};
    for (const Vec3& e : cases) {
        const Vec3 back = EulerAngles(Euler(e));
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(back[i], 0.0f);
            EXPECT_LT(back[i], 360.0f);
        }
        // Compares the rotations and not the three angles, since at a pitch of 90 other numbers
        // may come back for the same rotation.
        EXPECT_LT(Angle(Euler(back), Euler(e)), 0.05f) << e.x << " " << e.y << " " << e.z;
    }
    // Away from that pitch the angles themselves are fixed: -30 reads back as 330, -45 as 315 and
    // -60 as 300.
    EXPECT_TRUE(ApproxEqual(EulerAngles(Euler(-30, -45, -60)), Vec3(330, 315, 300), 1e-2f));
}

TEST(Math, LookAndFromToRotations) {
    const Vec3 dir = glm::normalize(Vec3(1, 2, -3));
    const Quat look = LookRotation(dir, kUp);
    EXPECT_TRUE(ApproxEqual(look * kForward, dir));
    EXPECT_GT((look * kUp).y, 0.0f);
    EXPECT_TRUE(ApproxEqual(LookRotation(kUp, kUp) * kForward, kUp));  // degenerate up still aims forward
    EXPECT_TRUE(ApproxEqual(FromToRotation(kRight, dir) * kRight, dir));
    // Opposite vectors have a zero cross product and so give no axis; the function has to pick one
    // itself.
    EXPECT_TRUE(ApproxEqual(FromToRotation(kRight, -kRight) * kRight, -kRight));
}

// The span of a ray inside the box [1, 3]^3 (the clip both the box collider's ray cast and the voxel ray
// walk use), with the face it comes in through.
TEST(Math, ClipRayToBoxGivesTheSpanInsideAndTheFaceEntered) {
    // Distances are in multiples of the direction's length. The expected span lists enter, exit,
    // the axis of the face entered (0 to 2 for x to z) and whether that is the face at the box's
    // lower corner.
    struct Case {
        const char* what;
        Vec3 origin;
        Vec3 direction;
        float tMin;
        float tMax;
        std::optional<RayBoxSpan> expected;
    };
    // The span is the overlap of the three slabs. In the diagonal case x gives 1 to 3, y 0.5 to
    // 2.5 and z 2 to 4, so the ray enters at 2 through z and leaves at 2.5. Beside the box, x
    // gives 1 to 3 but y starts only at 5, so nothing overlaps. A ray that starts inside enters no
    // face and reports axis 0 and false.
    const Case cases[] = {
        {"through x from below", {0, 2, 2}, {1, 0, 0}, 0, 10, RayBoxSpan{1, 3, 0, true}},
        {"through y from above", {2, 5, 2}, {0, -1, 0}, 0, 10, RayBoxSpan{2, 4, 1, false}},
        {"diagonal, last slab entered is z", {0, 0.5f, -1}, {1, 1, 1}, 0, 10, RayBoxSpan{2, 2.5f, 2, true}},
        {"direction scaled: t in its units", {0, 2, 2}, {2, 0, 0}, 0, 10, RayBoxSpan{0.5f, 1.5f, 0, true}},
        {"starting inside keeps tMin", {2, 2, 2}, {0, 0, 1}, 0, 10, RayBoxSpan{0, 1, 0, false}},
        {"cut short by tMax", {0, 2, 2}, {1, 0, 0}, 0, 2, RayBoxSpan{1, 2, 0, true}},
        {"ending before the box", {0, 2, 2}, {1, 0, 0}, 0, 0.5f, std::nullopt},
        {"pointing away", {0, 2, 2}, {-1, 0, 0}, 0, 10, std::nullopt},
        {"parallel outside its slab", {0, 4, 2}, {1, 0, 0}, 0, 10, std::nullopt},
        {"parallel on a face counts as inside", {0, 3, 2}, {1, 0, 0}, 0, 10, RayBoxSpan{1, 3, 0, true}},
        {"passing beside the box", {0, 0, 2}, {1, 0.2f, 0}, 0, 10, std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<RayBoxSpan> span =
            ClipRayToBox(c.origin, c.direction, Vec3(1), Vec3(3), c.tMin, c.tMax);
        // Stops on a mismatch, so the expected span can be read below whenever there is an actual
        // one.
        ASSERT_EQ(span.has_value(), c.expected.has_value()) << c.what;
        if (span) {
            EXPECT_FLOAT_EQ(span->enter, c.expected->enter) << c.what;
            EXPECT_FLOAT_EQ(span->exit, c.expected->exit) << c.what;
            EXPECT_EQ(span->enterAxis, c.expected->enterAxis) << c.what;
            EXPECT_EQ(span->enterLow, c.expected->enterLow) << c.what;
        }
    }
}

TEST(Random, RangesHonourTheirBounds) {
    RandomGenerator g(42);
    bool sawLow = false;
    for (int i = 0; i < 2000; ++i) {
        // The integer range leaves out its upper bound and gives 0, 1 or 2; the float range below
        // may reach both of its bounds.
        const int v = g.Range(0, 3);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 3);
        sawLow |= v == 0;
        const float f = g.Range(4.0f, 6.0f);
        ASSERT_GE(f, 4.0f);
        ASSERT_LE(f, 6.0f);
        ASSERT_LE(glm::length(g.InsideUnitSphere()), 1.0f);
        ASSERT_LE(glm::length(g.InsideUnitCircle()), 1.0f);
        ASSERT_NEAR(glm::length(g.OnUnitSphere()), 1.0f, 1e-5f);
    }
    EXPECT_TRUE(sawLow);
    // An empty integer range gives its lower bound back, so the generator must not take a
    // remainder by zero.
    EXPECT_EQ(g.Range(5, 5), 5);
    RandomGenerator a(7);
    RandomGenerator b(7);
    EXPECT_EQ(a.NextU32(), b.NextU32());
}

TEST(AnimationCurve, HermiteThroughKeysAndClampedOutside) {
    const AnimationCurve line = AnimationCurve::Linear(0, 0, 2, 4);
    EXPECT_FLOAT_EQ(line.Evaluate(1.0f), 2.0f);
    // Outside the keys the end values hold; carrying the slope of 2 on would give -2 here and 6 at
    // time 3.
    EXPECT_FLOAT_EQ(line.Evaluate(-1.0f), 0.0f);
    EXPECT_FLOAT_EQ(line.Evaluate(3.0f), 4.0f);
    const AnimationCurve ease = AnimationCurve::EaseInOut(0, 0, 1, 1);
    EXPECT_FLOAT_EQ(ease.Evaluate(0.5f), 0.5f);
    // With flat ends the curve is 3t² - 2t³, which gives 0.028 at 0.1, while a straight line would
    // give 0.1. The middle value alone could not tell the two apart.
    EXPECT_LT(ease.Evaluate(0.1f), 0.1f);
}

}  // namespace
}  // namespace wb
