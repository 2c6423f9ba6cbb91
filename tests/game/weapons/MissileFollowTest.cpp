/*
 * Checks how a missile steers through its rigid body: a forward velocity at its speed, plus an
 * angular velocity scaled by the sine of the angle to the target. Calling Update directly lets a
 * test read one steering decision before physics moves the body; the last check runs real frames
 * so that both act together.
 */
#include <gtest/gtest.h>

#include <memory>

#include "EngineFixture.h"
#include "GameManagerHost.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Node.h"
#include "game/core/GameEvents.h"
#include "game/core/GameMgr.h"
#include "game/weapons/MissileFollow.h"

namespace wb::test {
namespace {

class MissileSteering : public EngineFixture {
  protected:
    MissileSteering() : EngineFixture(OneStepPerFrame()) {
        GameMgr& host = ManagerHost(world().CreateNode("GameMgr"));
        host.gameEvents = std::make_unique<GameEvents>(host);
        GameMgr::instance = &host;
        Node& node = world().CreateNode("Missile");
        body = &node.AddComponent<Rigidbody>();
        follow = &node.AddComponent<MissileFollow>();
        follow->speed = 5.0f;
    }
    // Runs before the EngineFixture destructor, so the static pointer is cleared before the base
    // fixture is torn down.
    ~MissileSteering() override { GameMgr::instance = nullptr; }
    Rigidbody* body = nullptr;
    MissileFollow* follow = nullptr;
};

TEST_F(MissileSteering, WithoutATargetTheBodyKeepsWhateverVelocitiesItHas) {
    // Non-zero values, so that a missile that stopped or reset its body would be noticed.
    body->velocity = Vec3(1.0f, 2.0f, 3.0f);
    body->angularVelocity = Vec3(0.0f, 0.5f, 0.0f);
    follow->Update();
    EXPECT_EQ(body->velocity, Vec3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(body->angularVelocity, Vec3(0.0f, 0.5f, 0.0f));
    // A target that has been destroyed counts as none.
    Node& gone = world().CreateNode("Gone");
    follow->target = gone.Ref();
    world().Destroy(gone);
    follow->Update();
    EXPECT_EQ(body->velocity, Vec3(1.0f, 2.0f, 3.0f));
}

TEST_F(MissileSteering, ItFliesForwardAtItsSpeedAndTurnsTowardTheTargetFasterTheWiderTheAngle) {
    Node& target = world().CreateNode("Target");
    target.localPosition = Vec3(10.0f, 0.0f, 0.0f);  // 90 degrees to the right of +z
    follow->target = target.Ref();
    follow->Update();
    EXPECT_TRUE(ApproxEqual(body->velocity, kForward * 5.0f));
    // sin 90 = 1: the full gain, about +y, which turns +z toward +x.
    EXPECT_TRUE(ApproxEqual(body->angularVelocity, Vec3(0.0f, 5.0f, 0.0f))) << body->angularVelocity.y;

    target.localPosition = Vec3(10.0f, 0.0f, 10.0f);  // 45 degrees
    follow->Update();
    // No frame has run, so the missile is still where it began. The rate should be 5 × 0.707,
    // about 3.54, and the longer distance must not change it.
    EXPECT_NEAR(glm::length(body->angularVelocity), 5.0f * std::sin(glm::radians(45.0f)), 1e-4f);

    Step(60);
    EXPECT_LT(Angle(follow->GetNode().Forward(), target.Position() - follow->GetNode().Position()), 5.0f)
        << "it has turned onto the target";
}

}  // namespace
}  // namespace wb::test
