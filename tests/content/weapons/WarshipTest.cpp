/*
 * Follows a warship from launch to departure, then tests its shell on its own. The ship steers by
 * a separate marker node, and its runs, volleys and departure are gathered frame by frame from the
 * dumped state, because that state is gone once the ship is. The shell tests need no ship: they
 * spawn the template above the surface, turned toward the planet, once with a shield in between
 * and once without.
 */
#include <gtest/gtest.h>

#include "WeaponScene.h"
#include "engine/scene/Node.h"
#include "engine/scene/Resources.h"
#include "game/core/GameConfig.h"
#include "game/planet/PlanetMgr.h"
#include "game/util/SimplePool.h"

namespace wb::test {
namespace {

class Warship : public WeaponScene {
  protected:
    Node* Ship() {
        for (int i = 0; i < world().RootCount(); ++i) {
            Node* node = world().Root(i);
            // The opening bracket of the instance number keeps the ship's shells, whose names also
            // begin with Warship1, from matching.
            if (node->ActiveSelf() && node->name.starts_with("Warship1 (")) {
                return node;
            }
        }
        return nullptr;
    }
};

TEST_F(Warship, ItChasesItsMarkerOnItsRunsFiresOnThePlanetAndLeavesTakingTheMarkerWithIt) {
    const Vec3 hit = Target();
    const int64_t before = Solid();
    Launch(WeaponType::WarShip1, hit);
    Node* ship = Ship();
    ASSERT_NE(ship, nullptr);
    Node* marker = FindNode("targetMove");
    ASSERT_NE(marker, nullptr);
    // Two units ahead of the ship toward the touched point, so it turns at once.
    EXPECT_NEAR(glm::length(marker->Position() - ship->Position()), 2.0f, 1e-3f);
    // A dot product of unit vectors above 0.999 allows about 2.6 degrees between the two
    // directions.
    EXPECT_GT(
        glm::dot(SafeNormalize(marker->Position() - ship->Position()), SafeNormalize(hit - ship->Position())),
        0.999f);
    const nlohmann::json start = StateOf("Warship1");
    // Counts the runs still to come after the first, so a value of 2 means 3 runs in all.
    const int extraRuns = start["countAttack"];
    EXPECT_GE(extraRuns, 2);
    EXPECT_LE(extraRuns, 3);
    EXPECT_EQ(start["run"], 1);

    int runs = 0;
    int volleys = 0;
    bool left = false;
    ASSERT_TRUE(StepUntilTrue(
        [&] {
            if (const auto state = StateOf("Warship1"); state.is_object()) {
                runs = std::max(runs, state["run"].get<int>());
                volleys = std::max(volleys, state["volleys"].get<int>());
                left = left || state["leaving"].get<bool>();
            }
            return Ship() == nullptr;
        },
        90.0));
    EXPECT_EQ(runs, 1 + extraRuns);
    EXPECT_TRUE(left) << "it flew out after its last run";
    EXPECT_GT(volleys, 0);
    EXPECT_LT(Solid(), before) << "its shells carved the planet";
    EXPECT_EQ(Markers(), 0) << "no marker is left behind";
}

TEST_F(Warship, AShellThatEntersAShieldDamagesItsShipThroughItsParentsAndSparesThePlanet) {
    const Vec3 hit = Target();
    const Vec3 from = hit + SafeNormalize(hit - planet().targetPlanet->Position()) * 8.0f;
    // The shell starts 8 units up and the shield is centred at 4 with a radius of 1.5, so it spans
    // 2.5 to 5.5 and is entered before the ground. Its collider sits on a child node, so the hit
    // has to find the ship's component further up.
    ShieldDummy& shield = AddShield(Lerp(from, hit, 0.5f), 1.5f, true);
    Step(1);
    const uint64_t body = VolumeHash();
    Node& shell =
        SimplePool::Spawn(Resources::LoadTemplate("Weapons/Warship1 shell"), from, LookRotation(hit - from));
    ASSERT_TRUE(StepUntilTrue([&] { return !shell.ActiveSelf(); }, 2.0));
    ASSERT_EQ(shield.hits.size(), 1u);
    EXPECT_FLOAT_EQ(shield.hits[0], GameConfig::Damame_Bulletwarship);
    EXPECT_EQ(VolumeHash(), body);
    EXPECT_EQ(Out("Shell explosion"), 1);
}

TEST_F(Warship, AShellCarvesAroundItsOwnCentreWhereItEntersThePlanet) {
    const Vec3 hit = Target();
    const Vec3 up = SafeNormalize(hit - planet().targetPlanet->Position());
    const Vec3 from = hit + up * 6.0f;
    Node& shell =
        SimplePool::Spawn(Resources::LoadTemplate("Weapons/Warship1 shell"), from, LookRotation(hit - from));
    Vec3 last = from;
    ASSERT_TRUE(StepUntilTrue(
        [&] {
            if (shell.ActiveSelf()) {
                // Keeps the shell's last position while active, which is where the carved sphere
                // should be centred; it is read before each step, so it can lag the strike by a
                // frame.
                last = shell.Position();
            }
            return !shell.ActiveSelf();
        },
        2.0));
    EXPECT_LT(VoxelAt(last), 128);
    EXPECT_EQ(Out("Shell explosion"), 1);
}

}  // namespace
}  // namespace wb::test
