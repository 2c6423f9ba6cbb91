/*
 * Plays the shield ship in the real game scene and checks its flight in, the damage it takes, its
 * tint and its return to the pool. Ships are launched through the scene's own helpers, game time
 * is advanced in steps, and health is read back from the ship's state dump, counting down from
 * 1000. Most tests begin by waiting for the shield to go up, because the hits and tints they check
 * belong to a raised shield. Where the planet must stay whole, its volume hash is taken once the
 * shield is up and compared at the end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "WeaponScene.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/scene/Node.h"
#include "engine/scene/Resources.h"
#include "game/core/GameConfig.h"
#include "game/planet/PlanetMgr.h"
#include "game/util/SimplePool.h"
#include "game/weapons/BaseEffectController.h"
#include "game/weapons/ShipShieldController.h"

namespace wb::test {
namespace {

constexpr const char* kTemplate = "ShipShield2";

class ShieldShip : public WeaponScene {
  protected:
    /// Every shield ship that is out.
    std::vector<ShipShieldController*> Ships() {
        std::vector<ShipShieldController*> ships;
        for (int i = 0; i < world().RootCount(); ++i) {
            Node* node = world().Root(i);
            // A ship whose node is inactive does not count as out. This is also what lets
            // RaiseShield treat an instance reused from the pool as a new one.
            if (auto* ship = node->GetComponent<ShipShieldController>();
                ship != nullptr && node->ActiveSelf()) {
                ships.push_back(ship);
            }
        }
        return ships;
    }
    /// Launches a ship at `hit` as a tap does and waits until its shield is up.
    ShipShieldController& RaiseShield(Vec3 hit) {
        // The ships already out are noted before the launch, so the new one is whichever is
        // missing from this list. With one ship up and a second launched, only the second is
        // picked.
        const std::vector<ShipShieldController*> before = Ships();
        Launch(WeaponType::ShipShield, hit);
        ShipShieldController* ship = nullptr;
        for (ShipShieldController* out : Ships()) {
            ship = std::find(before.begin(), before.end(), out) == before.end() ? out : ship;
        }
        EXPECT_NE(ship, nullptr);
        EXPECT_TRUE(StepUntilTrue([&] { return ship->trShield->ActiveSelf(); }, 8.0))
            << "the shield never went up";
        return *ship;
    }
    /// The pixel to hold the laser at so that its beam, which aims above the finger, meets `target`.
    Vec2 LaserPixelFor(Vec3 target) {
        const Vec3 eye = cameraNode().Position();
        // Depth is measured along the view direction, so scaling by 20 / depth slides the target
        // along its line of sight to the plane 20 units ahead: at depth 40 the factor is 0.5.
        // Taking 3.5 units off along the rig's up then makes up for the beam aiming above the
        // finger.
        const float depth = glm::dot(target - eye, cameraNode().Forward());
        return ScreenOf(eye + (target - eye) * (20.0f / depth) - SafeNormalize(rig().Up()) * 3.5f);
    }
    static Color Tint(const ShipShieldController& ship) { return ship.mat_shield->GetColor("_TintColor"); }
    // Blended colours can differ by rounding, so they are compared by the length of their
    // difference instead of bit for bit.
    static bool Near(Color a, Color b) { return glm::length(a - b) < 1e-5f; }
    static float Health(const ShipShieldController& ship) { return ship.DumpState()["health"].get<float>(); }
};

TEST_F(ShieldShip, ItHoversTenUnitsAboveTheTouchedPointFacingThePlanetWithItsDronesOnTheShieldsCorners) {
    const Vec3 hit = Target();
    ShipShieldController& ship = RaiseShield(hit);
    Step(2);
    const Node& node = ship.GetNode();
    // The ten units count from the world origin along the direction of the hit, so the height of
    // the surface there does not enter into it.
    EXPECT_NEAR(glm::distance(node.Position(), SafeNormalize(hit) * 10.0f), 0.0f, 1e-3f);
    EXPECT_LT(Angle(node.Forward(), -node.Position()), 0.5f) << "it looks at the world origin";
    // The drones sit on the rim the corners mark, and the energy line closes the triangle through them.
    const Node& shield = *ship.trShield.Get();
    const auto& line = *ship.lineLaser.Get();
    ASSERT_EQ(line.PositionCount(), 4);
    EXPECT_EQ(line.GetPosition(3), line.GetPosition(0));
    for (int i = 0; i < 3; ++i) {
        const Node& subship = *ship.subShips[static_cast<size_t>(i)].Get();
        // Both lengths are taken in the shield's local space, so they can be compared whatever
        // scale or rotation the shield has in the world.
        const float rim = glm::length(shield.InverseTransformPoint(shield.Child(i)->Position()));
        EXPECT_NEAR(glm::length(shield.InverseTransformPoint(subship.Position())), rim, 1e-3f);
    }
    // The ring spins slowly: 4 to 6 degrees a second.
    const Quat before = ship.trContainSubship->localRotation;
    StepSeconds(1.0);
    const float turned = Angle(before, ship.trContainSubship->localRotation);
    // The bounds leave 0.1 degree on either side of the 4 to 6 degrees that one second of spin may
    // give.
    EXPECT_GE(turned, 3.9f);
    EXPECT_LE(turned, 6.1f);
    EXPECT_TRUE(ship.DumpState()["shield"].get<bool>());
}

TEST_F(ShieldShip, OnItsWayInThereIsNothingToHit) {
    Launch(WeaponType::ShipShield, Target());
    ASSERT_EQ(Ships().size(), 1u);
    ShipShieldController& ship = *Ships().front();
    // Ten steps must still fall within the flight in, or the shield would already be up.
    Step(10);
    EXPECT_FALSE(ship.trShield->ActiveSelf());
    EXPECT_FALSE(ship.lineLaser->GetNode().ActiveSelf());
    EXPECT_FLOAT_EQ(Health(ship), 1000.0f);
}

// One weapon fired at the raised shield, with the health that its single strike must cost.
struct DealerCase {
    const char* name;
    WeaponType weapon;
    float damage;
};

class ShieldShipDealers : public ShieldShip, public ::testing::WithParamInterface<DealerCase> {};

TEST_P(ShieldShipDealers, TheRealShieldTakesTheDealersDamageAndThePlanetBelowStaysWhole) {
    const Vec3 hit = Target();
    ShipShieldController& ship = RaiseShield(hit);
    const uint64_t body = VolumeHash();
    Launch(GetParam().weapon, hit);
    ASSERT_TRUE(StepUntilTrue([&] { return Health(ship) < 1000.0f; }, 8.0)) << "the shield was never struck";
    // Long enough for anything that got past the shield to reach the planet.
    StepSeconds(3.0);
    // The exact difference also rules out a second strike: had the same weapon hit twice during
    // the extra seconds, twice its damage would be gone.
    EXPECT_FLOAT_EQ(Health(ship), 1000.0f - GetParam().damage);
    EXPECT_EQ(VolumeHash(), body) << "the planet under the shield is untouched";
}

INSTANTIATE_TEST_SUITE_P(
    Dealers, ShieldShipDealers,
    ::testing::Values(DealerCase{"BigRocket", WeaponType::BigRocket, GameConfig::Damage_Missile},
                      DealerCase{"Meteorite", WeaponType::Meteorite, GameConfig::Damage_Meteorite},
                      DealerCase{"Bomb", WeaponType::Bomb, GameConfig::Damage_Bomb}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShieldShip, TheHeldLaserOnTheShieldTakesThreeEveryFrameAndBurnsNothing) {
    // High on the planet's face, so that the finger holding the beam on it still presses the planet.
    ShipShieldController& ship = RaiseShield(HitPoint(ScreenOf(Vec3(0.0f, 3.5f, 0.0f))));
    const uint64_t body = VolumeHash();
    planet().weaponSelected = WeaponType::Laser;
    const Vec2 finger = LaserPixelFor(ship.trShield->Position());
    HitPoint(finger);  // the finger is on the planet
    Press(finger);
    // The first reading comes after the press but before any further step, so it holds the press
    // frame's damage alone. The twenty steps bring the list to 21 readings.
    std::vector<float> health{Health(ship)};
    for (int frame = 0; frame < 20; ++frame) {
        Step(1);
        health.push_back(Health(ship));
    }
    Release(finger);
    // The press frame already burns; every frame held takes 3 more.
    EXPECT_FLOAT_EQ(health.front(), 1000.0f - GameConfig::Damage_Laser);
    // Neighbouring readings are compared, so a skipped or doubled frame shows up by its number. At
    // 3 a frame, health goes from 997 after the press to 937 after the last step.
    for (size_t i = 1; i < health.size(); ++i) {
        EXPECT_FLOAT_EQ(health[i - 1] - health[i], GameConfig::Damage_Laser) << "frame " << i;
    }
    EXPECT_EQ(VolumeHash(), body);
}

TEST_F(ShieldShip, TheTintFollowsHealthOnEachShipsOwnMaterialAndAFlickerComesBackToIt) {
    const Vec3 hit = Target();
    ShipShieldController& first = RaiseShield(hit);
    // The second ship stays out while the first is damaged, so a material shared between them
    // would show in its tint.
    ShipShieldController& second = RaiseShield(HitPoint(OnPlanet() + Vec2(-180.0f, 250.0f)));
    EXPECT_NE(first.mat_shield, second.mat_shield);
    EXPECT_TRUE(Near(Tint(first), first.colorStart));
    first.TakeDamage(500.0f);
    // The tint runs from colorBreak at no health to colorStart at full health, so 500 of 1000
    // gives the midpoint.
    const Color half = Lerp(first.colorBreak, first.colorStart, 0.5f);
    EXPECT_TRUE(Near(Tint(first), half));
    EXPECT_TRUE(Near(Tint(second), second.colorStart)) << "tinting one ship tints no other";
    // A flicker shows the off tint for single frames, then the tint of the health at its end.
    ASSERT_TRUE(StepUntilTrue([&] { return Tint(first) == first.colorShield_Off; }, 7.0));
    // This hit lands in the middle of a flicker and leaves 250 health. A flicker that restored the
    // tint it started from would end on the half tint, not on the quarter one expected below.
    first.TakeDamage(250.0f);
    const Color quarter = Lerp(first.colorBreak, first.colorStart, 0.25f);
    ASSERT_TRUE(StepUntilTrue([&] { return first.DumpState()["flickers"].get<int>() >= 1; }, 2.0));
    EXPECT_TRUE(Near(Tint(first), quarter));
}

TEST_F(ShieldShip, AreaEffectsOnTheShieldLeaveTheShipWhole) {
    ShipShieldController& ship = RaiseShield(Target());
    const Vec3 centre = ship.trShield->Position();
    for (const char* effect :
         {"Effects/Electric explosion", "Effects/Shockwave", "Effects/Meteor explosion"}) {
        Node& node = SimplePool::Spawn(Resources::LoadTemplate(effect), centre, kIdentity);
        // The flag is cleared before the first step, and only on effects that carry this
        // component.
        if (auto* area = node.GetComponent<BaseEffectController>()) {
            area->isClearSurface = false;
        }
    }
    StepSeconds(3.0);
    EXPECT_FLOAT_EQ(Health(ship), 1000.0f);
    EXPECT_TRUE(ship.GetNode().ActiveSelf());
}

// A damage and the number of such hits that empties the ship. Ten hits mean 100 each, forty mean
// 25 and fifty mean 20.
struct UseUpCase {
    const char* name;
    float damage;
    int hits;  // that use up the 1000 exactly
};

class ShieldShipUseUp : public ShieldShip, public ::testing::WithParamInterface<UseUpCase> {};

TEST_P(ShieldShipUseUp, TheHitThatBringsHealthToZeroSendsTheShipBackToItsPool) {
    ShipShieldController& ship = RaiseShield(Target());
    const Node& node = ship.GetNode();
    // Counting from 1 holds back the last hit, so exactly one hit's worth of health remains: nine
    // hits of 100 leave 100.
    for (int i = 1; i < GetParam().hits; ++i) {
        ship.TakeDamage(GetParam().damage);
    }
    EXPECT_TRUE(node.ActiveSelf());
    EXPECT_NEAR(Health(ship), GetParam().damage, 1e-3f);
    ship.TakeDamage(GetParam().damage);
    EXPECT_FALSE(node.ActiveSelf());
    EXPECT_EQ(PoolOut(kTemplate), 0);
    // Back out again, it starts whole with its shield down.
    Launch(WeaponType::ShipShield, Target());
    ASSERT_EQ(Ships().size(), 1u);
    EXPECT_EQ(&Ships().front()->GetNode(), &node) << "the same instance, reused";
    EXPECT_FLOAT_EQ(Health(*Ships().front()), 1000.0f);
    // `ship` can still be used here because the pool handed out the same instance again, as the
    // node comparison above checks.
    EXPECT_FALSE(ship.trShield->ActiveSelf());
}

INSTANTIATE_TEST_SUITE_P(Hits, ShieldShipUseUp,
                         ::testing::Values(UseUpCase{"TenMeteorites", GameConfig::Damage_Meteorite, 10},
                                           UseUpCase{"FortySmallRockets", GameConfig::Damage_SmallRocket, 40},
                                           UseUpCase{"FiftyShells", GameConfig::Damame_Bulletwarship, 50}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace wb::test
