/*
 * Registers the projectile weapons' templates, then ties each launchable weapon type to its launch
 * function. Registering a template only stores its builder, so one builder may load another's
 * template whatever the order of the calls here. UseWeaponLayer is called back later by the weapon
 * builders as they run.
 */
#include "content/weapons/ProjectileWeapons.h"

#include "content/scenes/GameLayers.h"
#include "content/weapons/ProjectileTemplates.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Node.h"
#include "game/planet/WeaponLaunch.h"
#include "game/weapons/AsteroidController.h"
#include "game/weapons/BigRocketController.h"
#include "game/weapons/ElectricBomb.h"
#include "game/weapons/RocketController.h"
#include "game/weapons/Warship1Controller.h"
#include "game/weapons/WeaponsDump.h"

namespace wb {

void UseWeaponLayer(Node& root, int layer) {
    root.layer = layer;
    // Templates are built on first load, inside the running engine, so its physics is there to be told.
    if (PhysicsWorld* physics = PhysicsWorld::Find()) {
        // The mixed pair lets a warship's shells leave through its own hull. Several templates
        // repeat these calls, which set the same pairs again.
        physics->IgnoreLayerCollision(kLayerWeapon, kLayerWeapon);
        physics->IgnoreLayerCollision(kLayerWeapon, kLayerShell);
        physics->IgnoreLayerCollision(kLayerShell, kLayerShell);
    }
}

void RegisterProjectileWeapons(ResourceRegistry& resources) {
    RegisterWeaponEffects(resources);
    RegisterRockets(resources);
    RegisterAsteroids(resources);
    RegisterElectricBomb(resources);
    RegisterWarship(resources);
    WeaponLaunch::Set(WeaponType::SmallRocket, &RocketController::Launch);
    WeaponLaunch::Set(WeaponType::BigRocket, &BigRocketController::Launch);
    WeaponLaunch::Set(WeaponType::Meteorite, &AsteroidController::Launch);
    WeaponLaunch::Set(WeaponType::Bomb, &ElectricBomb::Launch);
    WeaponLaunch::Set(WeaponType::WarShip1, &Warship1Controller::Launch);
    WeaponsDump::Register();
}

}  // namespace wb
