/*
 * Checks rockets from launch to explosion: how many a salvo sends and from where, what happens
 * when a curve ends with or without a contact, and what tunnel the strike leaves. Salvos are sent
 * through the weapon launch or a simulated tap, while the single small rockets are spawned by hand
 * and given their aim through FlyToTarget, which fixes their path. Results come from the live
 * nodes, the scene dump and voxel values sampled from the touched point toward the planet's
 * centre, where a value below 128 counts as dug.
 */
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "WeaponScene.h"
#include "engine/scene/Node.h"
#include "engine/scene/Resources.h"
#include "game/core/GameConfig.h"
#include "game/planet/PlanetMgr.h"
#include "game/util/SimplePool.h"
#include "game/weapons/RocketController.h"

namespace wb::test {
namespace {

using Rockets = WeaponScene;

// Gathers the active rockets into a list of its own, so the caller can send them back while
// looping without disturbing a walk over the world's roots.
std::vector<Node*> RocketsOut(World& world) {
    std::vector<Node*> rockets;
    for (int i = 0; i < world.RootCount(); ++i) {
        Node* node = world.Root(i);
        if (node->ActiveSelf() && node->GetComponent<RocketController>() != nullptr) {
            rockets.push_back(node);
        }
    }
    return rockets;
}

TEST_F(Rockets, ASalvoSendsFourFiveOrSixRocketsAThirdFourNinthsAndTwoNinthsOfTheTime) {
    const LaunchContext context = AimAt(Target());
    std::array<int, 8> salvos{};
    constexpr int kLaunches = 900;
    for (int i = 0; i < kLaunches; ++i) {
        WeaponLaunch::Launch(WeaponType::SmallRocket, context);
        const std::vector<Node*> rockets = RocketsOut(world());
        // Slot n counts the salvos of n rockets. Larger sizes are clamped into slot 7, so 9
        // rockets would be counted there instead of writing past the array, and the check that
        // slot 7 is empty would catch them.
        ++salvos[std::min<size_t>(rockets.size(), salvos.size() - 1)];
        for (Node* rocket : rockets) {
            // Each leaves from a point of a disc of radius 0.35 around the launch point, across the world's
            // z.
            const Vec3 offset = rocket->Position() - context.launchPoint;
            EXPECT_NEAR(offset.z, 0.0f, 1e-4f);
            EXPECT_LE(glm::length(Vec2(offset)), 0.35f + 1e-4f);
            // Sent back before the next launch, or the next count would include this salvo too.
            SimplePool::Despawn(*rocket);
        }
    }
    for (const size_t n : {0u, 1u, 2u, 3u, 7u}) {
        EXPECT_EQ(salvos[n], 0) << n << " rockets";
    }
    // Three standard deviations of a binomial count over 900 launches.
    EXPECT_NEAR(salvos[4], kLaunches / 3, 45);
    // The product comes first, so integer division gives exactly 400. The deviation is the root of
    // 900 * 4/9 * 5/9, about 14.9, and three of them make 45. For the thirds it is about 14.1
    // around 300, for the two ninths about 12.5 around 200.
    EXPECT_NEAR(salvos[5], kLaunches * 4 / 9, 45);
    EXPECT_NEAR(salvos[6], kLaunches * 2 / 9, 40);
}

TEST_F(Rockets, OneTapSendsOneSalvoThatDigsNearTheTouchedPointAndComesBack) {
    StepSeconds(1.2);  // past the salvo's spawn delay since the start of gameplay
    const int64_t before = Solid();
    planet().weaponSelected = WeaponType::SmallRocket;
    Press(OnPlanet());
    Release(OnPlanet());
    // Counted straight after the release, with no step between, so no rocket can have struck yet.
    // The size is random, which is why the explosions are later compared with this count and not
    // with a fixed number.
    const int salvo = Out("Smallrocket");
    ASSERT_GE(salvo, 4);
    ASSERT_LE(salvo, 6);
    ASSERT_TRUE(StepUntilTrue([this] { return Out("Smallrocket") == 0; }, 6.0));
    EXPECT_EQ(Out("Rocket explosion"), salvo) << "every rocket explodes where it strikes";
    EXPECT_LT(Solid(), before);
}

TEST_F(Rockets, ARocketDigsItsTunnelFromTheContactPointAndExplodesUnturned) {
    const Vec3 hit = Target();
    const LaunchContext context = AimAt(hit);
    Node& rocket =
        SimplePool::Spawn(Resources::LoadTemplate("Weapons/Smallrocket"), context.launchPoint, kIdentity);
    rocket.GetComponent<RocketController>()->FlyToTarget(hit, Vec3(0.3f, 0.1f, 0.0f));
    ASSERT_TRUE(StepUntilTrue([&] { return !rocket.ActiveSelf(); }, 5.0));
    // The digging gets twenty more frames before the voxels are read. The explosion has to be
    // still out after them, since the dump is checked for it below.
    Step(20);
    // Its curve ends at the touched point: the tunnel starts there and runs toward the centre.
    const Vec3 inward = SafeNormalize(planet().targetPlanet->Position() - hit);
    EXPECT_LT(VoxelAt(hit + inward * 0.3f), 128);
    EXPECT_LT(VoxelAt(hit + inward * 1.5f), 128);
    const nlohmann::json blasts = Out();
    // A single entry in the whole dump shows both that the rocket is gone and that it left just
    // one explosion.
    ASSERT_EQ(blasts.size(), 1u);
    for (int i = 0; i < world().RootCount(); ++i) {
        const Node& node = *world().Root(i);
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        if (node.ActiveSelf() && node.name.rfind("Rocket explosion", 0) == 0) {
            EXPECT_LT(Angle(node.Rotation(), kIdentity), 1e-3f);
        }
    }
}

// The end of the curve is the touched point plus the lift along the normal plus the sideways
// shift. With a lift of 2 the rocket runs out of curve above the ground and still strikes; shifted
// by -30 in x it passes the planet and must go back without an explosion.
struct AimCase {
    const char* name;
    float lift;     // how far above the surface the curve ends, along the surface normal
    Vec3 sideways;  // moved off the planet entirely
    bool strikes;
};

class RocketAim : public Rockets, public ::testing::WithParamInterface<AimCase> {};

TEST_P(RocketAim, ARocketThatEndsItsCurveInTheAirFliesOnStraightAlongItsHeading) {
    const Vec3 hit = Target();
    const Vec3 up = SafeNormalize(hit - planet().targetPlanet->Position());
    const Vec3 aim = hit + up * GetParam().lift + GetParam().sideways;
    Node& rocket =
        SimplePool::Spawn(Resources::LoadTemplate("Weapons/Smallrocket"), AimAt(hit).launchPoint, kIdentity);
    auto& controller = *rocket.GetComponent<RocketController>();
    controller.FlyToTarget(aim, Vec3(0.2f, 0.2f, 0.0f));
    ASSERT_TRUE(StepUntilTrue([&] { return StateOf("Smallrocket").value("flight", "") == "straight"; }, 5.0))
        << "the curve ends without a contact";
    // The dumped heading is expected to be the rocket's forward direction stretched to a length of
    // 50.
    const Vec3 heading = SafeNormalize(rocket.Forward()) * 50.0f;
    const auto expected = StateOf("Smallrocket")["heading"];
    EXPECT_NEAR(expected[0].get<float>(), heading.x, 1e-3f);
    EXPECT_NEAR(expected[2].get<float>(), heading.z, 1e-3f);
    ASSERT_TRUE(StepUntilTrue([&] { return !rocket.ActiveSelf(); }, 8.0));
    EXPECT_EQ(Out("Rocket explosion"), GetParam().strikes ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, RocketAim,
                         ::testing::Values(AimCase{"AboveTheSurface", 2.0f, Vec3(0.0f), true},
                                           AimCase{"BesideThePlanet", 0.0f, Vec3(-30.0f, 0.0f, 0.0f), false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Rockets, TheBigRocketFliesStraightAtTheTouchedPointAndDigsADeepTunnelThere) {
    const Vec3 hit = Target();
    Launch(WeaponType::BigRocket, hit);
    ASSERT_EQ(Out("Bigrocket"), 1);
    // Read before the first step, so this is the velocity given at launch.
    const auto velocity = StateOf("Bigrocket")["velocity"];
    EXPECT_NEAR(
        glm::length(Vec3(velocity[0].get<float>(), velocity[1].get<float>(), velocity[2].get<float>())), 7.5f,
        1e-3f);
    Quat heading = kIdentity;
    ASSERT_TRUE(StepUntilTrue(
        [&] {
            for (int i = 0; i < world().RootCount(); ++i) {
                const Node& node = *world().Root(i);
                if (node.ActiveSelf() && node.name.rfind("Bigrocket", 0) == 0) {
                    // Refreshed before each step while the rocket is out, because its rotation is
                    // needed after it has gone. The last value kept is from the frame before the
                    // return.
                    heading = node.Rotation();
                }
            }
            return Out("Bigrocket") == 0;
        },
        8.0));
    Step(40);
    const Vec3 inward = SafeNormalize(planet().targetPlanet->Position() - hit);
    EXPECT_LT(VoxelAt(hit + inward * 0.5f), 128);
    EXPECT_LT(VoxelAt(hit + inward * 3.0f), 128) << "a deep tunnel";
    ASSERT_EQ(Out("Big explosion"), 1);
    for (int i = 0; i < world().RootCount(); ++i) {
        const Node& node = *world().Root(i);
        if (node.ActiveSelf() && node.name.rfind("Big explosion", 0) == 0) {
            EXPECT_LT(Angle(node.Rotation(), heading), 0.5f) << "turned as the rocket flew";
        }
    }
}

}  // namespace
}  // namespace wb::test
