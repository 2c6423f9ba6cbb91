/*
 * Binds CSV header names to the planet record's members, in a static array that outlives the
 * returned span.
 */
#include "game/core/DataPlanet.h"

#include <array>

namespace wb {

std::span<const CsvField<DataPlanet>> DataPlanet::Fields() {
    static const std::array<CsvField<DataPlanet>, 2> fields{
        MakeCsvField("name", &DataPlanet::name),
        MakeCsvField("isUnlockByAds", &DataPlanet::isUnlockByAds),
    };
    return fields;
}

}  // namespace wb
