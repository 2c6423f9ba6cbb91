/*
 * Fills the spawn delays and derives the top inset once, at construction; nothing here measures
 * the inset again if the screen changes later.
 */
#include "game/core/GeneralVariables.h"

#include "engine/Engine.h"

namespace wb {

GeneralVariables::GeneralVariables(GameMgr& gamemgr) : gameMgr(gamemgr) {
    TimeDelaySpawnWeapon[WeaponType::Meteorite] = 0.8f;
    TimeDelaySpawnWeapon[WeaponType::BigRocket] = 0.8f;
    TimeDelaySpawnWeapon[WeaponType::Bomb] = 0.9f;
    TimeDelaySpawnWeapon[WeaponType::LaserShip1] = 0.9f;
    TimeDelaySpawnWeapon[WeaponType::LaserShip2] = 0.9f;
    TimeDelaySpawnWeapon[WeaponType::MachineDragon] = 0.8f;
    TimeDelaySpawnWeapon[WeaponType::ShipShield] = 0.9f;
    TimeDelaySpawnWeapon[WeaponType::SmallRocket] = 1.1f;
    TimeDelaySpawnWeapon[WeaponType::WarShip1] = 1.0f;

    const Platform& platform = Engine::Get().GetPlatform();
    topSafeAreaUI = TopSafeAreaUI(platform.ScreenSize().y, platform.SafeArea().YMax());
    markTimeLastShowInter = -1000.0f;
}

float GeneralVariables::TopSafeAreaUI(float screenHeightPixels, float safeAreaYMaxPixels) {
    // A screen without height would make the division below divide by zero.
    if (screenHeightPixels <= 0.0f) {
        return 0.0f;
    }
    // On a 2000 pixel high screen whose safe area ends at 1900, the 100 pixel band becomes 125
    // canvas units.
    return (screenHeightPixels - safeAreaYMaxPixels) * 2500.0f / screenHeightPixels;
}

}  // namespace wb
