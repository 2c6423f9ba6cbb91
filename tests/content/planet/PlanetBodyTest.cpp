/*
 * Checks the planet manager on a coarse body: what the home scene holds when it opens, and what a
 * reset or a switch of planet puts back. The cases damage the voxel body, the skin textures or the
 * camera rig, or leave pooled objects out, then call ResetPlanet or SwitchPlanet and compare with
 * the state before. The volume is compared by hash and the textures by their original pixels.
 * Timed craters run on through the frames, so the number of steps before and after a reset
 * matters.
 */
#include <gtest/gtest.h>

#include <memory>

#include "PlanetScene.h"
#include "engine/scene/Node.h"
#include "engine/scene/Template.h"
#include "engine/tween/Tween.h"
#include "game/core/GameDataMgr.h"
#include "game/core/GameMgr.h"
#include "game/planet/PlanetDump.h"
#include "game/planet/PlanetMgr.h"
#include "game/util/SimplePool.h"
#include "game/weapons/BaseEffectController.h"
#include "game/weapons/BaseWeaponController.h"
#include "game/weapons/LaserController.h"
#include "packages/paint/PaintComponents.h"
#include "packages/voxel/VoxelComponents.h"

namespace wb::test {
namespace {

// A coarse body: these cases only need the planet whole or not.
class PlanetBody : public PlanetScene {
  protected:
    PlanetBody() : PlanetScene(PlanetScreen(), 6) {}
};

TEST_F(PlanetBody, TheHomeSceneHoldsThePlanetsPartsAndOpensInHomeMode) {
    StartHome();
    PlanetMgr& p = planet();
    // Stops the test here if a reference is unset, since the lines below read through them.
    ASSERT_TRUE(p.marchingCubes_Multi && p.targetVoxelGenerator && p.go_core_fake && p.trPointSpawnWeapon);
    EXPECT_EQ(p.targetVoxelGenerator->GetNode().name, "WorldGenerator_Planet");
    EXPECT_EQ(p.marchingCubes_Multi->GetNode().name, "HullGenerator_Marching");
    EXPECT_EQ(p.go_core_fake->name, "go_fake_core");
    // Compares the node itself, not its place: the spawn point has to be the camera's first child.
    EXPECT_EQ(p.trPointSpawnWeapon.Get(), cameraNode().Child(0));
    EXPECT_EQ(cameraNode().name, "Main Camera");
    EXPECT_EQ(cameraNode().tag, "MainCamera");
    EXPECT_EQ(p.targetPlanet->Position(), Vec3(0.0f));
    // The slots are world and local positions alike only with the container at the origin, unturned.
    const Node& container = *p.trContainSurface;
    EXPECT_EQ(container.Position(), Vec3(0.0f));
    EXPECT_EQ(container.Rotation(), kIdentity);
    EXPECT_EQ(container.LossyScale(), Vec3(1.0f));
    // A surface's child index doubles as its PlanetType value, so the count and the order of the
    // children both matter; the loop below checks the order by name.
    ASSERT_EQ(container.ChildCount(), GameMgr::instance->gameDataMgr->maxPlanet);
    for (const auto& [name, type] : EnumNames<PlanetType>::values) {
        EXPECT_EQ(surface(static_cast<int>(type)).name, name);
    }

    EXPECT_EQ(p.weaponSelected, WeaponType::None);
    EXPECT_EQ(p.currentPlanet, PlanetType::Earth);
    EXPECT_TRUE(p.routineCheckSlidePlanet);
    EXPECT_FALSE(p.routineCheckUsingWeapon);
    // At home the voxel body is off and the fake core stands in for it; entering gameplay swaps
    // the two.
    EXPECT_FALSE(p.targetVoxelGenerator->GetNode().ActiveSelf());
    EXPECT_TRUE(p.go_core_fake->ActiveSelf());
    EXPECT_FALSE(p.laserWeapon->GetNode().ActiveSelf());
    // The game manager's 60 frames per second, asked for after the planet's 90, is the rate in force.
    EXPECT_EQ(engine().time.targetFrameRate, 60);
}

TEST_F(PlanetBody, TwoResetsInARowGiveTheSameWholePlanetAndRigPose) {
    StartGameplay();
    const uint64_t whole = VolumeHash();
    planet().ForceDestroyAtPos(Vec3(0.0f, 0.0f, -8.0f), 2.0f, 1, 0, PaintType::PaintShape, 2.0f, 1.0f);
    rig().localRotation = Euler(0.0f, 75.0f, 0.0f);
    // Proves that the crater changed the volume; without this, equal hashes after the reset would
    // show nothing.
    ASSERT_NE(VolumeHash(), whole);

    planet().ResetPlanet(0);
    const uint64_t first = VolumeHash();
    const Quat yaw = rig().localRotation;
    const Quat tilt = pitch().localRotation;
    // The second reset starts from a planet that is already whole. The rotations are compared
    // exactly, so a reset that added its turn to the current pose, instead of setting it, would
    // fail.
    planet().ResetPlanet(0);
    EXPECT_EQ(first, whole);
    EXPECT_EQ(VolumeHash(), first);
    EXPECT_EQ(rig().localRotation, yaw);
    EXPECT_EQ(pitch().localRotation, tilt);
    EXPECT_NEAR(Yaw(), 330.0f, 1e-3f);
    EXPECT_NEAR(Pitch(), 0.0f, 1e-3f);
}

TEST_F(PlanetBody, AResetClearsTheSkinAndItsChildrenWithATextureAndSkipsTheOthers) {
    const int saturn = static_cast<int>(PlanetType::Saturn);
    StartGameplay(PlanetType::Saturn);
    Node& skin = surface(saturn);
    // Gathers each texture the reset must restore: those of the children that have one, and then
    // the skin's own. Children without the component are counted, to be sure that the reset meets
    // some and has to pass over them.
    std::vector<PaintableTextureComponent*> paintables;
    int without = 0;
    for (int i = 0; i < skin.ChildCount(); ++i) {
        if (auto* paintable = skin.Child(i)->GetComponent<PaintableTextureComponent>()) {
            paintables.push_back(paintable);
        } else {
            ++without;
        }
    }
    ASSERT_FALSE(paintables.empty()) << "Saturn's ring carries a texture of its own";
    ASSERT_GT(without, 0) << "and one child carries none";
    paintables.push_back(skin.GetComponent<PaintableTextureComponent>());
    for (PaintableTextureComponent* paintable : paintables) {
        auto pixels = paintable->texture->MutablePixels();
        // One changed byte in the first texel is enough to tell whether the reset reached this
        // texture; MarkDirty covers just that texel.
        pixels[3] = 0;
        paintable->texture->MarkDirty({0, 0, 1, 1});
    }
    planet().ResetPlanet(saturn);
    for (PaintableTextureComponent* paintable : paintables) {
        EXPECT_EQ(PlanetDump::BurntShare(*paintable->texture), 0.0) << paintable->GetNode().name;
        EXPECT_EQ(paintable->texture->Pixels()[3], paintable->texture->Original()[3]);
    }
}

TEST_F(PlanetBody, AResetDoesNotStopACraterThatIsDigging) {
    StartGameplay();
    // Ten steps from the surface toward the centre: the last ones land on the regenerated planet.
    const Vec3 impact(0.0f, 0.0f, -8.0f);
    planet().DestroyAtPos(impact, 0.8f, 10, 0, PaintType::PaintShape, 1.0f, 1.0f);
    // The first step runs inside DestroyAtPos and one more in each frame, so four of the ten are
    // done when the reset comes and six are left.
    Step(3);
    planet().ResetPlanet(0);
    const Vec3 late = impact + (Vec3(0.0f) - impact) * 0.1f;  // the tenth step's centre
    // Has to be read before more frames run, while the regenerated planet is still untouched.
    EXPECT_GE(VoxelAt(late), 128) << "the reset made the planet whole again";
    Step(7);
    // 15 is the value that mode 0 writes into the voxels it carves.
    EXPECT_EQ(VoxelAt(late), 15) << "the crater went on digging into the new planet";
}

// A weapon and an effect as the weapons' templates carry them.
TemplatePtr PooledTemplate(const std::string& name, bool effect) {
    auto tmpl = std::make_shared<Template>(name);
    if (effect) {
        tmpl->Root().AddComponent<BaseEffectController>();
    } else {
        tmpl->Root().AddComponent<BaseWeaponController>();
    }
    return tmpl;
}

TEST_F(PlanetBody, ASwitchReturnsEveryWeaponAndEffectThatIsOutToItsPool) {
    StartGameplay();
    // Each template has a pool of its own, so the spawns after the switch must use these same two
    // pointers to get the old nodes back.
    const TemplatePtr weapon = PooledTemplate("Rocket", false);
    const TemplatePtr effect = PooledTemplate("Blast", true);
    Node& rocket = SimplePool::Spawn(weapon, Vec3(0.0f, 0.0f, -20.0f), kIdentity);
    Node& blast = SimplePool::Spawn(effect, Vec3(0.0f, 0.0f, -9.0f), kIdentity);
    // Set to false so that the check after the respawn can show the flag going back to true.
    blast.GetComponent<BaseEffectController>()->isClearSurface = false;
    Node& returned = SimplePool::Spawn(weapon, Vec3(0.0f), kIdentity);
    // Goes into the pool before the switch, so it ends up beneath the rocket: the first weapon
    // spawned afterwards is the rocket and the second is this one.
    SimplePool::Despawn(returned);

    planet().SwitchPlanet(static_cast<int>(PlanetType::Mars));
    EXPECT_FALSE(rocket.ActiveSelf());
    EXPECT_FALSE(blast.ActiveSelf());
    // Both are free again: the next spawns hand them out (last in, first out) instead of new copies.
    EXPECT_EQ(&SimplePool::Spawn(effect, Vec3(0.0f), kIdentity), &blast);
    EXPECT_TRUE(blast.GetComponent<BaseEffectController>()->isClearSurface)
        << "a reused effect starts allowed";
    EXPECT_EQ(&SimplePool::Spawn(weapon, Vec3(0.0f), kIdentity), &rocket);
    EXPECT_EQ(&SimplePool::Spawn(weapon, Vec3(0.0f), kIdentity), &returned);
}

}  // namespace
}  // namespace wb::test
