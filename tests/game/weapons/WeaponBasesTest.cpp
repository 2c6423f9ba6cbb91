/*
 * Checks two groups of weapon code against a minimal game manager: a laser whose lines and end
 * node are stretched along the beam's own z axis, and pooled weapons and effects that answer the
 * planet switch event. The fixture publishes the manager through a static pointer. Spawning
 * subscribes the pooled objects to its event, and going back to the pool unsubscribes them.
 */
#include <gtest/gtest.h>

#include <memory>

#include "EngineFixture.h"
#include "engine/render/LineRenderer.h"
#include "engine/scene/Node.h"
#include "engine/scene/Template.h"
#include "game/core/GameEvents.h"
#include "game/core/GameMgr.h"
#include "game/util/SimplePool.h"
#include "game/weapons/BaseEffectController.h"
#include "game/weapons/BaseWeaponController.h"
#include "game/weapons/LaserController.h"

namespace wb::test {
namespace {

class WeaponBases : public EngineFixture {
  protected:
    WeaponBases() {
        GameMgr& host = world().CreateNode("GameMgr").AddComponent<GameMgr>();
        host.buildManagersOnStart = false;
        host.gameEvents = std::make_unique<GameEvents>(host);
        GameMgr::instance = &host;
    }
    ~WeaponBases() override { GameMgr::instance = nullptr; }
    GameEvents& events() { return *GameMgr::instance->gameEvents; }
};

struct BeamCase {
    const char* name;
    bool lookToTarget;
    Vec3 target;
    float z;  // where the beam's far points end up along the node's z axis
};

class LaserBeam : public WeaponBases, public ::testing::WithParamInterface<BeamCase> {};

TEST_P(LaserBeam, TheBeamStretchesItsLinesAndEndAlongItsZAxisToTheTarget) {
    Node& beam = world().CreateNode("Beam");
    beam.localPosition = Vec3(1.0f, 2.0f, 3.0f);
    auto& laser = beam.AddComponent<LaserController>();
    laser.isLookTotarget = GetParam().lookToTarget;
    for (const char* name : {"Core", "Glow"}) {
        auto& line = beam.CreateChild(name).AddComponent<LineRenderer>();
        // With local coordinates the points are compared in the beam's own frame, so the node's
        // offset of (1, 2, 3) and its turn drop out.
        line.settings.useWorldSpace = false;
        line.SetPositionCount(2);
        laser.linesRender.push_back(&line);
    }
    Node& end = beam.CreateChild("End");
    laser.endLaser = end.Ref();

    laser.SetLaserToPos(GetParam().target, 0.0f);
    for (const auto& line : laser.linesRender) {
        EXPECT_TRUE(ApproxEqual(line->GetPosition(1), Vec3(0.0f, 0.0f, GetParam().z)));
        EXPECT_EQ(line->GetPosition(0), Vec3(0.0f)) << "the start stays at the node";
    }
    EXPECT_TRUE(ApproxEqual(end.localPosition, Vec3(0.0f, 0.0f, GetParam().z)));
    // Without turning, just the z part of the offset counts: the Behind target is (0, 3, -5) away,
    // so the end stops at z -5 and misses it by 3 in y.
    if (GetParam().lookToTarget) {
        EXPECT_TRUE(ApproxEqual(end.Position(), GetParam().target, 1e-3f));
    }
    // The second argument is added to z as it is, not away from the node: in the Behind case -5
    // becomes -3, which is nearer.
    laser.SetLaserToPos(GetParam().target, 2.0f);
    EXPECT_TRUE(ApproxEqual(end.localPosition, Vec3(0.0f, 0.0f, GetParam().z + 2.0f)));
}

// With the node at (1, 2, 3), Ahead is 10 along z. TurnedTowardTheTarget is offset by (3, 4, 0),
// whose length 5 becomes z once the node faces it. The case names become part of the test names,
// so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Cases, LaserBeam,
                         ::testing::Values(BeamCase{"Ahead", false, {1.0f, 2.0f, 13.0f}, 10.0f},
                                           // Behind the node the beam runs backwards along z.
                                           BeamCase{"Behind", false, {1.0f, 5.0f, -2.0f}, -5.0f},
                                           BeamCase{"TurnedTowardTheTarget", true, {4.0f, 6.0f, 3.0f}, 5.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WeaponBases, OutWeaponsAndEffectsListenToTheSwitchOnlyWhileTheyAreOut) {
    auto weapon = std::make_shared<Template>("Rocket");
    weapon->Root().AddComponent<BaseWeaponController>();
    auto effect = std::make_shared<Template>("Blast");
    effect->Root().AddComponent<BaseEffectController>();
    Node& rocket = SimplePool::Spawn(weapon, Vec3(0.0f), kIdentity);
    Node& blast = SimplePool::Spawn(effect, Vec3(0.0f), kIdentity);
    EXPECT_EQ(events().onSwitchPlanet.Count(), 2u);
    // Set to false so that the check after the switch can show that the value was restored.
    blast.GetComponent<BaseEffectController>()->isClearSurface = false;
    // The base weapon takes no damage of its own.
    rocket.GetComponent<BaseWeaponController>()->TakeDamage(100.0f);
    EXPECT_TRUE(rocket.ActiveSelf());

    // Both listeners leave the event while it is being raised, and the raise must still reach the
    // two of them.
    events().onSwitchPlanet.Raise();
    EXPECT_FALSE(rocket.ActiveSelf());
    EXPECT_FALSE(blast.ActiveSelf());
    EXPECT_TRUE(events().onSwitchPlanet.Empty()) << "back in the pool, they stop listening";
    EXPECT_TRUE(blast.GetComponent<BaseEffectController>()->isClearSurface);
}

}  // namespace
}  // namespace wb::test
