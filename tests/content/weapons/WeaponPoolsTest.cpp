#include <gtest/gtest.h>

#include <map>
#include <string>

#include "WeaponScene.h"
#include "engine/scene/Node.h"
#include "game/planet/PlanetMgr.h"
#include "game/util/SimplePool.h"

namespace wb::test {
namespace {

constexpr std::array<WeaponType, 5> kWeapons{WeaponType::SmallRocket, WeaponType::BigRocket,
                                             WeaponType::Meteorite, WeaponType::Bomb, WeaponType::WarShip1};

class WeaponPools : public WeaponScene {
  protected:
    /// Instances each pool has made so far (the pools of earlier tests' engines keep their counts).
    std::map<std::string, int> Made() {
        std::map<std::string, int> made;
        for (const SimplePool::PoolStats& pool : SimplePool::Stats()) {
            made[pool.name] += pool.created;
        }
        return made;
    }
};

TEST_F(WeaponPools, APlanetSwitchSendsEveryWeaponEffectAndShellBackAtOnce) {
    const Vec3 hit = Target();
    for (const WeaponType weapon : kWeapons) {
        Launch(weapon, hit);
    }
    // Long enough for rockets to strike and explode, the bomb to land and the warship to open fire.
    ASSERT_TRUE(
        StepUntilTrue([this] { return Out("Warship1 shell") > 0 && Out("Rocket explosion") > 0; }, 12.0));
    ASSERT_GT(Out().size(), 3u);
    planet().SwitchPlanet(static_cast<int>(PlanetType::Mars));
    EXPECT_EQ(Out(), nlohmann::json::array()) << Out().dump();
    EXPECT_EQ(Markers(), 0);
}

TEST_F(WeaponPools, RoundAfterRoundOfLaunchesTheNodesComeBackAndThePoolsStopGrowing) {
    const Vec3 hit = Target();
    const auto round = [&] {
        for (int i = 0; i < 4; ++i) {
            for (const WeaponType weapon : kWeapons) {
                if (weapon != WeaponType::WarShip1 || i == 0) {
                    Launch(weapon, hit);
                }
            }
            StepSeconds(0.5);
        }
        // Everything ends by itself: rockets and rocks strike, bombs go off, the warship leaves.
        return StepUntilTrue([this] { return Out().empty(); }, 60.0);
    };
    ASSERT_TRUE(round()) << Out().dump();
    const std::map<std::string, int> first = Made();
    ASSERT_TRUE(round()) << Out().dump();
    // The same stream of launches needs no new instance the second time round; the rocks are drawn at
    // random among three templates, so each pool holds at most one round's rocks.
    for (const auto& [name, made] : Made()) {
        if (name.starts_with("Asteroid")) {
            EXPECT_LE(made, 4) << name;
        } else {
            EXPECT_EQ(made, first.at(name)) << name;
        }
    }
    EXPECT_EQ(Markers(), 0);
}

}  // namespace
}  // namespace wb::test
