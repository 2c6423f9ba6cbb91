#pragma once

#include <span>
#include <string>

#include "game/core/CSVSerializer.h"

namespace wb {

/// One row of the planet table "dataPlanet".
struct DataPlanet {
    /// Display name, shown on the planet button and under the carousel.
    std::string name;
    /// True while the player must watch a rewarded video before using this planet; cleared in memory
    /// once they have.
    bool isUnlockByAds = false;

    static std::span<const CsvField<DataPlanet>> Fields();
};

}  // namespace wb
