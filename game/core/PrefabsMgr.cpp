/*
 * Turns a PrefabName into a loaded template. The constructor makes one entry per registry row
 * without loading anything, and the getters load through PrefabInfo::ObjectPrefab, which keeps the
 * result. A new name needs a row in kRegistry before GetPrefab can find it.
 */
#include "game/core/PrefabsMgr.h"

#include <array>
#include <string_view>
#include <utility>

#include "engine/core/Random.h"
#include "engine/scene/Resources.h"

namespace wb {

namespace {

constexpr std::array<std::pair<PrefabName, std::string_view>, 12> kRegistry{{
    {PrefabName::BigRocket, "Weapons/Bigrocket"},
    {PrefabName::LaserShip1, "Weapons/Lasership1"},
    {PrefabName::LaserShip2, "Weapons/Lasership2"},
    {PrefabName::Asteroid1, "Weapons/Asteroid1"},
    {PrefabName::Asteroid2, "Weapons/Asteroid2"},
    {PrefabName::Asteroid3, "Weapons/Asteroid3"},
    {PrefabName::SmallRocket, "Weapons/Smallrocket"},
    {PrefabName::Warship1, "Weapons/Warship1"},
    {PrefabName::ShipShield, "Weapons/ShipShield2"},
    {PrefabName::ElectricBomb, "Weapons/ElectricBomb"},
    {PrefabName::MachineDragon, "Weapons/Cyber Twin Dragon"},
    {PrefabName::BaseEffectExplosion, "Effects/base explosion"},
}};

}  // namespace

const TemplatePtr& PrefabInfo::ObjectPrefab() {
    // Only a successful load is kept, so an empty result leads to another attempt on the next
    // call.
    if (!_prefab) {
        _prefab = Resources::LoadTemplate(resoucePath);
    }
    return _prefab;
}

PrefabsMgr::PrefabsMgr(GameMgr& _gamemgr) : gameMgr(_gamemgr) {
    for (const auto& [name, path] : kRegistry) {
        dictPrefabs[name] = std::make_shared<PrefabInfo>(std::string(path));
    }
    // Must follow the loop: before it, operator[] would insert null entries and GetRandomAsteroid
    // would dereference them.
    listAsteroid = {dictPrefabs[PrefabName::Asteroid1], dictPrefabs[PrefabName::Asteroid2],
                    dictPrefabs[PrefabName::Asteroid3]};
}

TemplatePtr PrefabsMgr::GetPrefab(PrefabName _name) {
    // Throws std::out_of_range for a name that has no registry row.
    return dictPrefabs.at(_name)->ObjectPrefab();
}

TemplatePtr PrefabsMgr::GetRandomAsteroid() {
    const int i = Random::Range(0, static_cast<int>(listAsteroid.size()));
    return listAsteroid[static_cast<size_t>(i)]->ObjectPrefab();
}

}  // namespace wb
