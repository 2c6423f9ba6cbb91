/*
 * Connects four ship weapons to the game: their templates go into the registry, and each weapon
 * type gets the function that starts it.
 */
#include "content/weapons/ShipWeapons.h"

#include "content/weapons/LaserShips.h"
#include "content/weapons/ShieldAndDragon.h"
#include "game/planet/WeaponLaunch.h"
#include "game/weapons/LaserShip1Controller.h"
#include "game/weapons/ShipLaser2.h"
#include "game/weapons/ShipShieldController.h"
#include "game/weapons/TwinDragonController.h"

namespace wb {

void RegisterShipWeapons(ResourceRegistry& resources) {
    // The laser ship and the beam ship.
    RegisterLaserShips(resources);
    // Only the function's address is stored, so nothing launches during registration.
    WeaponLaunch::Set(WeaponType::LaserShip1, &LaserShip1Controller::Launch);
    WeaponLaunch::Set(WeaponType::LaserShip2, &ShipLaser2::Launch);

    // The shield ship and the twin dragon.
    RegisterShieldShip(resources);
    RegisterTwinDragon(resources);
    // The type names the weapon, and the controller's Launch starts it.
    WeaponLaunch::Set(WeaponType::ShipShield, &ShipShieldController::Launch);
    WeaponLaunch::Set(WeaponType::MachineDragon, &TwinDragonController::Launch);
}

}  // namespace wb
