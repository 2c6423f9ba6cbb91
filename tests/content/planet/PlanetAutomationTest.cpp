/*
 * Checks that a planet can be looked up by exact name or by index, and that a run told to start in
 * gameplay gets there while the home scene opens. The fixture asks for Mars and the laser in its
 * constructor, before StartHome runs. The test then dumps the state twice, on the whole planet and
 * after five frames of firing, and judges the second dump against the first.
 */
#include <gtest/gtest.h>

#include "PlanetScene.h"
#include "content/automation/GameplayStart.h"
#include "game/core/StateDump.h"
#include "game/planet/PlanetMgr.h"
#include "game/weapons/LaserController.h"

namespace wb::test {
namespace {

TEST(PlanetByName, TakesANameOrAnIndexAndNothingElse) {
    EXPECT_EQ(PlanetByName("Earth"), PlanetType::Earth);
    EXPECT_EQ(PlanetByName("Venus"), PlanetType::Venus);
    EXPECT_EQ(PlanetByName("3"), PlanetType::Saturn);
    EXPECT_EQ(PlanetByName("8"), PlanetType::Venus);
    // The whole text has to match: "3x" fails although "3" is Saturn, and "9" fails because 8 is
    // the last index.
    for (const char* bad : {"9", "-1", "earth", "", "3x", "Pluto "}) {
        EXPECT_EQ(PlanetByName(bad), std::nullopt) << bad;
    }
}

class GameplayAutomation : public PlanetScene {
  protected:
    GameplayAutomation() : PlanetScene(PlanetScreen(), 6) {
        StartInGameplay(engine(), PlanetType::Mars, WeaponType::Laser);
    }
};

TEST_F(GameplayAutomation, TheFirstHomeFrameEntersGameplayAndTheDumpShowsThePlanet) {
    StartHome();
    const nlohmann::json start = StateDump::Capture(engine())["planet"];
    EXPECT_EQ(start["mode"], "gameplay");
    EXPECT_EQ(start["currentPlanet"], "Mars");
    EXPECT_EQ(start["weaponSelected"], "Laser");
    EXPECT_NEAR(start["rigYaw"].get<double>(), 330.0, 1e-3);
    EXPECT_NEAR(start["rigPitch"].get<double>(), 0.0, 1e-3);
    EXPECT_EQ(start["beam"]["active"], false);
    EXPECT_EQ(start["skinBurnt"], 0.0);
    EXPECT_GT(start["hullTriangles"].get<int64_t>(), 0);
    // Kept as the baseline: the beam must leave fewer solid voxels than this.
    const int64_t whole = start["solidVoxels"].get<int64_t>();
    EXPECT_GT(whole, 0);
    EXPECT_EQ(start["last_mark_spawns"].size(), 11u);

    PassStartUpPanel();
    Press(OnPlanet());
    Step(5);
    const nlohmann::json dump = StateDump::Capture(engine());
    // The bursts the beam leaves are pooled, and the dump counts them (a dump with pools once threw).
    EXPECT_GE(dump["pools"]["base explosion"]["spawned"].get<int>(), 1);
    const nlohmann::json& burning = dump["planet"];
    EXPECT_EQ(burning["beam"]["active"], true);
    // Read from the live node, so the dump is compared with where the beam ends now.
    const Vec3 end = planet().laserWeapon->endLaser->Position();
    EXPECT_NEAR(burning["beam"]["end"][2].get<double>(), end.z, 1e-3);
    EXPECT_LT(burning["solidVoxels"].get<int64_t>(), whole);
    EXPECT_GT(burning["skinBurnt"].get<double>(), 0.0);
}

}  // namespace
}  // namespace wb::test
