/*
 * Checks the twin dragon's flight path, its roll, its trailing body, its two head beams and its
 * return to the pool, then runs pool reuse for both the dragon and the shield ship. StartMove is
 * the centre of the flight tests: it lays the waypoints, places and rolls the dragon, folds the
 * body and starts the attack timer. The path tests read the waypoints straight after that call,
 * while the beam tests stop the flight and drive a head by hand. Seeded random touches cover many
 * directions and still repeat from run to run.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "WeaponScene.h"
#include "engine/anim/Animator.h"
#include "engine/anim/ChainFollowRig.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/render/LineRenderer.h"
#include "engine/scene/Node.h"
#include "engine/scene/Resources.h"
#include "engine/tween/Tween.h"
#include "game/core/GameConfig.h"
#include "game/planet/PlanetMgr.h"
#include "game/util/SimplePool.h"
#include "game/weapons/LaserController.h"
#include "game/weapons/TwinDragonController.h"

namespace wb::test {
namespace {

constexpr const char* kTemplate = "Cyber Twin Dragon";

class TwinDragon : public WeaponScene {
  protected:
    // Takes the dragon directly from its pool without going through a launch. It has no path until
    // StartMove is called, so each test chooses its own touched point.
    TwinDragonController& Spawn() {
        Node& node = SimplePool::Spawn(Resources::LoadTemplate("Weapons/Cyber Twin Dragon"),
                                       AimAt(Target()).launchPoint, kIdentity);
        return *node.GetComponent<TwinDragonController>();
    }
    /// A dragon held still with its attack timer and flight stopped, for its beams alone.
    TwinDragonController& Still() {
        TwinDragonController& dragon = Spawn();
        dragon.StartMove(Target());
        // Stopping comes after StartMove, since that call is what starts the routines and the
        // tween. The dragon stays where the flight would have begun.
        dragon.StopAllRoutines();
        tween::Kill(dragon.GetNode());
        return dragon;
    }
    static Node& LeftBeam(TwinDragonController& dragon) { return dragon.laserHeadLeft->GetNode(); }
};

/// The index of the first orbit target: the end of a run of points from the dive point along the clean
/// arc, as many as the rounded step count says.
int FirstTarget(const std::vector<Vec3>& w) {
    // Every point on the way matches too: the target is the last one that does.
    int found = -1;
    for (size_t c = 4; c + 1 < w.size(); ++c) {
        // A leg is cut into steps of about 1.8 units, so a target must lie as many indices past
        // the dive point as its distance gives steps. At 5.4 units that is 3 steps, and only index
        // 6 qualifies.
        const int steps = static_cast<int>(std::lround(glm::distance(w[c], w[3]) / 1.8f));
        if (static_cast<int>(c) - 3 != std::max(steps, 1)) {
            continue;
        }
        bool onArc = true;
        for (int j = 1; j < steps; ++j) {
            // The points between are even divisions of the straight chord, pushed out to the orbit
            // radius of 11.5. For 3 steps they lie at one third and two thirds of the chord.
            const Vec3 q = w[3] + (w[c] - w[3]) * (static_cast<float>(j) / static_cast<float>(steps));
            onArc = onArc && glm::distance(w[3 + static_cast<size_t>(j)], SafeNormalize(q) * 11.5f) < 1e-3f;
        }
        found = onArc ? static_cast<int>(c) : found;
    }
    return found;
}

TEST_F(TwinDragon, ThePathDivesInAnSBendSnakesOverTheOrbitAndClimbsOut) {
    TwinDragonController& dragon = Spawn();
    for (int run = 0; run < 200; ++run) {
        SCOPED_TRACE(run);
        // Seeding by run number makes a failing run repeatable from the number in its trace.
        Random::InitState(static_cast<uint32_t>(1000 + run));
        const Vec3 touched = Random::OnUnitSphere() * 8.0f;
        const Vec3 n = SafeNormalize(touched);
        dragon.StartMove(touched);
        const std::vector<Vec3>& w = dragon.wayPoints;
        // Four points of the dive, at least six more on the orbit and one to climb out. The check
        // also guards the fixed indices used below.
        ASSERT_GE(w.size(), 4u + 6u + 1u);
        EXPECT_NEAR(glm::distance(dragon.GetNode().Position(), n * 40.0f), 0.0f, 1e-4f);
        EXPECT_NEAR(glm::distance(w[0], n * 35.0f), 0.0f, 1e-4f);
        EXPECT_NEAR(glm::distance(w[3], n * 11.5f), 0.0f, 1e-4f);
        // The S-bend: the 17 point pushed back against the first leg, the 25 point along it.
        const Vec3 leg = SafeNormalize(w[4] - w[3]);
        EXPECT_NEAR(glm::distance(w[2], n * 17.0f - leg * 2.0f), 0.0f, 1e-4f);
        EXPECT_NEAR(glm::distance(w[1], n * 25.0f + leg * 2.0f), 0.0f, 1e-4f);
        for (size_t i = 3; i + 1 < w.size(); ++i) {
            EXPECT_NEAR(glm::length(w[i]), 11.5f, 1e-3f) << "orbit point " << i;
        }
        EXPECT_NEAR(glm::distance(w.back(), SafeNormalize(w[w.size() - 2]) * 35.0f), 0.0f, 1e-4f);
        const int first = FirstTarget(w);
        ASSERT_GT(first, 4) << "the first leg runs along a clean arc of at least two steps";
        // At 3 units or more the leg rounds to at least two steps (3.0 / 1.8 is about 1.67), which
        // agrees with an index above 4.
        EXPECT_GE(glm::distance(w[static_cast<size_t>(first)], w[3]), 3.0f);
    }
}

TEST_F(TwinDragon, TheDragonIsRolledOverAndFlipIsLoggedWhenTheFirstLegPointsAwayFromItsUp) {
    TwinDragonController& dragon = Spawn();
    std::map<bool, int> seen;
    for (int run = 0; run < 60; ++run) {
        SCOPED_TRACE(run);
        Random::InitState(static_cast<uint32_t>(run));
        const Vec3 touched = Random::OnUnitSphere() * 8.0f;
        // The capture is created before StartMove so that it sees the message, and anew in each
        // run so that an earlier flip is not counted again.
        LogCapture log;
        dragon.StartMove(touched);
        const std::vector<Vec3>& w = dragon.wayPoints;
        const Vec3 leg = w[4] - w[3];
        // The right axis is perpendicular to both the first leg and the last stretch of the dive,
        // w[3] - w[2].
        const Vec3 right = SafeNormalize(glm::cross(leg, w[3] - w[2]));
        // What the dragon's up is once its right axis is set, before any roll.
        const bool away = Angle(leg, FromToRotation(kRight, right) * kUp) > 90.0f;
        ++seen[away];
        EXPECT_EQ(log.Contains("flip"), away);
        const Node& node = dragon.GetNode();
        // A half turn about the forward axis reverses right and up together, so a rolled dragon
        // has the opposite right axis.
        EXPECT_LT(Angle(node.Right(), away ? -right : right), 0.1f);
        EXPECT_LE(Angle(leg, node.Up()), 90.0f) << "the leg leaves over the dragon's back";
    }
    // Both outcomes must occur among the seeds, or one half of the checks above would have passed
    // without being tried.
    EXPECT_GT(seen[true], 0) << "no run needed the roll";
    EXPECT_GT(seen[false], 0);
}

TEST_F(TwinDragon, EveryFlightStartsWithTheBodyFoldedUnderTheNeckAndTheRigTrailsItOut) {
    TwinDragonController& dragon = Spawn();
    dragon.StartMove(Target());
    // The first flight stretches the body out, so the second StartMove has to fold it again and
    // cannot rely on the pose of a fresh instance.
    StepSeconds(4.0);
    dragon.StartMove(HitPoint(OnPlanet() + Vec2(120.0f, 200.0f)));
    // More than 26 segments ensures that the loop reaches the last range of the table, which
    // begins at segment 25.
    ASSERT_GT(dragon.trBodys.size(), 26u);
    EXPECT_EQ(dragon.trBodys[0]->localPosition, Vec3(0.0f, -0.1f, 0.15f));
    for (size_t k = 1; k < dragon.trBodys.size(); ++k) {
        SCOPED_TRACE(k);
        const Node& segment = *dragon.trBodys[k].Get();
        // The fold goes by index: z is 0.15 for segments 1 and 2, 0.024 up to 7, 0.08 up to 24 and
        // 0 after that. From 25 on, y rises by 0.03 a segment, giving -0.07 and then -0.04.
        const float z = k <= 2 ? 0.15f : (k <= 7 ? 0.024f : (k <= 24 ? 0.08f : 0.0f));
        const float y = k <= 24 ? -0.1f : -0.1f + 0.03f * static_cast<float>(k - 24);
        EXPECT_NEAR(segment.localPosition.x, 0.0f, 1e-6f);
        EXPECT_NEAR(segment.localPosition.y, y, 1e-5f);
        EXPECT_NEAR(segment.localPosition.z, z, 1e-6f);
        EXPECT_LT(Angle(segment.localRotation, Euler(-90.0f, 0.0f, 0.0f)), 1e-3f);
    }
    // In flight the rig lays the body out behind the neck, link by link.
    StepSeconds(3.0);
    const ChainFollowRig& rig = *dragon.bodyRig.Get();
    // The chain is measured from the head, so the first segment must also keep one spacing from
    // it.
    const Node* previous = rig.settings.head.Get();
    for (const NodeRef& ref : rig.settings.segments) {
        EXPECT_NEAR(glm::distance(ref->Position(), previous->Position()), rig.settings.spacing, 1e-3f);
        previous = ref.Get();
    }
    // Correct spacing alone would also hold for a coiled body, so the straight distance from head
    // to tail is checked as well.
    EXPECT_GT(glm::distance(previous->Position(), rig.settings.head->Position()), 6.0f)
        << "a long serpent, not a heap";
}

TEST_F(TwinDragon, AHeadBeamOnAShieldDamagesItOnItsSecondFrameAndThenEveryThird) {
    TwinDragonController& dragon = Still();
    Node& beam = LeftBeam(dragon);
    // A centre 3 units ahead with radius 1 puts the near face 2 units along the beam, which is
    // where the line and the light must end.
    ShieldDummy& shield = AddShield(beam.Position() + beam.Forward() * 3.0f, 1.0f);
    const uint64_t body = VolumeHash();
    Step(1);
    dragon.HeadLeftAttack();
    EXPECT_TRUE(dragon.DumpState()["beamLeft"].get<bool>());
    std::vector<int> damaged;
    for (int frame = 1; frame <= 10; ++frame) {
        const size_t before = shield.hits.size();
        Step(1);
        if (shield.hits.size() > before) {
            damaged.push_back(frame);
        }
    }
    // Frame 1 is the first step after HeadLeftAttack. From there damage comes every third step, so
    // ten steps give four hits.
    EXPECT_EQ(damaged, (std::vector<int>{1, 4, 7, 10}));
    for (const float hit : shield.hits) {
        EXPECT_FLOAT_EQ(hit, GameConfig::Damage_LaserDragon);
    }
    // The beam ends on the shield.
    const LineRenderer& line = *dragon.laserHeadLeft->linesRender[0].Get();
    EXPECT_NEAR(line.GetPosition(1).z, 2.0f, 0.05f);
    ASSERT_NE(dragon.laserHeadLeft->endLaser.Get(), nullptr) << "the burst of light at the beam's end";
    EXPECT_NEAR(dragon.laserHeadLeft->endLaser->localPosition.z, 2.0f, 0.05f);
    dragon.StopLaserHeadLeft();
    // Five steps are longer than the gap of three between hits, so a beam still running would add
    // at least one.
    Step(5);
    EXPECT_EQ(shield.hits.size(), 4u);
    EXPECT_EQ(VolumeHash(), body);
}

TEST_F(TwinDragon, AHeadBeamOnThePlanetBurnsItAndOneThatMeetsNothingIsDrawnThirtyOutAndHarmsNothing) {
    TwinDragonController& dragon = Still();
    Node& beam = LeftBeam(dragon);
    // The planet is centred on the world origin, so the negated position aims the beam straight at
    // it.
    beam.SetForward(-beam.Position());
    int64_t solid = Solid();
    dragon.HeadLeftAttack();
    Step(8);
    dragon.StopLaserHeadLeft();
    EXPECT_LT(Solid(), solid) << "a beam on the planet carves it";

    // Both baselines are taken again after the carving, so that only the outward beam is judged by
    // them.
    solid = Solid();
    const uint64_t body = VolumeHash();
    beam.SetForward(beam.Position());
    dragon.HeadRightAttack();  // the other head may run at the same time: it shows nothing here
    dragon.StopLaserHeadRight();
    dragon.HeadLeftAttack();
    Step(6);
    // The expected end is a world point 30 units from the origin along the beam's direction, not
    // 30 units from the head. It is turned into the beam's local space because the line's
    // positions are local.
    const Vec3 out = beam.Forward() * 30.0f;
    const LineRenderer& line = *dragon.laserHeadLeft->linesRender[0].Get();
    EXPECT_NEAR(line.GetPosition(1).z, beam.InverseTransformPoint(out).z, 1e-3f);
    EXPECT_EQ(VolumeHash(), body);
}

TEST_F(TwinDragon, TheBeamsRunOnlyWhileTheAttackAnimationsEventsRunThem) {
    TwinDragonController& dragon = Spawn();
    dragon.StartMove(Target());
    // The first attack comes 3 to 6 seconds, then 6 to 9 seconds, after the start.
    const auto beams = [&] {
        const nlohmann::json state = dragon.DumpState();
        return state["beamLeft"].get<bool>() || state["beamRight"].get<bool>();
    };
    // The two waits add up to at least 3 + 6 = 9 seconds, so for 8.9 seconds no beam may run.
    for (int frame = 0; frame < static_cast<int>(8.9 / step()); ++frame) {
        Step(1);
        ASSERT_FALSE(beams()) << "frame " << frame;
        ASSERT_FALSE(LeftBeam(dragon).ActiveSelf());
    }
    // The longest waits add up to 6 + 9 = 15 seconds. Another 6.2 seconds after the 8.9 reaches
    // 15.1, just past that.
    ASSERT_TRUE(StepUntilTrue([&] { return dragon.DumpState()["attacks"].get<int>() == 1; }, 6.2));
    const Animator& animator = *dragon.m_animator.Get();
    EXPECT_TRUE(animator.IsPlaying("TwinDragon_Attack_1"));
    // Remembers whether each head fired at some point in the animation, since the two need not
    // fire in the same frame.
    std::map<std::string, bool> ran;
    while (animator.IsPlaying("TwinDragon_Attack_1")) {
        const nlohmann::json state = dragon.DumpState();
        // Each head's beam shows exactly while its routine runs.
        EXPECT_EQ(dragon.laserHeadLeft->GetNode().ActiveSelf(), state["beamLeft"].get<bool>());
        EXPECT_EQ(dragon.laserHeadRight->GetNode().ActiveSelf(), state["beamRight"].get<bool>());
        ran["left"] = ran["left"] || state["beamLeft"].get<bool>();
        ran["right"] = ran["right"] || state["beamRight"].get<bool>();
        Step(1);
    }
    EXPECT_TRUE(ran["left"]);
    EXPECT_TRUE(ran["right"]);
    EXPECT_FALSE(beams());
}

TEST_F(TwinDragon, AtTheEndOfItsPathTheDragonGoesBackToItsPool) {
    Launch(WeaponType::MachineDragon, Target());
    ASSERT_EQ(Out(kTemplate), 1);
    // The limit of 120 seconds only bounds the wait; the steps stop as soon as the dragon is back.
    EXPECT_TRUE(StepUntilTrue([&] { return Out(kTemplate) == 0; }, 120.0));
}

// The weapon to launch, paired with the name of the template whose pool is counted.
struct PoolCase {
    const char* name;
    WeaponType weapon;
    const char* weaponTemplate;
};

class ShieldAndDragonPools : public WeaponScene, public ::testing::WithParamInterface<PoolCase> {
  protected:
    // Sums over pools of the same name, because pools from earlier tests keep their counts. The
    // total is therefore useful only as a difference between two readings.
    int Made() {
        int made = 0;
        for (const SimplePool::PoolStats& pool : SimplePool::Stats()) {
            made += pool.name == GetParam().weaponTemplate ? pool.created : 0;
        }
        return made;
    }
};

TEST_P(ShieldAndDragonPools, APlanetSwitchSendsThemAllBackAndRoundAfterRoundNoneIsMadeAnew) {
    // Launches four instances a second apart at points 60 pixels from one another, checks that
    // they are out together, then switches the planet and expects nothing to remain out.
    const auto round = [&] {
        for (int i = 0; i < 4; ++i) {
            Launch(GetParam().weapon, HitPoint(OnPlanet() + Vec2(60.0f * static_cast<float>(i), 0.0f)));
            StepSeconds(1.0);
        }
        EXPECT_EQ(Out(GetParam().weaponTemplate), 4);
        planet().SwitchPlanet(static_cast<int>(PlanetType::Mars));
        EXPECT_EQ(Out(), nlohmann::json::array()) << Out().dump();
        EXPECT_EQ(PoolOut(GetParam().weaponTemplate), 0);
    };
    round();
    // The reading comes after the first round, which may have to create instances. The next three
    // rounds need four at a time again and must find them in the pool.
    const int made = Made();
    for (int i = 0; i < 3; ++i) {
        round();
    }
    EXPECT_EQ(Made(), made);
}

INSTANTIATE_TEST_SUITE_P(Weapons, ShieldAndDragonPools,
                         ::testing::Values(PoolCase{"ShieldShip", WeaponType::ShipShield, "ShipShield2"},
                                           PoolCase{"TwinDragon", WeaponType::MachineDragon, kTemplate}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace wb::test
