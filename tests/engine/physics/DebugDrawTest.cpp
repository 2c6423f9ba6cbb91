/*
 * Installs a DebugDraw that records, then checks what the physics code draws for rays and for
 * moving bodies. Segments and points are stored with their colour, and Of picks out one kind of
 * mark by it. Recording begins when the recorder is built, so whatever a test sets up earlier is
 * left out. The scene is a planet of radius 8 at the origin, which the expected positions follow
 * from.
 */
#include <gtest/gtest.h>

#include <vector>

#include "EngineFixture.h"
#include "engine/core/DebugDraw.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/SphereFieldCollider.h"

namespace wb::test {
namespace {

/// Keeps every segment drawn while it is installed.
class RecordingDraw final : public DebugDraw {
  public:
    struct Segment {
        Vec3 from;
        Vec3 to;
        Color color;
    };
    // The object registers its own address, so it must not be copied, and it has to unregister
    // before it goes away or later drawing would reach a dead object.
    RecordingDraw() { SetDebugDraw(this); }
    ~RecordingDraw() override { SetDebugDraw(nullptr); }
    RecordingDraw(const RecordingDraw&) = delete;
    RecordingDraw& operator=(const RecordingDraw&) = delete;

    void Line(Vec3 from, Vec3 to, Color color) override { segments.push_back({from, to, color}); }
    // Stored as a segment of no length, so that Of can return points and lines in one list. The
    // size is dropped.
    void Point(Vec3 at, float, Color color) override { points.push_back({at, at, color}); }
    void Box(Vec3 min, Vec3 max, Color color) override { segments.push_back({min, max, color}); }
    void BeginFixedStep() override { ++stepsBegun; }
    void EndFixedStep() override { ++stepsEnded; }

    // Lines and boxes are searched each time, points only on request; they then follow the
    // segments in the result, not in the order drawn.
    std::vector<Segment> Of(Color color, bool pointsToo = false) const {
        std::vector<Segment> out;
        for (const Segment& s : segments) {
            if (s.color == color) {
                out.push_back(s);
            }
        }
        for (const Segment& p : pointsToo ? points : std::vector<Segment>{}) {
            if (p.color == color) {
                out.push_back(p);
            }
        }
        return out;
    }

    std::vector<Segment> segments;
    std::vector<Segment> points;
    int stepsBegun = 0;
    int stepsEnded = 0;
};

class PhysicsDebugDraw : public EngineFixture {
  protected:
    PhysicsDebugDraw() : EngineFixture(OneStepPerFrame()) {
        Node& planet = world().CreateNode("Planet");
        planet.AddComponent<SphereFieldCollider>().settings.radius = 8.0f;
    }
};

TEST_F(PhysicsDebugDraw, RaysShowTheirPathAndWhereAndHowTheyHit) {
    RecordingDraw draw;
    const Vec3 origin(0.0f, 0.0f, -30.0f);
    ASSERT_TRUE(Raycast(origin, kForward, 100.0f));
    const auto hits = draw.Of(debug_colors::kRayHit);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].from, origin);
    // From z = -30 the ray meets the sphere at z = -8, so what is drawn is 22 long, not the 100
    // asked for.
    EXPECT_TRUE(ApproxEqual(hits[0].to, Vec3(0.0f, 0.0f, -8.0f), 1e-3f));
    const auto normals = draw.Of(debug_colors::kNormal);
    ASSERT_EQ(normals.size(), 1u);
    EXPECT_EQ(normals[0].from, hits[0].to);
    EXPECT_LT(glm::dot(normals[0].to - normals[0].from, kForward), 0.0f);  // out of the planet
    ASSERT_EQ(draw.Of(debug_colors::kContact, true).size(), 1u);

    // A miss with no end is drawn a fixed length; one with an end, to it.
    EXPECT_FALSE(Raycast(origin, -kForward));
    EXPECT_FALSE(Raycast(origin, kUp, 5.0f));
    const auto misses = draw.Of(debug_colors::kRayMiss);
    ASSERT_EQ(misses.size(), 2u);
    EXPECT_GT(glm::length(misses[0].to - origin), 50.0f);
    EXPECT_NEAR(glm::length(misses[1].to - origin), 5.0f, 1e-4f);
}

TEST_F(PhysicsDebugDraw, AFallingBodyShowsItsSweepsAndWhereItLands) {
    Node& rock = world().CreateNode("Rock");
    rock.localPosition = {0.0f, 12.0f, 0.0f};
    rock.AddComponent<SphereCollider>().settings.radius = 0.5f;
    auto& body = rock.AddComponent<Rigidbody>();
    body.settings.useGravity = false;
    body.velocity = {0.0f, -40.0f, 0.0f};
    RecordingDraw draw;
    // At 40 units a second and 0.02 s a step, the rock moves 0.8 a step. It touches when its
    // centre is at 8.5, 3.5 below the start, so it lands in the fifth of the ten steps.
    Step(10);
    EXPECT_EQ(draw.stepsBegun, 10);  // one step a frame, each marked so the renderer keeps it shown
    EXPECT_EQ(draw.stepsEnded, 10);
    const auto sweeps = draw.Of(debug_colors::kSweep);
    ASSERT_FALSE(sweeps.empty());
    const auto contacts = draw.Of(debug_colors::kContact, true);
    ASSERT_FALSE(contacts.empty());
    EXPECT_NEAR(contacts.front().from.y, 8.0f, 0.05f);  // on the planet's top, under the rock
    EXPECT_NEAR(contacts.front().from.x, 0.0f, 1e-3f);
    for (const auto& normal : draw.Of(debug_colors::kNormal)) {
        EXPECT_GT(normal.to.y, normal.from.y);  // toward the rock
    }
}

}  // namespace
}  // namespace wb::test
