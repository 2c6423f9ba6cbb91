/*
 * Fires four kinds of weapon at a shield standing in their path and checks that each projectile
 * hits it exactly once, with the damage constant of its kind, while the planet's volume keeps its
 * hash. The dummy behind the shield records every hit as a number, so both the count and the sum
 * can be compared with the number of projectiles that left.
 */
#include <gtest/gtest.h>

#include <string>

#include "WeaponScene.h"
#include "engine/scene/Node.h"
#include "engine/scene/Resources.h"
#include "game/core/GameConfig.h"
#include "game/planet/PlanetMgr.h"
#include "game/util/SimplePool.h"

namespace wb::test {
namespace {

struct DealerCase {
    const char* name;
    WeaponType weapon;
    const char* weaponTemplate;
    float damage;  // per projectile
    // Compared with the whole prefab name by PoolOut, whereas weaponTemplate is matched as a
    // prefix by Out.
    const char* explosion;
};

class ShieldRule : public WeaponScene, public ::testing::WithParamInterface<DealerCase> {};

TEST_P(ShieldRule, AHitOnAShieldDamagesItsShipOnceWithTheDealersConstantAndLeavesThePlanetWhole) {
    const DealerCase& dealer = GetParam();
    const Vec3 hit = Target();
    const LaunchContext context = AimAt(hit);
    // Big enough that the salvo's curves all pass through it.
    ShieldDummy& shield = AddShield(Lerp(context.launchPoint, hit, 0.4f), 5.0f);
    Step(1);
    // Taken before the launch, as the reference for the comparison at the end.
    const uint64_t body = VolumeHash();
    WeaponLaunch::Launch(dealer.weapon, context);
    // A small rocket salvo varies in size, so the expected hits are taken from what was really
    // launched: 5 rockets must give 5 hits and five times the damage.
    const int launched = Out(dealer.weaponTemplate);
    ASSERT_GT(launched, 0);
    ASSERT_TRUE(StepUntilTrue([&] { return shield.hits.size() == static_cast<size_t>(launched); }, 6.0));
    // The wait ends as soon as the count is reached; ten more frames give a projectile that hits
    // twice the time to show it.
    Step(10);
    EXPECT_EQ(shield.hits.size(), static_cast<size_t>(launched)) << "one hit each";
    EXPECT_FLOAT_EQ(shield.Total(), dealer.damage * static_cast<float>(launched));
    EXPECT_EQ(VolumeHash(), body) << "the planet is untouched";
    EXPECT_GE(PoolOut(dealer.explosion), 1) << "the dealer still explodes";
}

INSTANTIATE_TEST_SUITE_P(Dealers, ShieldRule,
                         ::testing::Values(DealerCase{"SmallRocket", WeaponType::SmallRocket, "Smallrocket",
                                                      GameConfig::Damage_SmallRocket, "Rocket explosion"},
                                           DealerCase{"BigRocket", WeaponType::BigRocket, "Bigrocket",
                                                      GameConfig::Damage_Missile, "Big explosion"},
                                           DealerCase{"Meteorite", WeaponType::Meteorite, "Asteroid",
                                                      GameConfig::Damage_Meteorite, "Meteor explosion"},
                                           DealerCase{"Bomb", WeaponType::Bomb, "ElectricBomb",
                                                      GameConfig::Damage_Bomb, "base explosion"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace wb::test
