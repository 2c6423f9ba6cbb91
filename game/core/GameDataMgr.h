#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "game/core/DataPlanet.h"
#include "game/core/DataWeapon.h"
#include "game/core/GameTypes.h"

namespace wb {

class GameMgr;

/// The planet and weapon tables, read once at start-up. Planet row i is the planet with PlanetType i;
/// weapon row i is the weapon with WeaponType i + 1 (row 0 is the laser).
class GameDataMgr {
  public:
    using DataPlanet = wb::DataPlanet;
    using DataWeapon = wb::DataWeapon;

    /// One row per planet type, and per weapon type from the laser on.
    static constexpr size_t kPlanetRows = EnumNames<PlanetType>::values.size();
    static constexpr size_t kWeaponRows = EnumNames<WeaponType>::values.size() - 1;

    /// Reads both tables; throws CsvDataError when one is missing or does not fit its record.
    explicit GameDataMgr(GameMgr& gamemgr);

    /// Reads "dataPlanet" into dataPlanets and maxPlanet, then "dataWeapon" into dataWeapons. A table
    /// with fewer rows than kPlanetRows or kWeaponRows, or whose header names none of its record's
    /// fields, is a data error whose message gives the table's name and where it was looked for. On a
    /// data error nothing is changed.
    void InitData();

    GameMgr& gameMgr;
    std::vector<DataPlanet> dataPlanets;
    std::vector<DataWeapon> dataWeapons;
    /// Number of planet rows; the carousel and the planet list wrap around at this count.
    int32_t maxPlanet = 0;
};

}  // namespace wb
