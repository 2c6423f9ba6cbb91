#pragma once

#include <cstdint>
#include <vector>

#include "game/core/DataPlanet.h"
#include "game/core/DataWeapon.h"

namespace wb {

class GameMgr;

/// The planet and weapon tables, read once at start-up. Planet row i is the planet with PlanetType i;
/// weapon row i is the weapon with WeaponType i + 1 (row 0 is the laser).
class GameDataMgr {
  public:
    using DataPlanet = wb::DataPlanet;
    using DataWeapon = wb::DataWeapon;

    /// Reads both tables; throws CsvDataError when one is missing or does not fit its record.
    explicit GameDataMgr(GameMgr& gamemgr);

    /// Reads "dataPlanet" into dataPlanets and maxPlanet, then "dataWeapon" into dataWeapons. On a data
    /// error nothing is changed.
    void InitData();

    GameMgr& gameMgr;
    std::vector<DataPlanet> dataPlanets;
    std::vector<DataWeapon> dataWeapons;
    /// Number of planet rows; the carousel and the planet list wrap around at this count.
    int32_t maxPlanet = 0;
};

}  // namespace wb
