/*
 * Lists the CSV columns a weapon row is read from; the array is static so the span stays valid.
 */
#include "game/core/DataWeapon.h"

#include <array>

namespace wb {

std::span<const CsvField<DataWeapon>> DataWeapon::Fields() {
    static const std::array<CsvField<DataWeapon>, 2> fields{
        MakeCsvField("name", &DataWeapon::name),
        MakeCsvField("isUnlockByAds", &DataWeapon::isUnlockByAds),
    };
    return fields;
}

}  // namespace wb
