#pragma once

#include <span>
#include <string>

#include "game/core/CSVSerializer.h"

namespace wb {

/// One row of the weapon table "dataWeapon".
struct DataWeapon {
    /// Display name, shown on the weapon button.
    std::string name;
    /// True while the player must watch a rewarded video before using this weapon; cleared in memory
    /// once they have.
    bool isUnlockByAds = false;

    static std::span<const CsvField<DataWeapon>> Fields();
};

}  // namespace wb
