/*
 * Runs small scenes through the physics step and checks where bodies end up, which contacts are
 * reported and what rays hit. The fixture runs one fixed step of 0.02 s per frame, so Step(n)
 * means n steps. ContactLog behaviours write the events they receive into a log shared through the
 * fixture, which Count and First search by the receiving node's name. A scene is built first, then
 * stepped, then compared with the log and the final positions. Many expected numbers come from a
 * planet of radius 8 at the origin or a thin shield in front of it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/SphereFieldCollider.h"
#include "engine/tween/Tween.h"

namespace wb::test {
namespace {

// These are layer numbers, not masks. A ray mask has one bit for each layer: `1u << kPlanetLayer`
// is 256.
constexpr int kPlanetLayer = 8;
constexpr int kShieldLayer = 9;
constexpr int kWeaponLayer = 10;

// Holds copies of names and positions rather than pointers, so a record can still be read after
// its nodes are destroyed. For a trigger event `hitNode` is empty, and `point` and `normal` are
// zero.
struct ContactRecord {
    bool trigger = false;
    std::string self;   // node the behaviour sits on
    std::string other;  // other collider's node
    std::string otherTag;
    // Differs from `other` when the collider sits on a child of the body's node: with a hull under
    // a rocket, `other` is `Hull` and this is `Rocket`.
    std::string hitNode;  // Collision::node
    Vec3 point{0.0f};
    Vec3 normal{0.0f};
    Vec3 selfPosition{0.0f};  // where the receiving node was when told
    int64_t frame = 0;
};

enum class OnContact { Nothing, Destroy, Deactivate };

/// Logs every physics event it receives into a log shared by all its copies, and can despawn its node.
class ContactLog : public Cloneable<ContactLog, Behaviour> {
  public:
    ContactLog() = default;
    ContactLog(std::shared_ptr<std::vector<ContactRecord>> sharedLog, OnContact then = OnContact::Nothing)
        : log(std::move(sharedLog)), action(then) {}

    std::shared_ptr<std::vector<ContactRecord>> log = std::make_shared<std::vector<ContactRecord>>();
    OnContact action = OnContact::Nothing;

    void OnCollisionEnter(const Collision& c) override {
        log->push_back({false, GetNode().name, c.collider->GetNode().name, c.tag, c.node->name, c.point,
                        c.normal, GetNode().Position(), Time().frameCount});
        Act();
    }
    void OnTriggerEnter(Collider& other) override {
        log->push_back({true, GetNode().name, other.GetNode().name, other.Tag(), "", Vec3{0.0f}, Vec3{0.0f},
                        GetNode().Position(), Time().frameCount});
        Act();
    }

  private:
    // Called after the record is written but still inside the physics callback, so the node goes
    // away while its events are being delivered.
    void Act() {
        if (action == OnContact::Destroy) {
            Destroy(GetNode());
        } else if (action == OnContact::Deactivate) {
            GetNode().SetActive(false);
        }
    }
};

/// Adds a force toward the world origin every frame (the electric bomb's pull).
class PullToCentre : public Cloneable<PullToCentre, Behaviour> {
  public:
    float strength = 2.5f;
    // The force is added again each frame, which is each step in this fixture. The node's position
    // serves as the direction away from the origin, so the pull is right only for a planet that
    // sits there.
    void Update() override {
        if (auto* rb = GetNode().GetComponent<Rigidbody>()) {
            rb->AddForce(SafeNormalize(GetNode().Position()) * -strength);
        }
    }
};

class PhysicsStep : public EngineFixture {
  protected:
    PhysicsStep() : EngineFixture(OneStepPerFrame()) {}

    // Projectile hands this same log to each node it makes, so the events of all of them stand in
    // one list in the order they were told.
    std::shared_ptr<std::vector<ContactRecord>> log = std::make_shared<std::vector<ContactRecord>>();

    // Counts by the node that was told, not by what it hit. Collisions and trigger events are
    // counted apart; pass `trigger` for the latter.
    int Count(const std::string& self, bool trigger = false) const {
        int n = 0;
        for (const auto& r : *log) {
            n += (r.self == self && r.trigger == trigger) ? 1 : 0;
        }
        return n;
    }
    // Finds the earliest record, be it collision or trigger, and null if the node was told
    // nothing, so check Count before using it. The pointer leads into the vector: a further event
    // or a clear may make it invalid.
    const ContactRecord* First(const std::string& self) const {
        for (const auto& r : *log) {
            if (r.self == self) {
                return &r;
            }
        }
        return nullptr;
    }

    // Sets no radius; the numbers in the tests rest on the collider's default of 8. The planet has
    // no Rigidbody, so a hit on it reports the planet's own node.
    SphereFieldCollider& Planet() {
        Node& n = world().CreateNode("Planet");
        n.layer = kPlanetLayer;
        n.tag = "Planet";
        return n.AddComponent<SphereFieldCollider>();
    }

    /// A thin box shield facing z at `z`, on a kinematic body (as the shield ship carries it).
    Node& Shield(float z, float thickness = 0.05f) {
        // The box is centred on `z`, so with z = -9 and a thickness of 0.05 the face toward the
        // shots is at -9 - 0.025 = -9.025. The body sits on the parent at the origin, so moving
        // the parent carries the shield along.
        Node& ship = world().CreateNode("ShieldShip");
        ship.AddComponent<Rigidbody>().settings.isKinematic = true;
        Node& shield = ship.CreateChild("Shield");
        shield.tag = "shield";
        shield.layer = kShieldLayer;
        shield.localPosition = {0.0f, 0.0f, z};
        shield.AddComponent<BoxCollider>().settings.size = {4.0f, 4.0f, thickness};
        return shield;
    }

    // Gravity is left at its default, off, so a projectile flies straight unless a test adds a
    // pull. The body is returned so that the test can read its position and velocity after
    // stepping.
    Rigidbody& Projectile(const std::string& name, Vec3 position, Vec3 velocity, float radius = 0.1f,
                          OnContact action = OnContact::Nothing, bool trigger = false) {
        Node& n = world().CreateNode(name);
        n.layer = kWeaponLayer;
        n.localPosition = position;
        auto& sphere = n.AddComponent<SphereCollider>();
        sphere.settings.radius = radius;
        sphere.settings.isTrigger = trigger;
        auto& rb = n.AddComponent<Rigidbody>();
        rb.velocity = velocity;
        n.AddComponent<ContactLog>(log, action);
        return rb;
    }
};

TEST_F(PhysicsStep, BodyFlyingAtThePlanetReportsOneContactOnItsSurface) {
    Planet();
    Rigidbody& rock = Projectile("Rock", {0.0f, 0.0f, -20.0f}, {0.0f, 0.0f, 5.0f}, 0.3f);
    // The rock touches when its centre is at z = -8.3, after 11.7 / 5 = 2.34 s. The remaining 1.66
    // s check that lying on the surface does not count as a new contact.
    StepSeconds(4.0);

    ASSERT_EQ(Count("Rock"), 1);
    const ContactRecord& c = *First("Rock");
    EXPECT_NEAR(glm::length(c.point), 8.0f, 0.02f);
    EXPECT_NEAR(c.point.z, -8.0f, 0.02f);
    EXPECT_TRUE(ApproxEqual(c.normal, Vec3{0.0f, 0.0f, -1.0f}, 1e-3f));
    EXPECT_EQ(c.otherTag, "Planet");
    EXPECT_EQ(c.hitNode, "Planet");
    // The rock stops on the surface instead of sinking in.
    EXPECT_NEAR(rock.Position().z, -8.3f, 0.03f);
    EXPECT_NEAR(rock.velocity.z, 0.0f, 1e-4f);
}

struct TunnelCase {
    const char* name;
    float speed;
    bool shield;  // else the planet
    bool trigger;
};

// GoogleTest finds this through the namespace of its argument and prints the name in failures
// instead of the struct's bytes. It has to stay in the same namespace as TunnelCase.
void PrintTo(const TunnelCase& c, std::ostream* os) {
    *os << c.name;
}

class NoTunnelling : public PhysicsStep, public ::testing::WithParamInterface<TunnelCase> {};

// Many start offsets, so that the surface falls at every phase within a step.
TEST_P(NoTunnelling, FastProjectilesNeverPassThrough) {
    const TunnelCase& tc = GetParam();
    if (tc.shield) {
        Shield(-9.0f);
    } else {
        Planet();
    }
    // The side that shots flying toward +z meet first. At y = 0.4, the highest lane, the planet
    // curves away by only 0.01, so one value serves all three lanes.
    const float surface = tc.shield ? -9.025f : -8.0f;
    // The lanes are 0.2 apart and the shots have a radius of 0.1, so they could touch one another
    // and add contacts that the counts below do not expect.
    wb::Physics().IgnoreLayerCollision(kWeaponLayer, kWeaponLayer);
    constexpr int kShots = 12;
    std::vector<Rigidbody*> shots;
    for (int i = 0; i < kShots; ++i) {
        // Spreads the starts over the distance covered in one step. At 60 units a second a step is
        // 1.2, so the twelve shots start 0.1 apart. A shot 0.2 across and a shield 0.05 thick
        // overlap for only 0.25 of that, so looking at end positions alone would miss many of
        // them.
        const float phase = tc.speed * 0.02f * static_cast<float>(i) / kShots;
        shots.push_back(&Projectile("Shot" + std::to_string(i),
                                    {0.0f, 0.2f * static_cast<float>(i % 3), -30.0f - phase},
                                    {0.0f, 0.0f, tc.speed}, 0.1f, OnContact::Nothing, tc.trigger));
    }
    // 30 / speed seconds would carry an unhindered shot from z = -30 to the origin, well past
    // either surface. The extra half second covers the start offsets and shows that a stopped shot
    // is not reported twice.
    StepSeconds(30.0 / tc.speed + 0.5);
    for (int i = 0; i < kShots; ++i) {
        const std::string name = "Shot" + std::to_string(i);
        ASSERT_EQ(Count(name, tc.trigger), 1) << name;
        const ContactRecord& c = *First(name);
        EXPECT_EQ(c.otherTag, tc.shield ? "shield" : "Planet") << name;
        // At the moment it is told, the shot is at the surface, not beyond it.
        EXPECT_NEAR(c.selfPosition.z, surface - 0.1f, 0.03f) << name;
        // A trigger event carries no point or normal, and a trigger shot flies on, so these checks
        // are for solid shots only.
        if (!tc.trigger) {
            EXPECT_NEAR(c.point.z, surface, 0.02f) << name;
            // From the surface toward the shot.
            EXPECT_TRUE(ApproxEqual(c.normal, tc.shield ? -kForward : glm::normalize(c.point), 1e-3f))
                << name;
            EXPECT_LT(shots[static_cast<size_t>(i)]->Position().z, surface) << name;
        }
    }
}

// In one step of 0.02 s these speeds cover 0.3, 1.2 and 8 units. The last jumps from well in front
// of the shield to far behind it.
INSTANTIATE_TEST_SUITE_P(Speeds, NoTunnelling,
                         ::testing::Values(TunnelCase{"BombPlanet", 15.0f, false, false},
                                           TunnelCase{"ShellPlanet", 60.0f, false, false},
                                           TunnelCase{"BombShield", 15.0f, true, false},
                                           TunnelCase{"ShellShield", 60.0f, true, false},
                                           TunnelCase{"TriggerShellPlanet", 60.0f, false, true},
                                           TunnelCase{"TriggerShellShield", 60.0f, true, true},
                                           TunnelCase{"VeryFastShield", 400.0f, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsStep, CapsuleAndBoxProjectilesStopAtTheShieldAndThePlanet) {
    Shield(-9.0f);
    Planet();
    Node& capsule = world().CreateNode("Capsule");
    capsule.localPosition = {0.0f, 0.0f, -20.0f};
    auto& cap = capsule.AddComponent<CapsuleCollider>();
    cap.settings.radius = 0.1f;
    cap.settings.height = 0.8f;
    // Axis 2 is z, the line of flight. The height includes the round ends, so the capsule reaches
    // 0.8 / 2 = 0.4 ahead of its centre, which is the offset checked below.
    cap.settings.direction = 2;
    capsule.AddComponent<Rigidbody>().velocity = {0.0f, 0.0f, 60.0f};
    capsule.AddComponent<ContactLog>(log);

    Node& box = world().CreateNode("Box");
    box.localPosition = {3.0f, 3.0f, -8.0f};  // beside the shield, straight at the planet
    box.localRotation = Euler(30.0f, 40.0f, 0.0f);
    box.AddComponent<BoxCollider>().settings.size = {0.2f, 0.2f, 0.6f};
    // The box starts about 9.06 from the centre and covers 1.2 a step, so it meets the planet
    // within its first step.
    box.AddComponent<Rigidbody>().velocity = SafeNormalize(-box.localPosition) * 60.0f;
    box.AddComponent<ContactLog>(log);

    StepSeconds(1.0);
    ASSERT_EQ(Count("Capsule"), 1);
    EXPECT_EQ(First("Capsule")->otherTag, "shield");
    EXPECT_NEAR(First("Capsule")->point.z, -9.025f, 0.02f);
    EXPECT_NEAR(capsule.Position().z, -9.025f - 0.4f, 0.03f);
    ASSERT_EQ(Count("Box"), 1);
    EXPECT_EQ(First("Box")->otherTag, "Planet");
    EXPECT_NEAR(glm::length(First("Box")->point), 8.0f, 0.05f);
    // Only a bound, because a corner or edge of the turned box touches first and the height of its
    // centre depends on how it lies.
    EXPECT_GT(glm::length(box.Position()), 8.0f);
}

TEST_F(PhysicsStep, PulledBombLandsOnceAndRestsOnTheSurface) {
    Planet();
    Rigidbody& bomb = Projectile("Bomb", {0.0f, 30.0f, 0.0f}, {0.0f, -15.0f, 0.0f}, 0.25f);
    bomb.GetNode().AddComponent<PullToCentre>();
    // The centre has 21.75 to fall at 15 units a second or more, which takes under 1.5 s. For the
    // rest of the time the pull presses the bomb on the surface, where a small bounce would be
    // logged as a second contact.
    StepSeconds(6.0);
    EXPECT_EQ(Count("Bomb"), 1);
    EXPECT_NEAR(bomb.Position().y, 8.25f, 0.03f);
}

// Used to sink into the crater wall: a body touching the floor and moving along it was not swept at all.
TEST_F(PhysicsStep, BodySlidingAcrossACraterStaysOutOfItsWalls) {
    SphereFieldCollider& planet = Planet();
    planet.Carve({0.0f, 8.0f, 0.0f}, 3.0f);  // a bowl whose floor is 5 from the centre
    wb::Physics().settings.friction = 0.0f;  // keep it sliding all over the bowl
    // The centre starts above the floor at y = 5 by the ball's radius of 0.2 and a gap of 0.005,
    // so it begins almost touching and moves mostly sideways.
    Rigidbody& ball = Projectile("Ball", {0.0f, 5.0f + 0.2f + 0.005f, 0.0f}, {12.0f, 0.0f, 3.0f}, 0.2f);
    ball.GetNode().AddComponent<PullToCentre>().strength = 20.0f;
    float deepest = -1.0f;
    for (int i = 0; i < 100; ++i) {
        Step(1);
        // The field's value is positive inside the solid and is read as a distance here. A ball
        // that just touches has -0.2 at its centre, so the sum is 0 on contact and positive once
        // the ball has sunk in. It is taken after each step because a brief dip would not show at
        // the end.
        deepest = std::max(deepest, planet.ValueAt(ball.Position()) + 0.2f);
    }
    EXPECT_LT(deepest, 0.02f);                    // never more than a hair into the solid
    EXPECT_GT(glm::length(ball.velocity), 1.0f);  // it slides rather than sticks
}

TEST_F(PhysicsStep, FrictionHoldsALandedBombOnACraterWall) {
    // The wall at x = 0.7 leans about 21 degrees against the pull toward the centre: friction 0.6 holds
    // up to 31 degrees, and without friction the bomb slides to the bottom of the bowl.
    for (const float friction : {0.6f, 0.0f}) {
        // Both rounds use the same node names, so the log is cleared here and the planet and bomb
        // are destroyed at the end; otherwise the second round would count the first one's
        // contact.
        log->clear();
        SphereFieldCollider& planet = Planet();
        planet.Carve({0.0f, 8.0f, 0.0f}, 3.0f);
        wb::Physics().settings.friction = friction;
        Rigidbody& bomb = Projectile("Bomb", {0.7f, 20.0f, 0.0f}, {0.0f, -15.0f, 0.0f}, 0.1f);
        bomb.GetNode().AddComponent<PullToCentre>();
        StepSeconds(3.0);
        ASSERT_EQ(Count("Bomb"), 1) << friction;
        if (friction > 0.0f) {
            EXPECT_NEAR(bomb.Position().x, First("Bomb")->selfPosition.x, 0.01f);  // where it landed
            EXPECT_TRUE(ApproxEqual(bomb.velocity, Vec3{0.0f}, 1e-4f));
        } else {
            // Sliding down means moving toward x = 0, the bottom of the bowl.
            EXPECT_LT(bomb.Position().x, 0.3f);
        }
        Destroy(planet.GetNode());
        Destroy(bomb.GetNode());
    }
}

TEST_F(PhysicsStep, TweenDrivenKinematicBodyReportsItsContacts) {
    Planet();
    // The shield is 4 wide, so at x = 3 it spans 1 to 5, clear of a rocket of radius 0.2 flying
    // along x = 0.
    Shield(-9.0f).Parent()->localPosition = {3.0f, 0.0f, 0.0f};  // offset: the rocket passes beside it
    Node& rocket = world().CreateNode("SmallRocket");
    rocket.localPosition = {0.0f, 0.0f, -20.0f};
    rocket.AddComponent<SphereCollider>().settings.radius = 0.2f;
    rocket.AddComponent<Rigidbody>().settings.isKinematic = true;
    rocket.AddComponent<ContactLog>(log);
    // The tween moves the node itself and the test sets no velocity, so the step has to work out
    // the path from where the body was and where it is now.
    tween::Move(rocket, Vec3{0.0f, 0.0f, 0.0f}, 1.0f);
    StepSeconds(1.5);
    ASSERT_EQ(Count("SmallRocket"), 1);  // inside the planet it stays in contact: no second report
    const ContactRecord& c = *First("SmallRocket");
    EXPECT_EQ(c.otherTag, "Planet");
    EXPECT_NEAR(c.point.z, -8.0f, 0.03f);
    EXPECT_EQ(Count("Planet"), 0);  // the planet node has no behaviour to tell

    // And against the shield, which it now crosses.
    log->clear();
    Node& second = world().CreateNode("SecondRocket");
    second.localPosition = {3.0f, 0.0f, -20.0f};
    second.AddComponent<SphereCollider>().settings.radius = 0.2f;
    second.AddComponent<Rigidbody>().settings.isKinematic = true;
    second.AddComponent<ContactLog>(log);
    // The end point is behind the shield but still about 9.01 from the origin, so with its radius
    // of 0.2 the rocket stays clear of the planet and the shield is its only contact.
    tween::Move(second, Vec3{3.0f, 0.0f, -8.5f}, 0.5f);
    StepSeconds(1.0);
    ASSERT_EQ(Count("SecondRocket"), 1);
    EXPECT_EQ(First("SecondRocket")->otherTag, "shield");
    EXPECT_NEAR(First("SecondRocket")->point.z, -9.025f, 0.03f);
}

TEST_F(PhysicsStep, TriggerEntryFiresOnceOnBothSides) {
    Node& zone = world().CreateNode("Zone");
    auto& sphere = zone.AddComponent<SphereCollider>();
    sphere.settings.radius = 2.0f;
    sphere.settings.isTrigger = true;
    zone.AddComponent<ContactLog>(log);
    Rigidbody& body = Projectile("Visitor", {0.0f, 0.0f, -10.0f}, {0.0f, 0.0f, 5.0f});
    // Four seconds at 5 units a second take the visitor from z = -10 to 10, and the zone reaches
    // only from -2 to 2.
    StepSeconds(4.0);  // through the zone and out the other side
    EXPECT_EQ(Count("Visitor", true), 1);
    EXPECT_EQ(Count("Zone", true), 1);
    EXPECT_EQ(Count("Visitor", false), 0);
    EXPECT_GT(body.Position().z, 5.0f);  // a trigger blocks nothing
    EXPECT_EQ(First("Zone")->other, "Visitor");
}

TEST_F(PhysicsStep, LayerMatrixAndRayMasksIncludeAndExclude) {
    Planet();
    Node& shield = Shield(-9.0f);
    PhysicsWorld& physics = wb::Physics();
    physics.IgnoreLayerCollision(kWeaponLayer, kShieldLayer);
    // Set with the layers in one order and read in the other: the pair has no direction.
    EXPECT_TRUE(physics.GetIgnoreLayerCollision(kShieldLayer, kWeaponLayer));
    Rigidbody& rocket = Projectile("Rocket", {0.0f, 0.0f, -20.0f}, {0.0f, 0.0f, 20.0f});
    StepSeconds(1.5);
    ASSERT_EQ(Count("Rocket"), 1);
    EXPECT_EQ(First("Rocket")->otherTag, "Planet");  // passed the shield, stopped on the planet
    Destroy(rocket.GetNode());

    const Vec3 from{0.0f, 0.0f, -30.0f};
    const Vec3 down{0.0f, 0.0f, 1.0f};
    struct Case {
        uint32_t mask;
        bool triggers;
        const char* expected;  // tag, or "" for a miss
    };
    // Along this ray the shield's face at z = -9.025 comes before the planet at z = -8, so the
    // shield is the answer whenever its layer is in the mask. An empty mask hits nothing.
    const Case cases[] = {
        {kAllLayers, false, "shield"},
        {1u << kPlanetLayer, false, "Planet"},
        {(1u << kPlanetLayer) | (1u << kShieldLayer), false, "shield"},
        {1u << kWeaponLayer, false, ""},
        {0u, false, ""},
    };
    for (const Case& c : cases) {
        const auto hit = physics.Raycast(from, down, 200.0f, c.mask, c.triggers);
        EXPECT_EQ(hit ? hit->tag : std::string(), c.expected) << "mask " << c.mask;
    }
    EXPECT_FALSE(physics.Raycast(from, down, 20.0f, 1u << kPlanetLayer));  // the surface is 22 away
    ASSERT_TRUE(physics.Raycast(from, down, 22.01f, 1u << kPlanetLayer));

    // A trigger is skipped unless asked for.
    shield.GetComponent<BoxCollider>()->settings.isTrigger = true;
    EXPECT_EQ(physics.Raycast(from, down, 200.0f)->tag, "Planet");
    EXPECT_EQ(physics.Raycast(from, down, 200.0f, kAllLayers, true)->tag, "shield");
}

TEST_F(PhysicsStep, RaysFollowAShieldMovedBetweenSteps) {
    // Rays between two steps must see a shield where a tween or code put it a moment ago, whichever
    // node along its parents moved.
    PhysicsWorld& physics = wb::Physics();
    Node& holder = world().CreateNode("Holder");
    Node& ship = holder.CreateChild("Ship");
    Node& shield = ship.CreateChild("Shield");
    shield.tag = "shield";
    shield.AddComponent<BoxCollider>().settings.size = {2.0f, 2.0f, 0.05f};
    Node& elsewhere = world().CreateNode("Elsewhere");
    elsewhere.localPosition = {0.0f, 0.0f, -5.0f};
    const Vec3 down{0.0f, 0.0f, 1.0f};
    // Gives -1 both for no hit and for a hit on anything but the shield.
    const auto distanceAt = [&](Vec3 from) {
        const auto hit = physics.Raycast(from, down, 100.0f, kAllLayers);
        return hit && hit->tag == "shield" ? hit->distance : -1.0f;
    };
    // From z = -10 to the centre plane is 10, less half the thickness of 0.05: 9.975.
    EXPECT_NEAR(distanceAt({0.0f, 0.0f, -10.0f}), 9.975f, 1e-3f);
    struct Move {
        const char* what;
        std::function<void()> apply;
        Vec3 from;
        float expected;  // -1: the ray misses the shield
    };
    // The moves add up, each starting from where the one before left the nodes. Moving the root
    // puts the shield at z = 2, so 12 - 0.025 = 11.975. After the quarter turn its width of 2 lies
    // along the ray: 12 - 1 = 11. Doubling that width gives 12 - 2 = 10. The last move keeps the
    // ship's local position under a parent at z = -5, which drops the holder's offset: 5 - 2 = 3.
    const Move moves[] = {
        {"root moved",
         [&] {
             holder.localPosition = {0.0f, 0.0f, 2.0f};
         },
         {0.0f, 0.0f, -10.0f},
         11.975f},
        {"middle moved",
         [&] {
             ship.localPosition = {3.0f, 0.0f, 0.0f};
         },
         {0.0f, 0.0f, -10.0f},
         -1.0f},
        {"same ray, moved across", [] {}, {3.0f, 0.0f, -10.0f}, 11.975f},
        {"own node turned",
         [&] { shield.localRotation = AngleAxis(90.0f, kUp); },
         {3.0f, 0.0f, -10.0f},
         11.0f},
        {"own node scaled",
         [&] {
             shield.localScale = {2.0f, 1.0f, 1.0f};
         },
         {3.0f, 0.0f, -10.0f},
         10.0f},
        {"reparented in place", [&] { ship.SetParent(&elsewhere, false); }, {3.0f, 0.0f, -10.0f}, 3.0f},
    };
    // One ray is cast after each move with no step between, so a pose kept from an earlier ray
    // would give the wrong distance.
    for (const Move& m : moves) {
        m.apply();
        EXPECT_NEAR(distanceAt(m.from), m.expected, 1e-3f) << m.what;
    }
}

TEST_F(PhysicsStep, RayIntoAFreshlyCarvedCraterHitsItsFloor) {
    SphereFieldCollider& planet = Planet();
    const Vec3 from{0.0f, 20.0f, 0.0f};
    const Vec3 down{0.0f, -1.0f, 0.0f};
    auto hit = Raycast(from, down, 100.0f);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->point.y, 8.0f, 1e-3f);

    planet.Carve({0.0f, 8.0f, 0.0f}, 2.0f);  // no step, no frame: the next ray already sees it
    hit = Raycast(from, down, 100.0f);
    ASSERT_TRUE(hit);
    // The carved ball is centred on the old surface at y = 8 with radius 2, so the floor is at 6
    // and the ray from y = 20 travels 14.
    EXPECT_NEAR(hit->point.y, 6.0f, 1e-3f);
    EXPECT_NEAR(hit->distance, 14.0f, 1e-3f);
    EXPECT_TRUE(ApproxEqual(hit->normal, kUp, 1e-2f));

    // Inside a tunnel: a ray along it meets the far wall.
    planet.Carve({0.0f, 0.0f, 0.0f}, 3.0f);
    // The ray starts in the hollow at the centre and meets its wall from within, so the hit is at
    // the carved radius of 3 and the normal points back at the start.
    hit = Raycast(Vec3{0.0f}, kRight, 100.0f);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->point.x, 3.0f, 1e-3f);
    EXPECT_TRUE(ApproxEqual(hit->normal, -kRight, 1e-2f));
}

TEST_F(PhysicsStep, ColliderOnAChildReportsItsBodysNode) {
    Node& rocket = world().CreateNode("Rocket");
    rocket.tag = "Weapon";
    rocket.localPosition = {0.0f, 0.0f, 5.0f};
    rocket.AddComponent<Rigidbody>().settings.isKinematic = true;
    rocket.AddComponent<ContactLog>(log);
    Node& hull = rocket.CreateChild("Hull");
    hull.tag = "Hull";
    hull.AddComponent<SphereCollider>().settings.radius = 0.5f;
    hull.AddComponent<ContactLog>(log);

    auto hit = Raycast(Vec3{0.0f}, kForward, 100.0f);
    ASSERT_TRUE(hit);
    // `node` is the one whose body moves the collider, while `collider` and `tag` belong to the
    // hull that the ray touched.
    EXPECT_EQ(hit->node, &rocket);
    EXPECT_EQ(&hit->collider->GetNode(), &hull);
    EXPECT_EQ(hit->tag, "Hull");
    EXPECT_EQ(hit->rigidbody, rocket.GetComponent<Rigidbody>());
    EXPECT_NEAR(hit->distance, 4.5f, 1e-4f);

    // Without a body the collider's own node is the hit node.
    rocket.GetComponent<Rigidbody>()->SetEnabled(false);
    hit = Raycast(Vec3{0.0f}, kForward, 100.0f);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->node, &hull);
    rocket.GetComponent<Rigidbody>()->SetEnabled(true);

    // Contacts reach the behaviours on the collider's node and on the body's node.
    Rigidbody& shot = Projectile("Shot", {0.0f, 0.0f, -5.0f}, {0.0f, 0.0f, 20.0f});
    StepSeconds(1.0);
    EXPECT_EQ(Count("Hull"), 1);
    EXPECT_EQ(Count("Rocket"), 1);
    ASSERT_EQ(Count("Shot"), 1);
    EXPECT_EQ(First("Shot")->hitNode, "Rocket");
    EXPECT_EQ(First("Shot")->other, "Hull");
    EXPECT_NEAR(shot.Position().z, 4.5f - 0.1f, 0.03f);
}

TEST_F(PhysicsStep, RayHitFollowsBodiesAndParentsAsTheyChange) {
    // The body a collider moves with is remembered between casts: every change below must be seen.
    Node& rocket = world().CreateNode("Rocket");
    rocket.AddComponent<Rigidbody>().settings.isKinematic = true;
    Node& carrier = world().CreateNode("Carrier");
    Rigidbody& carrierBody = carrier.AddComponent<Rigidbody>();
    carrierBody.settings.isKinematic = true;
    Node& hull = rocket.CreateChild("Hull");
    hull.localPosition = {0.0f, 0.0f, 5.0f};
    hull.AddComponent<SphereCollider>().settings.radius = 0.5f;
    Rigidbody* ownBody = nullptr;

    // One history rather than separate cases: each change works on the scene left by the one
    // before, and `ownBody` is set by the third and used by the fourth, so the order must stay.
    // Rocket and carrier both sit at the origin, so the hull stays at z = 5 and only the owner
    // changes. Expected is the nearest enabled body on the hull or above it; without one, the
    // hull's own node.
    const struct {
        const char* change;
        std::function<void()> apply;
        Node* expected;
        bool withBody;
    } steps[] = {
        {"on the rocket", [] {}, &rocket, true},
        {"moved under the carrier", [&] { hull.SetParent(&carrier); }, &carrier, true},
        {"a body of its own",
         [&] {
             ownBody = &hull.AddComponent<Rigidbody>();
             ownBody->settings.isKinematic = true;
         },
         &hull, true},
        {"its own body disabled", [&] { ownBody->SetEnabled(false); }, &carrier, true},
        {"the carrier's body disabled", [&] { carrierBody.SetEnabled(false); }, &hull, false},
        {"back under the rocket", [&] { hull.SetParent(&rocket); }, &rocket, true},
        {"the rocket inactive, the hull at the root",
         [&] {
             hull.SetParent(nullptr);
             rocket.SetActive(false);
         },
         &hull, false},
        {"the carrier's body enabled, the hull under it",
         [&] {
             carrierBody.SetEnabled(true);
             hull.SetParent(&carrier);
         },
         &carrier, true},
    };
    for (const auto& step : steps) {
        step.apply();
        const auto hit = Raycast(Vec3{0.0f}, kForward, 100.0f);
        ASSERT_TRUE(hit) << step.change;
        EXPECT_EQ(&hit->collider->GetNode(), &hull) << step.change;
        EXPECT_EQ(hit->node, step.expected) << step.change;
        EXPECT_EQ(hit->rigidbody != nullptr, step.withBody) << step.change;
    }
}

TEST_F(PhysicsStep, BodyCarriesItsChildCollidersAndStopsWhenOneTouches) {
    Planet();
    Node& ship = world().CreateNode("Ship");
    ship.localPosition = {0.0f, 20.0f, 0.0f};
    auto& rb = ship.AddComponent<Rigidbody>();
    rb.velocity = {0.0f, -10.0f, 0.0f};
    rb.angularVelocity = {0.0f, 2.0f,
                          0.0f};  // spinning about the line of flight does not move the child off it
    ship.AddComponent<ContactLog>(log);
    Node& nose = ship.CreateChild("Nose");
    // Only this child has a collider. With a radius of 0.2 it touches when its centre is at y =
    // 8.2, and the ship, 1 above it, has to stop at 9.2.
    nose.localPosition = {0.0f, -1.0f, 0.0f};
    nose.AddComponent<SphereCollider>().settings.radius = 0.2f;
    StepSeconds(2.0);
    ASSERT_EQ(Count("Ship"), 1);
    EXPECT_NEAR(First("Ship")->point.y, 8.0f, 0.02f);
    EXPECT_NEAR(nose.Position().y, 8.2f, 0.03f);
    EXPECT_NEAR(ship.Position().y, 9.2f, 0.03f);
}

TEST_F(PhysicsStep, CallbackThatDespawnsItsNodeEndsItsEventsSafely) {
    for (const OnContact action : {OnContact::Destroy, OnContact::Deactivate}) {
        log->clear();
        SphereFieldCollider& planet = Planet();
        // With its front face at z = -8.325 and the planet's surface at -8, the jump below from
        // -12 to -7.5 meets both in this order.
        Node& shield = Shield(-8.3f);  // just above the surface: both are crossed within one step
        Node& rocket = world().CreateNode("Rocket");
        rocket.localPosition = {0.0f, 0.0f, -12.0f};
        rocket.AddComponent<SphereCollider>().settings.radius = 0.1f;
        rocket.AddComponent<Rigidbody>().settings.isKinematic = true;
        rocket.AddComponent<ContactLog>(log, action);
        rocket.AddComponent<ContactLog>(log);  // a second behaviour on the node is not told either
        // Gives the body a starting place, so that the jump that follows is seen as movement
        // between two steps.
        Step(1);
        rocket.localPosition = {0.0f, 0.0f, -7.5f};  // one step's move through shield and surface
        Step(2);
        // Two contacts and two behaviours could make four records. The first callback removes the
        // node, so the rest stay untold and one is left.
        ASSERT_EQ(Count("Rocket"), 1);
        EXPECT_EQ(First("Rocket")->otherTag, "shield");  // the earlier contact comes first
        Destroy(planet.GetNode());
        Destroy(*shield.Parent());
        // A destroyed rocket is gone already, but one that was only switched off is still in the
        // world and would stay for the next round.
        if (action == OnContact::Deactivate) {
            Destroy(rocket);
        }
        Step(1);
    }
}

TEST_F(PhysicsStep, NothingMovesWhileTimeStandsStill) {
    Planet();
    // The gap to the surface is 8.5 - 0.1 - 8 = 0.4, two steps at this speed, so a single step
    // taken by mistake would be seen, and five steps are enough to land once time runs again.
    Rigidbody& body = Projectile("Rock", {0.0f, 0.0f, -8.5f}, {0.0f, 0.0f, 10.0f});
    body.angularVelocity = {0.0f, 3.0f, 0.0f};
    Time().timeScale = 0.0f;
    Step(60);
    // Compared exactly, with no tolerance: the body must not have been moved at all.
    EXPECT_EQ(body.Position(), Vec3(0.0f, 0.0f, -8.5f));
    EXPECT_EQ(body.GetNode().Rotation(), kIdentity);
    EXPECT_TRUE(log->empty());
    Time().timeScale = 1.0f;
    Step(5);
    EXPECT_EQ(Count("Rock"), 1);
}

TEST_F(PhysicsStep, ForcesAreMassScaledAndAngularVelocityTurnsTheNode) {
    Node& n = world().CreateNode("Body");
    auto& rb = n.AddComponent<Rigidbody>();
    rb.settings.mass = 2.0f;
    // Any angular drag would leave the turn short of the half turn that is checked below.
    rb.settings.angularDrag = 0.0f;
    rb.angularVelocity = {0.0f, glm::pi<float>(), 0.0f};  // half a turn per second
    for (int i = 0; i < 50; ++i) {                        // one second of steps
        // A force lasts for one step, so it is added before each. Force 4 on mass 2 gives an
        // acceleration of 2, and a velocity of 2 after one second.
        rb.AddForce({4.0f, 0.0f, 0.0f});
        Step(1);
    }
    EXPECT_NEAR(rb.velocity.x, 2.0f, 1e-4f);
    // The velocity is updated before the position, so step k moves the node by 0.02 * 0.04 * k.
    // Summed over 50 steps that is 0.0008 * 1275 = 1.02, where continuous motion would give 1.0.
    EXPECT_NEAR(n.Position().x, 0.02f * 0.02f * 2.0f * (50.0f * 51.0f / 2.0f), 1e-3f);
    EXPECT_TRUE(ApproxEqual(n.Forward(), -kForward, 1e-3f));

    // Drag takes its share per second; an impulse changes the velocity at once.
    rb.settings.drag = 1.0f;
    rb.velocity = {0.0f, 0.0f, 0.0f};
    rb.AddForce({0.0f, 2.0f, 0.0f}, ForceMode::Impulse);
    Step(1);
    // Impulse 2 on mass 2 changes the velocity by 1 without the step length coming in. One step of
    // drag 1 then takes 2 percent, leaving 0.98.
    EXPECT_NEAR(rb.velocity.y, 1.0f * (1.0f - 0.02f), 1e-5f);

    // Gravity only when asked for.
    rb.settings.drag = 0.0f;
    rb.velocity = Vec3{0.0f};
    Step(1);
    EXPECT_EQ(rb.velocity, Vec3{0.0f});
    rb.settings.useGravity = true;
    Step(1);
    // One step of gravity adds 9.81 * 0.02 = 0.1962 downward; the mass of 2 does not come into it.
    EXPECT_NEAR(rb.velocity.y, -9.81f * 0.02f, 1e-5f);
}

TEST_F(PhysicsStep, PooledBodyComesBackAtRestWithoutOldContacts) {
    Planet();
    Rigidbody& rock = Projectile("Rock", {0.0f, 0.0f, -10.0f}, {0.0f, 0.0f, 20.0f});
    StepSeconds(0.5);
    ASSERT_EQ(Count("Rock"), 1);
    rock.GetNode().SetActive(false);
    rock.GetNode().localPosition = {0.0f, 0.0f, -10.0f};
    rock.GetNode().SetActive(true);
    // Switching the node off and on resets the velocity, so whoever reuses a body has to set it
    // after activating the node, as the next line does.
    EXPECT_EQ(rock.velocity, Vec3{0.0f});
    rock.velocity = {0.0f, 0.0f, 20.0f};
    StepSeconds(0.5);
    EXPECT_EQ(Count("Rock"), 2);  // a new life, a new first contact
}

TEST_F(PhysicsStep, KinematicBodyPlacedFarAwayIsNotSweptAcrossTheGap) {
    Node& rocket = world().CreateNode("Rocket");
    rocket.localPosition = {0.0f, 0.0f, -20.0f};
    rocket.AddComponent<SphereCollider>().settings.radius = 0.2f;
    rocket.AddComponent<Rigidbody>().settings.isKinematic = true;
    rocket.AddComponent<ContactLog>(log);
    Planet();
    Step(2);
    // A jump of 40 in one step counts as being placed, unlike the 4.5 in the despawn test, which
    // is swept. The planet lies right between the two places, so a sweep would log a contact.
    rocket.localPosition = {0.0f, 0.0f, 20.0f};  // placed on the far side (a pool spawn), not flown there
    Step(2);
    EXPECT_TRUE(log->empty());
}

}  // namespace
}  // namespace wb::test
