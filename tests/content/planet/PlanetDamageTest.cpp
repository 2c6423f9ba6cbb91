#include <gtest/gtest.h>

#include <memory>

#include "PlanetScene.h"
#include "content/scenes/GameLayers.h"
#include "engine/physics/Collider.h"
#include "engine/scene/Node.h"
#include "game/core/GameMgr.h"
#include "game/core/PrefabsMgr.h"
#include "game/planet/PlanetMgr.h"
#include "game/util/SimplePool.h"
#include "game/weapons/BaseWeaponController.h"
#include "game/weapons/LaserController.h"
#include "packages/paint/PaintComponents.h"
#include "packages/voxel/VoxelComponents.h"

namespace wb::test {
namespace {

constexpr int kSet = 0;
constexpr int kSubtractive = 2;

// The game's body (depth 8): the timed crater's steps are finer than a coarse body's voxels.
class PlanetDamage : public PlanetScene {
  protected:
    void SetUp() override { StartGameplay(); }
};

// Ten units below the planet centre (the origin): each step digs 2 % of the way, so 0.2 units.
const Vec3 kTenOut(0.0f, -10.0f, 0.0f);
// Small enough to reach only the voxel nearest a step's centre, not the one nearest the next centre, and
// big enough that the voxel nearest its centre lies in its full-strength core (the inner half of so small
// a sphere; the soft rim never writes into empty space).
constexpr float kPinhole = 0.15f;

Vec3 StepCentre(Vec3 pos, Vec3 centre, int step) {
    return pos + (centre - pos) * std::min(0.02f * static_cast<float>(step), 1.0f);
}

TEST_F(PlanetDamage, ATimedCraterCarvesOneStepPerFrameMovingTowardTheCentre) {
    // Out there the space is empty (0); Set writes 15 into it, so each step's sphere shows.
    planet().DestroyAtPos(kTenOut, kPinhole, 3, kSet, PaintType::PaintShape, 0.5f, 1.0f);
    const Vec3 centre(0.0f);
    const std::array<Vec3, 4> steps{StepCentre(kTenOut, centre, 1), StepCentre(kTenOut, centre, 2),
                                    StepCentre(kTenOut, centre, 3), StepCentre(kTenOut, centre, 4)};
    EXPECT_NEAR(glm::length(steps[0] - kTenOut), 0.2f, 1e-5f);
    // The first step runs in the call, one more in each frame after it, and no fourth.
    const std::array<std::array<uint8_t, 4>, 4> expected{{
        {15, 0, 0, 0},
        {15, 15, 0, 0},
        {15, 15, 15, 0},
        {15, 15, 15, 0},
    }};
    for (size_t frame = 0; frame < expected.size(); ++frame) {
        for (size_t s = 0; s < steps.size(); ++s) {
            EXPECT_EQ(VoxelAt(steps[s]), expected[frame][s]) << "frame " << frame << ", step " << s + 1;
        }
        Step(1);
    }
}

TEST_F(PlanetDamage, ATimedCraterOfMoreThanFiftyStepsEndsAtThePlanetCentre) {
    planet().DestroyAtPos(kTenOut, kPinhole, 60, kSet, PaintType::PaintShape, 0.5f, 1.0f);
    const Vec3 centre(0.0f);
    Step(48);  // 49 steps: 0.98 of the way, 0.2 short of the centre
    EXPECT_GE(VoxelAt(centre), 128);
    Step(12);
    EXPECT_EQ(VoxelAt(centre), 15);
    // Past the clamp every step carved the centre again: nothing beyond it on the far side.
    EXPECT_GE(VoxelAt(centre + Vec3(0.0f, 0.2f, 0.0f)), 128);
}

TEST_F(PlanetDamage, MovingThePlanetBendsATimedCraterTowardItsNewCentre) {
    planet().DestroyAtPos(kTenOut, kPinhole, 20, kSet, PaintType::PaintShape, 0.5f, 1.0f);
    Step(9);  // ten steps done
    const Vec3 moved(2.0f, 0.0f, 0.0f);
    planet().targetPlanet->SetPosition(moved);
    Step(10);
    const Vec3 bent = StepCentre(kTenOut, moved, 20);
    const Vec3 straight = StepCentre(kTenOut, Vec3(0.0f), 20);
    ASSERT_GE(glm::length(bent - straight), 0.5f);
    EXPECT_EQ(VoxelAt(bent), 15);
    EXPECT_GE(VoxelAt(straight), 128);
}

struct BrushRadiusCase {
    const char* name;
    bool secondOperation;  // another operation in the same frame sets the shared brush to 2 units
    bool paintedFar;       // a texel 1 unit from the crater's centre is painted by its next stroke
};

class SharedBrush : public PlanetDamage, public ::testing::WithParamInterface<BrushRadiusCase> {};

TEST_P(SharedBrush, ATimedCraterPaintsWithTheRadiusTheLatestOperationSet) {
    Node& skin = surface(0);
    // On the skin facing the camera; the stroke paints a box around the centre, along +z.
    const Vec3 impact(0.0f, -0.15f, -8.5f);
    const Vec3 aside = impact + Vec3(1.0f, 0.0f, 0.0f);
    planet().DestroyAtPos(impact, 0.2f, 3, kSet, PaintType::PaintShape, 0.3f, 1.0f);
    EXPECT_FALSE(IsPainted(skin, aside));
    if (GetParam().secondOperation) {
        planet().ClearSurfaceAtPos(Vec3(0.0f, 0.0f, 8.5f), PaintType::PaintShape, 2.0f, 1.0f);
    }
    Step(1);
    EXPECT_EQ(IsPainted(skin, aside), GetParam().paintedFar);
    EXPECT_FLOAT_EQ(planet().decalBrush->settings.radius, GetParam().secondOperation ? 2.0f : 0.3f);
}

INSTANTIATE_TEST_SUITE_P(Cases, SharedBrush,
                         ::testing::Values(BrushRadiusCase{"alone", false, false},
                                           BrushRadiusCase{"after", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

struct ForceCase {
    int mode;
    int power;
    int expected;  // the value left in the solid rock at the crater's centre
};

class ForceCrater : public PlanetDamage, public ::testing::WithParamInterface<ForceCase> {};

TEST_P(ForceCrater, SetEmptiesOnceAndSubtractiveLowersByFifteenEachTime) {
    const Vec3 rock(0.0f, 0.0f, -4.0f);
    ASSERT_EQ(VoxelAt(rock), 255);
    const uint64_t before = VolumeHash();
    planet().ForceDestroyAtPos(rock, 1.0f, GetParam().power, GetParam().mode, PaintType::PaintShape, 1.0f,
                               1.0f);
    EXPECT_EQ(VoxelAt(rock), GetParam().expected);
    const uint64_t once = VolumeHash();
    EXPECT_EQ(once != before, GetParam().power > 0) << "no power, no crater";
    if (GetParam().mode == kSet && GetParam().power > 0) {
        // With Set a repeat changes nothing more.
        planet().ForceDestroyAtPos(rock, 1.0f, 1, kSet, PaintType::PaintShape, 1.0f, 1.0f);
        EXPECT_EQ(VolumeHash(), once);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ForceCrater,
                         ::testing::Values(ForceCase{kSet, 1, 15}, ForceCase{kSet, 3, 15},
                                           ForceCase{kSubtractive, 1, 240}, ForceCase{kSubtractive, 3, 210},
                                           ForceCase{kSet, 0, 255}));

TEST_F(PlanetDamage, ClearingTheSurfaceNeverTouchesTheBody) {
    const uint64_t before = VolumeHash();
    Node& skin = surface(0);
    const Vec3 point(0.0f, -0.15f, -8.4f);
    for (const int paintType : {0, 1, 2}) {
        planet().ClearSurfaceAtPos(point, static_cast<PaintType>(paintType), 1.0f, 1.0f);
    }
    EXPECT_EQ(VolumeHash(), before);
    EXPECT_TRUE(IsPainted(skin, point));
}

// A shield as the shield ship carries it: a collider tagged "shield" on a node with a weapon behaviour.
class CountingShield : public Cloneable<CountingShield, BaseWeaponController> {
  public:
    int hits = 0;
    float damage = 0.0f;
    void TakeDamage(float _damage) override {
        ++hits;
        damage += _damage;
    }
};

struct LaserCase {
    const char* name;
    bool shield;
};

class LaserBurn : public PlanetDamage, public ::testing::WithParamInterface<LaserCase> {};

TEST_P(LaserBurn, TheBeamBurnsThePlanetOrHurtsAShieldAndBurstsAtTheHitEither) {
    CountingShield* shield = nullptr;
    if (GetParam().shield) {
        Node& node = world().CreateNode("Shield");
        node.tag = "shield";
        node.layer = kLayerShield;
        node.localPosition = Vec3(0.0f, 0.0f, -14.0f);
        node.AddComponent<SphereCollider>().settings.radius = 2.0f;
        shield = &node.AddComponent<CountingShield>();
    }
    Step(1);  // colliders take part from the next physics step
    Node& beam = planet().laserWeapon->GetNode();
    beam.SetActive(true);
    beam.SetPosition(Vec3(0.0f, 0.0f, -30.0f));
    beam.SetForward(Vec3(0.0f, 0.0f, 1.0f));
    const uint64_t before = VolumeHash();
    planet().LaserDestroy();

    const TemplatePtr burst = GameMgr::instance->prefabMgr->GetPrefab(PrefabName::BaseEffectExplosion);
    ASSERT_TRUE(burst);
    Node* spawned = SimplePool::GetLastActiveobj(burst);
    ASSERT_NE(spawned, nullptr);
    if (GetParam().shield) {
        EXPECT_EQ(shield->hits, 1);
        EXPECT_FLOAT_EQ(shield->damage, 3.0f);
        EXPECT_EQ(VolumeHash(), before);
        EXPECT_NEAR(spawned->Position().z, -16.0f, 0.05f);
    } else {
        EXPECT_NE(VolumeHash(), before);
        EXPECT_NEAR(spawned->Position().z, -8.1f, 0.3f);
    }
    // The burst faces the surface, and it is gone again before the next few pile up.
    StepSeconds(0.45);
    EXPECT_FALSE(spawned->ActiveSelf());
}

INSTANTIATE_TEST_SUITE_P(Cases, LaserBurn,
                         ::testing::Values(LaserCase{"planet", false}, LaserCase{"shield", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace wb::test
