#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

#include "WeaponScene.h"
#include "engine/scene/Node.h"
#include "game/core/GameConfig.h"
#include "game/planet/PlanetMgr.h"
#include "game/util/SimplePool.h"
#include "game/util/TransformUltil.h"

namespace wb::test {
namespace {

constexpr float kDegrees = 180.0f / 3.14159265f;

class LaserShip : public WeaponScene {
  protected:
    /// The active laser ships, in the scene's order.
    std::vector<Node*> Ships() {
        std::vector<Node*> ships;
        for (int i = 0; i < world().RootCount(); ++i) {
            Node* node = world().Root(i);
            if (node->ActiveSelf() && node->name.starts_with("Lasership1 (")) {
                ships.push_back(node);
            }
        }
        return ships;
    }
    Node* Ship() {
        const auto ships = Ships();
        return ships.empty() ? nullptr : ships.front();
    }
    static Node& Beam(Node& ship) { return *TransformUltil::FindTransformRecursive(&ship, "Laser"); }
    std::string Phase() { return StateOf("Lasership1").value("phase", ""); }
    std::string BeamState() { return StateOf("Lasership1").value("beam", ""); }
    /// Launches a ship at the touched point and steps until its beam has just come on.
    Node& LaunchUntilBeam() {
        Launch(WeaponType::LaserShip1, Target());
        Node* ship = Ship();
        EXPECT_NE(ship, nullptr);
        EXPECT_TRUE(StepUntilTrue([&] { return Beam(*ship).ActiveSelf(); }, 15.0));
        return *ship;
    }
    std::map<std::string, int> Made() {
        std::map<std::string, int> made;
        for (const SimplePool::PoolStats& pool : SimplePool::Stats()) {
            made[pool.name] += pool.created;
        }
        return made;
    }
};

TEST_F(LaserShip, ItStartsFarOutTowardTheTouchFacingTheCentreAndSinksToALowOrbitAtThreeUnitsASecond) {
    const Vec3 hit = Target();
    Launch(WeaponType::LaserShip1, hit);
    Node* ship = Ship();
    ASSERT_NE(ship, nullptr);
    EXPECT_NEAR(glm::length(ship->Position() - SafeNormalize(hit) * 35.0f), 0.0f, 1e-3f);
    EXPECT_GT(glm::dot(ship->Forward(), -SafeNormalize(ship->Position())), 0.9999f);
    EXPECT_FALSE(Beam(*ship).ActiveSelf()) << "no beam on the way down";
    EXPECT_EQ(Phase(), "descending");

    const double start = engine().time.time;
    ASSERT_TRUE(StepUntilTrue([&] { return Phase() == "orbit"; }, 12.0));
    const float radius = glm::length(ship->Position());
    EXPECT_GE(radius, 12.8f - 1e-3f);
    EXPECT_LE(radius, 14.0f + 1e-3f);
    // A speed-based move: its duration is the distance over the speed.
    EXPECT_NEAR(engine().time.time - start, (35.0 - radius) / 3.0, 2.5 * step());
    EXPECT_GT(glm::dot(SafeNormalize(ship->Position()), SafeNormalize(hit)), 0.99f)
        << "straight down toward the centre, give or take the first frame of orbit";

    // In orbit it turns 0.07 degrees a frame about one axis through the centre, keeping its height and
    // its nose on the centre.
    Quat last = ship->Rotation();
    Vec3 axis(0.0f);
    for (int frame = 0; frame < 30; ++frame) {
        Step(1);
        const Quat turn = ship->Rotation() * glm::inverse(last);
        const Vec3 v(turn.x, turn.y, turn.z);
        // Small angles: from the sine, which keeps its precision where the cosine loses it.
        EXPECT_NEAR(2.0f * std::asin(std::min(1.0f, glm::length(v))) * kDegrees, 0.07f, 0.002f);
        const Vec3 now = SafeNormalize(v) * (turn.w < 0.0f ? -1.0f : 1.0f);
        if (frame > 0) {
            EXPECT_GT(glm::dot(now, axis), 0.999f) << "one axis all along";
        }
        axis = now;
        EXPECT_NEAR(glm::length(ship->Position()), radius, 1e-3f);
        EXPECT_GT(glm::dot(ship->Forward(), -SafeNormalize(ship->Position())), 0.9999f);
        last = ship->Rotation();
    }
}

TEST_F(LaserShip, ItsBeamBurnsOnItsSecondFrameThenEverySixthLoweringTheGroundBy15EachTime) {
    Node& ship = LaunchUntilBeam();
    // The beam ends on the ground under the ship.
    const Vec3 end = TransformUltil::FindTransformRecursive(&ship, "EndLaser")->Position();
    EXPECT_LT(glm::length(end - ship.Position()), glm::length(ship.Position()));
    // Just inside the ground there.
    const Vec3 ground = end + SafeNormalize(ship.Position()) * -0.25f;
    const uint8_t before = VoxelAt(ground);
    ASSERT_GT(before, 128);
    std::vector<int> burnt;
    uint64_t hash = VolumeHash();
    for (int frame = 1; frame <= 20; ++frame) {
        Step(1);
        const uint64_t now = VolumeHash();
        if (now != hash) {
            burnt.push_back(frame);
            if (burnt.size() == 1) {
                // Subtractive: the voxel under the beam is lowered, not set to empty.
                EXPECT_EQ(VoxelAt(ground), before - 15);
            }
        }
        hash = now;
    }
    EXPECT_EQ(burnt, (std::vector<int>{1, 7, 13, 19}));
}

TEST_F(LaserShip, OnAShieldItsBeamDeals3EachTickAndLeavesThePlanetUntouched) {
    Node& ship = LaunchUntilBeam();
    // A shield right under the ship, wide enough to stay under it for the seconds that follow.
    const Vec3 centre = SafeNormalize(ship.Position()) * 10.5f;
    ShieldDummy& shield = AddShield(centre, 2.0f);
    const uint64_t body = VolumeHash();
    Step(90);
    // A tick on the first frame and on every sixth after it.
    ASSERT_EQ(shield.hits.size(), 15u);
    for (const float hit : shield.hits) {
        EXPECT_FLOAT_EQ(hit, GameConfig::Damage_LaserShip1);
    }
    EXPECT_EQ(VolumeHash(), body);
    // The beam is drawn to the shield, not through it.
    const Vec3 end = TransformUltil::FindTransformRecursive(&ship, "EndLaser")->Position();
    EXPECT_NEAR(glm::length(end - centre), 2.0f, 0.05f);
}

TEST_F(LaserShip, TheBeamCyclesOnAndOffUntilTheOrbitsLifetimeEndsItWhereverItIs) {
    Launch(WeaponType::LaserShip1, Target());
    Node* ship = Ship();
    ASSERT_NE(ship, nullptr);
    ASSERT_TRUE(StepUntilTrue([&] { return Phase() == "orbit"; }, 12.0));
    const double orbit = engine().time.time;
    const int timeActive = StateOf("Lasership1")["timeActive"].get<int>();
    EXPECT_GE(timeActive, 20);
    EXPECT_LE(timeActive, 39);

    // When the beam node switched on and off, seen frame by frame, until the ship is gone.
    std::vector<std::pair<bool, double>> switches;
    bool on = false;
    ASSERT_TRUE(StepUntilTrue(
        [&] {
            if (!ship->ActiveSelf()) {
                return true;
            }
            if (Beam(*ship).ActiveSelf() != on) {
                on = !on;
                switches.emplace_back(on, engine().time.time - orbit);
            }
            return false;
        },
        60.0));
    const double life = engine().time.time - orbit;
    // A whole number of seconds between 35 and 54, to within the frame it ends on.
    EXPECT_NEAR(life, std::round(life), 2.5 * step());
    EXPECT_GE(std::round(life), 35.0);
    EXPECT_LE(std::round(life), 54.0);
    // The fixture's seed gives a ship that lives long enough to see its beam go off and come on again.
    ASSERT_GE(switches.size(), 3u) << "on at " << (switches.empty() ? -1.0 : switches[0].second)
                                   << " s, lifetime " << life << " s";
    EXPECT_TRUE(switches[0].first);
    EXPECT_GE(switches[0].second, 2.0 - step());
    EXPECT_LE(switches[0].second, 3.0 + 2.0 * step());
    for (size_t i = 1; i < switches.size(); ++i) {
        const double spell = switches[i].second - switches[i - 1].second;
        EXPECT_NEAR(spell, switches[i].first ? 5.0 : timeActive, 2.5 * step()) << "switch " << i;
    }
    EXPECT_FALSE(Beam(*ship).ActiveSelf()) << "the pool holds it with its beam hidden";
    EXPECT_EQ(Out("Lasership1"), 0);
}

TEST_F(LaserShip, APlanetSwitchTakesEveryShipBackAndLaunchAfterLaunchThePoolStopsGrowing) {
    const Vec3 hit = Target();
    for (int i = 0; i < 3; ++i) {
        Launch(WeaponType::LaserShip1, hit);
        StepSeconds(1.0);
    }
    ASSERT_TRUE(StepUntilTrue([this] { return BeamState() == "on"; }, 15.0));
    planet().SwitchPlanet(static_cast<int>(PlanetType::Mars));
    EXPECT_EQ(Out("Lasership1"), 0) << Out().dump();
    const std::map<std::string, int> made = Made();

    // Round after round the same nodes come back, each starting afresh: high up, beam hidden.
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 3; ++i) {
            Launch(WeaponType::LaserShip1, hit);
        }
        for (Node* ship : Ships()) {
            EXPECT_FALSE(Beam(*ship).ActiveSelf());
            EXPECT_NEAR(glm::length(ship->Position()), 35.0f, 1e-3f);
        }
        EXPECT_EQ(Out("Lasership1"), 3);
        StepSeconds(3.0);
        planet().ResetPlanet(static_cast<int>(planet().currentPlanet));
        EXPECT_EQ(Out("Lasership1"), 0);
    }
    EXPECT_EQ(Made().at("Lasership1"), made.at("Lasership1"));
}

}  // namespace
}  // namespace wb::test
