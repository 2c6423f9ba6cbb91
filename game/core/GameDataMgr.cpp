#include "game/core/GameDataMgr.h"

#include "engine/core/Log.h"
#include "game/util/UltilsFuntion.h"

namespace wb {

GameDataMgr::GameDataMgr(GameMgr& gamemgr) : gameMgr(gamemgr) {
    InitData();
}

void GameDataMgr::InitData() {
    try {
        auto planets =
            CSVSerializer::Deserialize<DataPlanet>(UltilsFuntion::LoadTextFile("dataPlanet"), "dataPlanet");
        auto weapons =
            CSVSerializer::Deserialize<DataWeapon>(UltilsFuntion::LoadTextFile("dataWeapon"), "dataWeapon");
        dataPlanets = std::move(planets);
        maxPlanet = static_cast<int32_t>(dataPlanets.size());
        dataWeapons = std::move(weapons);
    } catch (const CsvDataError& error) {
        Log::Error(error.what());
        throw;
    }
}

}  // namespace wb
