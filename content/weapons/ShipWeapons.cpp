#include "content/weapons/ShipWeapons.h"

#include "content/weapons/LaserShips.h"
#include "game/planet/WeaponLaunch.h"
#include "game/weapons/LaserShip1Controller.h"
#include "game/weapons/ShipLaser2.h"

namespace wb {

void RegisterShipWeapons(ResourceRegistry& resources) {
    // The laser ship and the beam ship.
    RegisterLaserShips(resources);
    WeaponLaunch::Set(WeaponType::LaserShip1, &LaserShip1Controller::Launch);
    WeaponLaunch::Set(WeaponType::LaserShip2, &ShipLaser2::Launch);

    // The shield ship and the twin dragon.
}

}  // namespace wb
