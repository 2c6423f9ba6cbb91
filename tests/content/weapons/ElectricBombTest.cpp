#include <gtest/gtest.h>

#include "WeaponScene.h"
#include "engine/Engine.h"
#include "engine/physics/Collision.h"
#include "engine/scene/Node.h"
#include "game/planet/PlanetMgr.h"
#include "game/weapons/ElectricBomb.h"

namespace wb::test {
namespace {

class ElectricBomb : public WeaponScene {
  protected:
    /// Launches a bomb at the touched point and steps until it lies on the planet; the game time then.
    double LandBomb() {
        Launch(WeaponType::Bomb, Target());
        EXPECT_TRUE(
            StepUntilTrue([this] { return StateOf("ElectricBomb").value("state", "") == "landed"; }, 5.0));
        return engine().time.time;
    }
    Vec3 PositionOf(std::string_view templateName) {
        for (const auto& entry : Out()) {
            if (entry["template"].get<std::string>().starts_with(templateName)) {
                const auto& p = entry["position"];
                return Vec3(p[0].get<float>(), p[1].get<float>(), p[2].get<float>());
            }
        }
        return Vec3(0.0f);
    }
};

TEST_F(ElectricBomb, ItLandsWithASmallCraterAndGoesOffThreeSecondsOfGameTimeLaterWhateverThePause) {
    const int64_t before = Solid();
    const double landed = LandBomb();
    EXPECT_LT(Solid(), before) << "a small crater where it lands";
    const Vec3 resting = PositionOf("ElectricBomb");
    // A bounce is a second contact: it is ignored, no second crater, burst or fuse.
    Node* bombNode = FindNode("ElectricBomb (1)");
    ASSERT_NE(bombNode, nullptr);
    const int bursts = PoolOut("base explosion");
    const int64_t landedCrater = Solid();
    Collision bounce;
    bounce.point = resting;
    bounce.tag = "Untagged";
    bombNode->GetComponent<wb::ElectricBomb>()->OnCollisionEnter(bounce);
    EXPECT_EQ(PoolOut("base explosion"), bursts);
    EXPECT_EQ(Solid(), landedCrater);
    const int64_t afterLanding = Solid();

    engine().time.timeScale = 0.0f;
    StepSeconds(4.0);
    EXPECT_EQ(Out("Electric explosion"), 0) << "the fuse waits in game time";
    EXPECT_EQ(Out("ElectricBomb"), 1);
    engine().time.timeScale = 1.0f;

    // It settles into its own small crater while it waits; it goes off where it lies at the end.
    Vec3 lying = resting;
    ASSERT_TRUE(StepUntilTrue(
        [&] {
            if (Out("ElectricBomb") == 1) {
                lying = PositionOf("ElectricBomb");
            }
            return Out("Electric explosion") == 1;
        },
        3.5));
    EXPECT_NEAR(engine().time.time - landed, 3.0, 2.5 * step());
    EXPECT_EQ(Out("ElectricBomb"), 0) << "the bomb is spent";
    EXPECT_LT(glm::length(PositionOf("Electric explosion") - lying), 0.2f);
    EXPECT_LT(glm::length(lying - resting), 1.2f);

    // The explosion carves a sphere that grows to its full radius around where the bomb lay, then goes.
    ASSERT_TRUE(StepUntilTrue([this] { return Out("Electric explosion") == 0; }, 2.0));
    EXPECT_LT(Solid(), afterLanding);
    StepSeconds(3.5);
    EXPECT_EQ(Out("Electric explosion"), 0) << "one fuse, one explosion";
    const Vec3 inward = SafeNormalize(planet().targetPlanet->Position() - lying);
    EXPECT_LT(VoxelAt(lying + inward * 2.8f), 128);
    EXPECT_GE(VoxelAt(lying + inward * 4.5f), 128) << "no deeper than its radius";
}

TEST_F(ElectricBomb, APlanetSwitchDuringTheFuseTakesTheBombAwayButItStillGoesOffWhereItLay) {
    const double landed = LandBomb();
    const Vec3 resting = PositionOf("ElectricBomb");
    planet().ResetPlanet(static_cast<int>(planet().currentPlanet));
    EXPECT_EQ(Out("ElectricBomb"), 0) << "back in its pool at once";

    // The pool hands the same node out again before the old fuse runs out: that bomb is left alone.
    Launch(WeaponType::Bomb, Target());
    ASSERT_EQ(Out("ElectricBomb"), 1);
    ASSERT_TRUE(StepUntilTrue([this] { return Out("Electric explosion") == 1; }, 3.5));
    EXPECT_NEAR(engine().time.time - landed, 3.0, 2.5 * step());
    EXPECT_LT(glm::length(PositionOf("Electric explosion") - resting), 0.3f);
    EXPECT_EQ(Out("ElectricBomb"), 1) << "the old fuse does not send the new bomb back";
}

}  // namespace
}  // namespace wb::test
