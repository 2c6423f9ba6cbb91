/*
 * Flies the Lasership2 weapon through its life in a running game world and checks what can be seen
 * from outside: node activity, dumped state, sounds started and a hash of the planet's voxels. The
 * fixture finds pooled instances by name among the scene's roots, and the tests step frames until
 * a phase begins, then compare elapsed game time with the expected duration. One test follows an
 * undisturbed flight from launch back to the pool. The others change one condition, such as a
 * shield in the way, no target, a pause, a recall during the charge or a planet switch, and check
 * what differs.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "WeaponScene.h"
#include "engine/scene/Node.h"
#include "game/core/GameConfig.h"
#include "game/core/GameMgr.h"
#include "game/planet/PlanetMgr.h"
#include "game/services/AudioConfig.h"
#include "game/services/AudioMgr.h"
#include "game/util/SimplePool.h"
#include "game/util/TransformUltil.h"
#include "game/weapons/ShipLaser2.h"

namespace wb::test {
namespace {

// Lookups read the scene afresh at each call, because a pooled ship is deactivated and reused
// rather than tied to one launch.
class BeamShip : public WeaponScene {
  protected:
    // Instances carry a number in brackets after the template's name, so the prefix includes the
    // opening bracket. Inactive nodes are skipped: a ship waiting in its pool does not count as
    // out.
    std::vector<Node*> Ships() {
        std::vector<Node*> ships;
        for (int i = 0; i < world().RootCount(); ++i) {
            Node* node = world().Root(i);
            if (node->ActiveSelf() && node->name.starts_with("Lasership2 (")) {
                ships.push_back(node);
            }
        }
        return ships;
    }
    // The first active ship in root order, which is not necessarily the latest launched, so tests
    // use it while a single ship is out.
    Node* Ship() {
        const auto ships = Ships();
        return ships.empty() ? nullptr : ships.front();
    }
    // The name must exist somewhere under the ship, since the search result is dereferenced
    // unchecked.
    static Node& Part(Node& ship, std::string_view name) {
        return *TransformUltil::FindTransformRecursive(&ship, name);
    }
    static nlohmann::json State(Node& ship) { return ship.GetComponent<ShipLaser2>()->DumpState(); }
    // A state without a "phase" entry reads as "", which matches no phase a test waits for.
    static std::string Phase(Node& ship) { return State(ship).value("phase", ""); }
    // Judged by the beam node being active, not by the phase, so a beam left showing in another
    // phase is noticed too.
    static bool Firing(Node& ship) { return Part(ship, "Laser").ActiveSelf(); }
    // A running total, 0 for a sound not yet started. Tests take it before acting and compare the
    // difference.
    int Played(std::string_view sound) {
        const auto& started = GameMgr::instance->audioMgr->SoundsStarted();
        const auto it = started.find(sound);
        return it == started.end() ? 0 : it->second;
    }
    /// Launches a ship at the touched point and steps until it starts charging.
    Node& LaunchUntilCharge() {
        Launch(WeaponType::LaserShip2, Target());
        Node* ship = Ship();
        // EXPECT rather than ASSERT, because ASSERT macros return without a value and cannot be
        // used in a function that returns a reference.
        EXPECT_NE(ship, nullptr);
        EXPECT_TRUE(StepUntilTrue([&] { return Phase(*ship) == "charge"; }, 10.0));
        return *ship;
    }
    /// The shock wave that is out, if any, and how many are.
    Node* Wave(int* count = nullptr) {
        // With several waves out the last in root order is returned, so a test that cares about
        // there being just one asks for the count.
        Node* wave = nullptr;
        int n = 0;
        for (int i = 0; i < world().RootCount(); ++i) {
            Node* node = world().Root(i);
            if (node->ActiveSelf() && node->name.starts_with("Shockwave (")) {
                wave = node;
                ++n;
            }
        }
        if (count != nullptr) {
            *count = n;
        }
        return wave;
    }
    // Nodes created so far by pool name; pools sharing a name are added together. An unchanged
    // number between two calls means the launches in between were served by reuse.
    std::map<std::string, int> Made() {
        std::map<std::string, int> made;
        for (const SimplePool::PoolStats& pool : SimplePool::Stats()) {
            made[pool.name] += pool.created;
        }
        return made;
    }
};

TEST_F(BeamShip, ItFliesAboveTheTouchTurnsInChargesFiresTwoSecondsAndLeavesInFiveWhateverTheDistance) {
    const Vec3 hit = Target();
    const Vec3 launch = AimAt(hit).launchPoint;
    const int charges = Played(AudioConfig::Sound_Laser_Charge);
    const int beams = Played(AudioConfig::Sound_Laser_Beam);
    Launch(WeaponType::LaserShip2, hit);
    Node* found = Ship();
    ASSERT_NE(found, nullptr);
    Node& ship = *found;
    const ShipLaser2& controller = *ship.GetComponent<ShipLaser2>();
    // From a point of the unit disc around the launch point, its nose toward the touch.
    const Vec3 from = ship.Position();
    // The disc lies in the plane of constant z, so only x and y may differ from the launch point,
    // by at most 1 unit together.
    EXPECT_NEAR(from.z, launch.z, 1e-4f);
    EXPECT_LE(glm::length(Vec2(from - launch)), 1.0f + 1e-4f);
    // A dot product of 0.9999 between unit vectors allows about 0.8 degrees of error.
    EXPECT_GT(glm::dot(ship.Forward(), SafeNormalize(hit - from)), 0.9999f);
    EXPECT_FALSE(Firing(ship));
    EXPECT_FALSE(Part(ship, "EffectConvergent").ActiveSelf());

    // The approach is speed-based, to 13 units straight above the touch.
    const Vec3 above = SafeNormalize(hit) * 13.0f;
    double mark = engine().time.time;
    ASSERT_TRUE(StepUntilTrue([&] { return Phase(ship) == "turn"; }, 10.0));
    EXPECT_NEAR(glm::length(ship.Position() - above), 0.0f, 1e-3f);
    // The expected time is distance over speed, as the scattered start makes the distance vary.
    // The 2.5 frames of slack cover phase changes being seen only at frame boundaries.
    EXPECT_NEAR(engine().time.time - mark, glm::length(above - from) / controller.speed, 2.5 * step());

    // The turn takes 1.5 s and ends with the nose on the centre; then the charge starts.
    mark = engine().time.time;
    ASSERT_TRUE(StepUntilTrue([&] { return Phase(ship) == "charge"; }, 3.0));
    EXPECT_NEAR(engine().time.time - mark, 1.5, 2.5 * step());
    EXPECT_GT(glm::dot(ship.Forward(), -SafeNormalize(ship.Position())), 0.9999f);
    EXPECT_TRUE(Part(ship, "EffectConvergent").ActiveSelf());
    EXPECT_FALSE(Firing(ship));
    EXPECT_EQ(Played(AudioConfig::Sound_Laser_Charge), charges + 1);
    EXPECT_EQ(Played(AudioConfig::Sound_Laser_Beam), beams);

    // The model spins about the ship's nose.
    Step(30);
    // A rotation that leaves the forward axis in place can only be a roll about it. The w
    // component is the cosine of half the angle, so being under 0.9999 means more than about 1.6
    // degrees; its sign is dropped because q and -q are the same rotation.
    const Quat spin = Part(ship, "model").localRotation;
    EXPECT_GT(glm::dot(spin * kForward, kForward), 0.9999f);
    EXPECT_LT(std::abs(spin.w), 0.9999f) << "it has turned";

    // Moves the mark from the start of the turn to the nominal start of the charge, so the 30
    // frames stepped for the spin check are counted in the charge time.
    mark += 1.5;
    ASSERT_TRUE(StepUntilTrue([&] { return Firing(ship); }, 3.0));
    EXPECT_NEAR(engine().time.time - mark, controller.timeConvergent, 2.5 * step());
    EXPECT_FALSE(Part(ship, "EffectConvergent").ActiveSelf());
    EXPECT_EQ(Played(AudioConfig::Sound_Laser_Beam), beams + 1);

    // The first hit sends out the shock wave at once, facing out, and it may clear the skin.
    const Vec3 end = Part(ship, "EndLaser").Position();
    Node* wave = Wave();
    ASSERT_NE(wave, nullptr);
    EXPECT_LT(glm::length(wave->Position() - end), 1e-3f);
    EXPECT_GT(glm::dot(wave->Forward(), SafeNormalize(end)), 0.9999f);
    EXPECT_TRUE(StateOf("Shockwave")["isClearSurface"].get<bool>());

    // Two seconds of beam: a burn on its second frame and on every tenth after it, one wave only.
    std::vector<int> burnt;
    // Taken with the beam already on, so frame 1 of the loop is the beam's second frame. Twelve
    // burns ten frames apart then fall on 1, 11 and so on up to 1 + 11 * 10 = 111.
    uint64_t hash = VolumeHash();
    int frame = 0;
    int mostWaves = 0;
    // The cap of 200 frames ends the loop if the beam stays on; the duration check below then
    // fails instead of the test hanging.
    while (Firing(ship) && frame < 200) {
        Step(1);
        ++frame;
        int waves = 0;
        Wave(&waves);
        mostWaves = std::max(mostWaves, waves);
        const uint64_t now = VolumeHash();
        if (now != hash) {
            burnt.push_back(frame);
        }
        hash = now;
    }
    EXPECT_EQ(burnt, (std::vector<int>{1, 11, 21, 31, 41, 51, 61, 71, 81, 91, 101, 111}));
    EXPECT_NEAR(frame * step(), 2.0, 1.5 * step());
    EXPECT_EQ(mostWaves, 1);
    EXPECT_EQ(Wave(), nullptr) << "the wave has gone and no other came";
    EXPECT_TRUE(IsPainted(surface(static_cast<int>(PlanetType::Earth)), end));

    // A pause of 2 s where it is, then out to 50 units in 5 s, and back to its pool.
    const Vec3 held = ship.Position();
    mark = engine().time.time;
    ASSERT_TRUE(StepUntilTrue([&] { return Phase(ship) == "exit"; }, 3.0));
    EXPECT_NEAR(engine().time.time - mark, 2.0, 2.5 * step());
    EXPECT_LT(glm::length(ship.Position() - held), 0.05f);
    mark = engine().time.time;
    float farthest = 0.0f;
    ASSERT_TRUE(StepUntilTrue(
        [&] {
            if (ship.ActiveSelf()) {
                // Overwritten each frame while the ship is active, so it ends as the last distance
                // seen before the pool took the ship, not as a maximum.
                farthest = glm::length(ship.Position());
            }
            return !ship.ActiveSelf();
        },
        7.0));
    EXPECT_NEAR(engine().time.time - mark, 5.0, 2.5 * step());
    EXPECT_NEAR(farthest, 50.0f, 0.5f);
    EXPECT_EQ(Played(AudioConfig::Sound_Laser_Charge), charges + 1);
    EXPECT_EQ(Played(AudioConfig::Sound_Laser_Beam), beams + 1);
}

TEST_F(BeamShip, OnAShieldItDeals5EachTickAndItsShockWaveLeavesTheSkinAlone) {
    Node& ship = LaunchUntilCharge();
    // On the line from the centre to the ship, which hovers at 13 units: a radius of 1.5 puts the
    // shield's near face at 12, one unit below the ship. It is placed during the charge so that
    // the very first tick strikes it.
    const Vec3 centre = SafeNormalize(ship.Position()) * 10.5f;
    ShieldDummy& shield = AddShield(centre, 1.5f);
    const uint64_t body = VolumeHash();
    ASSERT_TRUE(StepUntilTrue([&] { return Firing(ship); }, 3.0));
    Node* wave = Wave();
    ASSERT_NE(wave, nullptr);
    const Vec3 struck = wave->Position();
    EXPECT_NEAR(glm::length(struck - centre), 1.5f, 0.05f) << "it starts where the beam meets the shield";
    EXPECT_FALSE(StateOf("Shockwave")["isClearSurface"].get<bool>());
    ASSERT_TRUE(StepUntilTrue([&] { return !Firing(ship); }, 3.0));
    // The same twelve ticks that burn the ground when no shield is there.
    ASSERT_EQ(shield.hits.size(), 12u);
    for (const float hit : shield.hits) {
        EXPECT_FLOAT_EQ(hit, GameConfig::Damage_LaserShip2);
    }
    EXPECT_EQ(VolumeHash(), body);
    EXPECT_FALSE(IsPainted(surface(static_cast<int>(PlanetType::Earth)), struck));
}

TEST_F(BeamShip, ABeamThatHitsNothingSendsNoShockWaveAndDamagesNothing) {
    Node& ship = LaunchUntilCharge();
    // Nose turned out to space for the whole beam.
    ship.SetForward(ship.Position());
    const uint64_t body = VolumeHash();
    ASSERT_TRUE(StepUntilTrue([&] { return Firing(ship); }, 3.0));
    int frames = 0;
    int waves = 0;
    while (Firing(ship) && frames < 200) {
        Wave(&waves);
        EXPECT_EQ(waves, 0);
        Step(1);
        ++frames;
    }
    // Also proves that the loop above ran, as its check for waves would pass unnoticed with no
    // frames at all.
    EXPECT_GT(frames, 100) << "the beam still shows for its two seconds";
    EXPECT_EQ(VolumeHash(), body);
    EXPECT_EQ(State(ship)["burns"], 0);
}

TEST_F(BeamShip, APauseHoldsTheCharge) {
    Node& ship = LaunchUntilCharge();
    const double charged = engine().time.time;
    const float timeConvergent = ship.GetComponent<ShipLaser2>()->timeConvergent;
    engine().time.timeScale = 0.0f;
    // Frames go on while game time stands still, so a charge counted in frames or real time would
    // run out here.
    Step(300);
    EXPECT_EQ(Phase(ship), "charge");
    EXPECT_FALSE(Firing(ship));
    engine().time.timeScale = 1.0f;
    ASSERT_TRUE(StepUntilTrue([&] { return Firing(ship); }, 3.0));
    EXPECT_NEAR(engine().time.time - charged, timeConvergent, 2.5 * step());
}

TEST_F(BeamShip, AChargeThatFiresAfterItsShipWentBackStartsNoBeamNotEvenOnTheNodesNextUse) {
    // Sent back while charging: when the charge fires nothing is out to fire.
    LaunchUntilCharge();
    // Read before the reset, after which no ship is active and Ship() returns nullptr.
    const float timeConvergent = Ship()->GetComponent<ShipLaser2>()->timeConvergent;
    const int beams = Played(AudioConfig::Sound_Laser_Beam);
    planet().ResetPlanet(static_cast<int>(planet().currentPlanet));
    EXPECT_EQ(Out("Lasership2"), 0);
    StepSeconds(timeConvergent + 0.3);
    EXPECT_EQ(Out("Lasership2"), 0);
    EXPECT_EQ(Wave(), nullptr);
    EXPECT_EQ(Played(AudioConfig::Sound_Laser_Beam), beams);

    // Sent back while charging and handed out again at once: the old charge fires during the new use's
    // approach and must leave it alone.
    Node& first = LaunchUntilCharge();
    // A copy, since the node itself goes back to the pool and its name is compared after the
    // relaunch. Getting the same node is what makes the test meaningful: the old charge could not
    // disturb a different one.
    const std::string name = first.name;
    planet().ResetPlanet(static_cast<int>(planet().currentPlanet));
    Launch(WeaponType::LaserShip2, Target());
    Node* again = Ship();
    ASSERT_NE(again, nullptr);
    ASSERT_EQ(again->name, name) << "the pool hands the same node back";
    // Checked frame by frame so that even a beam shown for a single frame is caught.
    for (int frame = 0; frame * step() < timeConvergent + 0.3; ++frame) {
        Step(1);
        ASSERT_FALSE(Firing(*again)) << "frame " << frame << ", phase " << Phase(*again);
    }
    EXPECT_NE(Phase(*again), "beam");
    EXPECT_EQ(Played(AudioConfig::Sound_Laser_Beam), beams);
    // Its own charge runs its full time.
    ASSERT_TRUE(StepUntilTrue([&] { return Phase(*again) == "charge"; }, 10.0));
    const double charged = engine().time.time;
    ASSERT_TRUE(StepUntilTrue([&] { return Firing(*again); }, 3.0));
    EXPECT_NEAR(engine().time.time - charged, timeConvergent, 2.5 * step());
    // The baseline dates from before the first recall, so of the three launches just this last one
    // has sounded a beam.
    EXPECT_EQ(Played(AudioConfig::Sound_Laser_Beam), beams + 1);
}

TEST_F(BeamShip, APlanetSwitchTakesEveryShipBackAndRoundAfterRoundThePoolsStopGrowing) {
    const Vec3 hit = Target();
    // Spaced and scattered launches put the ships in different phases, and waiting for a wave
    // means the switch has to take back both kinds of node.
    for (int i = 0; i < 3; ++i) {
        Launch(WeaponType::LaserShip2, hit + Random::InsideUnitSphere());
        StepSeconds(0.6);
    }
    ASSERT_TRUE(StepUntilTrue([this] { return Wave() != nullptr; }, 12.0));
    planet().SwitchPlanet(static_cast<int>(PlanetType::Mars));
    EXPECT_EQ(Out(), nlohmann::json::array()) << Out().dump();

    const auto round = [&] {
        for (int i = 0; i < 3; ++i) {
            // The target is asked for at each launch, as the planet is no longer the one that
            // `hit` was taken on.
            Launch(WeaponType::LaserShip2, Target() + Random::InsideUnitSphere());
            StepSeconds(0.6);
        }
        for (Node* ship : Ships()) {
            // A reused ship must not bring a charging effect over from its last flight: the effect
            // may show in the charge phase alone.
            EXPECT_FALSE(Part(*ship, "EffectConvergent").ActiveSelf() && Phase(*ship) != "charge");
        }
        // Every ship fires and flies out by itself.
        return StepUntilTrue([this] { return Out().empty(); }, 40.0);
    };
    ASSERT_TRUE(round()) << Out().dump();
    // Counted after one full round, which may still add nodes to the pools; the second identical
    // round must then manage with what exists.
    const std::map<std::string, int> made = Made();
    ASSERT_TRUE(round()) << Out().dump();
    EXPECT_EQ(Made().at("Lasership2"), made.at("Lasership2"));
    EXPECT_EQ(Made().at("Shockwave"), made.at("Shockwave"));
}

}  // namespace
}  // namespace wb::test
