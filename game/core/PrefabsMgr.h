#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Template.h"

namespace wb {

class GameMgr;

/// The object templates the game spawns by name.
enum class PrefabName : int {
    BigRocket = 0,
    LaserShip1 = 1,
    LaserShip2 = 2,
    Asteroid1 = 3,
    Asteroid2 = 4,
    Asteroid3 = 5,
    SmallRocket = 6,
    Warship1 = 7,
    ShipShield = 8,
    ElectricBomb = 9,
    MachineDragon = 10,
    BaseEffectExplosion = 11,
};

/// One registered template: its resource path and, once asked for, the loaded template.
class PrefabInfo {
  public:
    explicit PrefabInfo(std::string path) : resoucePath(std::move(path)) {}

    /// The template, loaded on first request; a missing resource stays empty and is tried again next time.
    const TemplatePtr& ObjectPrefab();

    TemplatePtr _prefab;
    std::string resoucePath;
};

/// Maps each PrefabName to its template's resource path and loads templates lazily.
class PrefabsMgr {
  public:
    explicit PrefabsMgr(GameMgr& _gamemgr);

    TemplatePtr GetPrefab(PrefabName _name);
    /// One of the three meteorite templates, each with probability 1/3.
    TemplatePtr GetRandomAsteroid();

    GameMgr& gameMgr;
    std::map<PrefabName, std::shared_ptr<PrefabInfo>> dictPrefabs;
    /// The same entries as in dictPrefabs, so a template loaded through one is loaded for the other.
    std::vector<std::shared_ptr<PrefabInfo>> listAsteroid;
};

}  // namespace wb
