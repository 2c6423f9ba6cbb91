#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Random.h"
#include "engine/render/Culling.h"

namespace wb::test {
namespace {

struct Soup {
    std::vector<Vec3> positions;
    std::vector<uint32_t> indices;
};

// Small triangles in the unit ball around `centre`, their face normals within `spreadDegrees` of
// `axis`, wound so that (b - a) x (c - a) is the normal.
Soup MakeSoup(RandomGenerator& random, Vec3 centre, Vec3 axis, float spreadDegrees, int count) {
    Soup soup;
    for (int i = 0; i < count; ++i) {
        const Vec3 tilt = random.OnUnitSphere();
        const float angle = random.Range(0.0f, spreadDegrees);
        const Vec3 n = glm::normalize(AngleAxis(angle, glm::cross(axis, tilt)) * axis);
        const Vec3 t1 = glm::normalize(glm::cross(n, std::abs(n.x) < 0.9f ? kRight : kUp));
        const Vec3 t2 = glm::cross(n, t1);
        const Vec3 p = centre + random.InsideUnitSphere() * 0.9f;
        const auto base = static_cast<uint32_t>(soup.positions.size());
        soup.positions.insert(soup.positions.end(), {p, p + t1 * 0.05f, p + t2 * 0.05f});
        soup.indices.insert(soup.indices.end(), {base, base + 1, base + 2});
    }
    return soup;
}

bool AnyFacesEye(const Soup& soup, Vec3 eye) {
    for (size_t t = 0; t < soup.indices.size(); t += 3) {
        const Vec3 a = soup.positions[soup.indices[t]];
        const Vec3 n =
            glm::cross(soup.positions[soup.indices[t + 1]] - a, soup.positions[soup.indices[t + 2]] - a);
        if (glm::dot(n, eye - a) >= 0.0f) {
            return true;
        }
    }
    return false;
}

// A part reported as facing away never has a triangle facing the eye, for eyes all around it and
// near the boundary where the test is closest; and the test does skip what plainly faces away.
TEST(Culling, APartFacingAwayHasNoFrontFace) {
    RandomGenerator random(11);
    int skipped = 0;
    int tested = 0;
    for (const float spread : {0.0f, 5.0f, 30.0f, 80.0f}) {
        for (int s = 0; s < 20; ++s) {
            const Vec3 centre = random.InsideUnitSphere() * 10.0f;
            const Vec3 axis = random.OnUnitSphere();
            const Soup soup = MakeSoup(random, centre, axis, spread, 60);
            const NormalCone cone = TriangleNormalCone(soup.positions, soup.indices);
            ASSERT_TRUE(cone.Bounded()) << spread;
            for (int e = 0; e < 200; ++e) {
                const Vec3 eye = centre + random.OnUnitSphere() * random.Range(1.05f, 60.0f);
                ++tested;
                if (FacesAwayFrom(cone, centre, 1.0f, eye)) {
                    ++skipped;
                    EXPECT_FALSE(AnyFacesEye(soup, eye)) << "spread " << spread;
                }
            }
            if (spread < 60.0f) {
                EXPECT_TRUE(FacesAwayFrom(cone, centre, 1.0f, centre - axis * 40.0f)) << spread;
            }
            EXPECT_FALSE(FacesAwayFrom(cone, centre, 1.0f, centre + axis * 40.0f));
        }
    }
    EXPECT_GT(skipped, tested / 5) << "the test skips almost nothing";
}

TEST(Culling, NormalsBeyondAHalfSpaceOrAnEyeInsideAreNeverSkipped) {
    RandomGenerator random(5);
    // Two faces of a thin wall, back to back: every direction is someone's front.
    Soup wall = MakeSoup(random, Vec3(0.0f), kUp, 0.0f, 1);
    const Soup other = MakeSoup(random, Vec3(0.0f), -kUp, 0.0f, 1);
    wall.indices.push_back(3);
    wall.indices.push_back(4);
    wall.indices.push_back(5);
    wall.positions.insert(wall.positions.end(), other.positions.begin(), other.positions.end());
    EXPECT_FALSE(TriangleNormalCone(wall.positions, wall.indices).Bounded());
    // A triangle of zero area does not widen the cone.
    Soup flat = MakeSoup(random, Vec3(0.0f), kUp, 0.0f, 1);
    flat.positions.insert(flat.positions.end(), {Vec3(1, 0, 0), Vec3(2, 0, 0), Vec3(3, 0, 0)});
    flat.indices.insert(flat.indices.end(), {3, 4, 5});
    const NormalCone cone = TriangleNormalCone(flat.positions, flat.indices);
    ASSERT_TRUE(cone.Bounded());
    EXPECT_LT(cone.sinHalfAngle, 0.01f);
    EXPECT_FALSE(FacesAwayFrom(cone, Vec3(0.0f), 1.0f, Vec3(0.0f, -0.5f, 0.0f))) << "eye inside the bounds";
    EXPECT_FALSE(FacesAwayFrom(NormalCone{}, Vec3(0.0f), 1.0f, Vec3(0.0f, -50.0f, 0.0f))) << "no cone";
    EXPECT_FALSE(TriangleNormalCone({}, {}).Bounded());
}

TEST(Culling, FrustumKeepsSpheresThatReachIntoTheView) {
    // GL's conventions: the camera at the origin looking down -z, 90 degrees wide, near 1, far 100.
    const Frustum f = Frustum::FromClipMatrix(glm::perspective(glm::radians(90.0f), 1.0f, 1.0f, 100.0f));
    struct Case {
        Vec3 centre;
        float radius;
        bool inside;
    };
    const Case cases[] = {
        {{0, 0, -10}, 0.5f, true},     // in the middle
        {{0, 0, 10}, 2.0f, false},     // behind the camera
        {{0, 0, 10}, 11.5f, true},     // ... but big enough to reach the near plane
        {{20, 0, -10}, 1.0f, false},   // right of the view
        {{11, 0, -10}, 1.5f, true},    // straddling the right plane (at x = 10)
        {{0, -20, -10}, 1.0f, false},  // below
        {{0, 0, -120}, 5.0f, false},   // beyond the far plane
        {{0, 0, -102}, 5.0f, true},    // reaching back into it
    };
    for (const Case& c : cases) {
        EXPECT_EQ(f.Intersects(c.centre, c.radius), c.inside)
            << c.centre.x << " " << c.centre.y << " " << c.centre.z;
    }
}

}  // namespace
}  // namespace wb::test
