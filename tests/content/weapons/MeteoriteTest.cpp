/*
 * Follows a launched rock from its strike to the end of its explosion, checking where voxels are
 * dug, how far the skin is cleared and how long the effect lives. Live nodes are looked up by name
 * prefix, while the progress of the clearing is read from the JSON state of the scene dump. A
 * shield in the rock's path must leave an explosion that clears nothing. A second suite spawns two
 * effects straight from their templates with a clearing time of zero and counts the frames until
 * they switch off.
 */
#include <gtest/gtest.h>

#include "WeaponScene.h"
#include "engine/scene/Node.h"
#include "engine/scene/Resources.h"
#include "game/planet/PlanetMgr.h"
#include "game/util/SimplePool.h"
#include "game/weapons/AsteroidExplosionController.h"
#include "game/weapons/ShockwaveEffect.h"

namespace wb::test {
namespace {

class Meteorite : public WeaponScene {
  protected:
    // Inactive roots are skipped, so an instance that has already gone back is not taken for a
    // live one; null when nothing matches.
    Node* FindOut(std::string_view prefix) {
        for (int i = 0; i < world().RootCount(); ++i) {
            Node* node = world().Root(i);
            if (node->ActiveSelf() && node->name.starts_with(prefix)) {
                return node;
            }
        }
        return nullptr;
    }
};

TEST_F(Meteorite, ARockDigsWhereItStrikesAndItsExplosionClearsADiscThatGrowsInTwentyNineSteps) {
    const Vec3 hit = Target();
    Launch(WeaponType::Meteorite, hit);
    ASSERT_EQ(Out("Asteroid"), 1);
    ASSERT_TRUE(StepUntilTrue([this] { return Out("Asteroid") == 0; }, 10.0));
    const double struck = engine().time.time;

    Node* explosion = FindOut("Meteor explosion");
    Node* burst = FindOut("base explosion");
    ASSERT_NE(explosion, nullptr);
    ASSERT_NE(burst, nullptr);
    for (const Node* effect : {explosion, burst}) {
        // Both face the world origin.
        EXPECT_LT(Angle(effect->Forward(), -effect->Position()), 0.5f) << effect->name;
    }
    EXPECT_EQ(StateOf("Meteor explosion")["isClearSurface"], true);

    int steps = 0;
    ASSERT_TRUE(StepUntilTrue(
        [&] {
            // The state is null once the explosion is no longer in the dump, so it is tested
            // before value() is called on it, and the highest step is kept for the check after the
            // loop.
            if (const auto state = StateOf("Meteor explosion"); state.is_object()) {
                steps = std::max(steps, state.value("step", 0));
            }
            return !explosion->ActiveSelf();
        },
        3.0));
    EXPECT_EQ(steps, 29);
    // The node is inactive by now but still exists, so its component can still be read.
    const auto& clear = *explosion->GetComponent<AsteroidExplosionController>();
    // Each of the 29 waits lasts at least a frame.
    const double lifetime = engine().time.time - struck;
    EXPECT_GT(lifetime, clear.timeClear * 29.0 / 30.0 + 1.0 - step());
    // Each of the 29 waits and the closing second can overrun by up to a frame, hence 30 steps of
    // slack. With a timeClear of 0.3, a wait of 0.01 s would be stretched to a whole frame.
    EXPECT_LT(lifetime, clear.timeClear * 29.0 / 30.0 + 1.0 + 30 * step());

    const Vec3 inward = SafeNormalize(planet().targetPlanet->Position() - hit);
    EXPECT_LT(VoxelAt(hit + inward * 0.5f), 128);
    // Past the crater's own decal, inside the cleared disc.
    const Vec3 across = SafeNormalize(glm::cross(inward, kUp));
    Node& skin = surface(static_cast<int>(planet().currentPlanet));
    EXPECT_TRUE(IsPainted(skin, hit + across * 3.0f));
    EXPECT_FALSE(IsPainted(skin, hit + across * 5.0f));
}

TEST_F(Meteorite, ARockStoppedByAShieldLeavesAnExplosionThatClearsNothing) {
    const Vec3 hit = Target();
    const LaunchContext context = AimAt(hit);
    // The same context places the shield midway and launches the rock, so the shield sits on the
    // line of flight.
    AddShield(Lerp(context.launchPoint, hit, 0.5f), 3.0f);
    Step(1);
    WeaponLaunch::Launch(WeaponType::Meteorite, context);
    ASSERT_TRUE(StepUntilTrue([this] { return Out("Asteroid") == 0; }, 10.0));
    EXPECT_EQ(StateOf("Meteor explosion")["isClearSurface"], false);
}

struct ClearTimeCase {
    const char* templatePath;
    float timeClear;
    int framesOut;  // frames from the spawn to the return, at 60 frames a second
};

class ZeroClearTime : public Meteorite, public ::testing::WithParamInterface<ClearTimeCase> {};

TEST_P(ZeroClearTime, AnEffectWithNoClearingTimeEndsByItsOwnRule) {
    const TemplatePtr prefab = Resources::LoadTemplate(GetParam().templatePath);
    // The template's own value, as a designer would set it.
    if (auto* wave = prefab->Root().GetComponent<ShockwaveEffect>()) {
        // Set on the template before the spawn, so that the new instance starts with it. Each
        // block applies only if the template has that component.
        wave->timeClear = GetParam().timeClear;
    }
    if (auto* clear = prefab->Root().GetComponent<AsteroidExplosionController>()) {
        clear->timeClear = GetParam().timeClear;
    }
    Node& effect = SimplePool::Spawn(prefab, Target(), kIdentity);
    int frames = 0;
    // The cap of 200 ends the loop if an effect stays active; the longest case expects 89.
    while (effect.ActiveSelf() && frames < 200) {
        Step(1);
        ++frames;
    }
    EXPECT_EQ(frames, GetParam().framesOut);
}

INSTANTIATE_TEST_SUITE_P(Effects, ZeroClearTime,
                         ::testing::Values(
                             // The shock wave is past its time on its first frame.
                             ClearTimeCase{"Effects/Shockwave", 0.0f, 1},
                             // The meteorite's explosion takes its 29 steps one a frame, then waits a second.
                             ClearTimeCase{"Effects/Meteor explosion", 0.0f, 29 + 60}),
                         [](const auto& info) {
                             // The name comes from the frame count, so a further case needs its
                             // own branch here: test names within a suite must be unique.
                             return std::string(info.param.framesOut == 1 ? "Shockwave" : "MeteorExplosion");
                         });

}  // namespace
}  // namespace wb::test
