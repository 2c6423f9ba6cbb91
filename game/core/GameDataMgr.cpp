#include "game/core/GameDataMgr.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/scene/Resources.h"
#include "game/core/GameTypes.h"
#include "game/util/UltilsFuntion.h"

namespace wb {
namespace {

// Where LoadTextFile looks for a table, for messages that say how to fix a missing or short one.
std::string WhereLooked(std::string_view table) {
    const std::string file = (Resources::Registry().AssetsFolder() / std::string(table)).string();
    return "looked in the registered texts and in " + file + " (also with .txt, .csv or .json)";
}

template <CsvRecord T>
std::string FieldNames() {
    std::string names;
    for (const CsvField<T>& field : std::span<const CsvField<T>>(T::Fields())) {
        names += (names.empty() ? "" : ", ") + field.name;
    }
    return names;
}

// The general reader takes any table; the game needs one row per planet or weapon and a header that
// names its fields (else every row would read as a default record).
template <CsvRecord T>
std::vector<T> ReadTable(std::string_view table, size_t minRows) {
    const std::string name(table);
    const std::vector<CSVSerializer::Row> rows =
        CSVSerializer::ParseCSV(UltilsFuntion::LoadTextFile(table), ',');
    if (rows.empty()) {
        throw CsvDataError(name, 0, 0, "",
                           "the table is missing or empty: it has no header row; " + WhereLooked(table));
    }
    const CSVSerializer::HeaderTable header = CSVSerializer::BuildHeaderTable(rows[0], table);
    const std::span<const CsvField<T>> fields(T::Fields());
    if (std::none_of(fields.begin(), fields.end(),
                     [&](const CsvField<T>& f) { return header.contains(f.name); })) {
        throw CsvDataError(
            name, 1, 0, "",
            "no header cell names a field of the table (" + FieldNames<T>() + "); " + WhereLooked(table));
    }
    if (rows.size() - 1 < minRows) {
        throw CsvDataError(name, 0, 0, "",
                           "the table has " + std::to_string(rows.size() - 1) +
                               " rows, the game needs at least " + std::to_string(minRows) + "; " +
                               WhereLooked(table));
    }
    return CSVSerializer::CreateArray<T>(rows, table);
}

}  // namespace

GameDataMgr::GameDataMgr(GameMgr& gamemgr) : gameMgr(gamemgr) {
    InitData();
}

void GameDataMgr::InitData() {
    try {
        auto planets = ReadTable<DataPlanet>("dataPlanet", kPlanetRows);
        auto weapons = ReadTable<DataWeapon>("dataWeapon", kWeaponRows);
        dataPlanets = std::move(planets);
        maxPlanet = static_cast<int32_t>(dataPlanets.size());
        dataWeapons = std::move(weapons);
    } catch (const CsvDataError& error) {
        Log::Error(error.what());
        throw;
    }
}

}  // namespace wb
