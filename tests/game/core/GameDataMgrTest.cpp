#include "game/core/GameDataMgr.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "EngineFixture.h"
#include "engine/core/Log.h"
#include "game/core/GameMgr.h"
#include "game/core/GameTypes.h"

namespace wb {
namespace {

// A game manager that only hosts the managers a test builds by hand.
GameMgr& ManagerHost(Node& node) {
    GameMgr& host = node.AddComponent<GameMgr>();
    host.buildManagersOnStart = false;
    return host;
}

class GameDataMgrTest : public test::EngineFixture {
  protected:
    GameMgr& gameMgr = ManagerHost(world().CreateNode("GameMgr"));
};

TEST_F(GameDataMgrTest, TheShippedTablesHoldEveryPlanetAndWeaponInEnumOrder) {
    const GameDataMgr data(gameMgr);
    ASSERT_EQ(data.dataPlanets.size(), 9u);
    EXPECT_EQ(data.maxPlanet, 9);
    ASSERT_EQ(data.dataWeapons.size(), 10u);

    // Planet row i is PlanetType i, named after it.
    for (const auto& [name, type] : EnumNames<PlanetType>::values) {
        EXPECT_EQ(data.dataPlanets[static_cast<size_t>(type)].name, name);
    }
    // Weapon row i is WeaponType i + 1.
    const std::vector<std::pair<WeaponType, std::string>> weapons{
        {WeaponType::Laser, "Laser"},
        {WeaponType::BigRocket, "Big Rocket"},
        {WeaponType::LaserShip1, "Laser Ship"},
        {WeaponType::Meteorite, "Meteorite"},
        {WeaponType::SmallRocket, "Small Rockets"},
        {WeaponType::LaserShip2, "Beam Ship"},
        {WeaponType::ShipShield, "Shield Ship"},
        {WeaponType::WarShip1, "Warship"},
        {WeaponType::Bomb, "Electric Bomb"},
        {WeaponType::MachineDragon, "Twin Dragon"},
    };
    for (const auto& [type, name] : weapons) {
        EXPECT_EQ(data.dataWeapons[static_cast<size_t>(type) - 1].name, name);
    }

    // The first planet and the laser are free; some of each wait behind a rewarded video.
    EXPECT_FALSE(data.dataPlanets[0].isUnlockByAds);
    EXPECT_FALSE(data.dataWeapons[0].isUnlockByAds);
    auto locked = [](const auto& rows) {
        return std::count_if(rows.begin(), rows.end(), [](const auto& row) { return row.isUnlockByAds; });
    };
    EXPECT_GE(locked(data.dataPlanets), 2);
    EXPECT_GE(locked(data.dataWeapons), 2);
}

TEST_F(GameDataMgrTest, RegisteredTablesAreReadInFileOrder) {
    engine().resources.RegisterText("dataPlanet", "name,isUnlockByAds\r\nEarth,False\r\nMars,True\r\n");
    engine().resources.RegisterText("dataWeapon", "name,isUnlockByAds\r\n");
    const GameDataMgr data(gameMgr);
    ASSERT_EQ(data.dataPlanets.size(), 2u);
    EXPECT_EQ(data.dataPlanets[1].name, "Mars");
    EXPECT_TRUE(data.dataPlanets[1].isUnlockByAds);
    EXPECT_EQ(data.maxPlanet, 2);
    EXPECT_TRUE(data.dataWeapons.empty());
}

TEST_F(GameDataMgrTest, ABrokenTableIsADataErrorAndChangesNothing) {
    GameDataMgr data(gameMgr);
    engine().resources.RegisterText("dataWeapon", "name,isUnlockByAds\r\nLaser,yes\r\n");
    LogCapture log;
    try {
        data.InitData();
        FAIL() << "a bad cell must stop the reading";
    } catch (const CsvDataError& e) {
        EXPECT_EQ(e.Table(), "dataWeapon");
        EXPECT_EQ(e.Row(), 2);
        EXPECT_EQ(e.ColumnName(), "isUnlockByAds");
    }
    EXPECT_TRUE(log.Contains("dataWeapon"));
    EXPECT_EQ(data.dataPlanets.size(), 9u);
    EXPECT_EQ(data.dataWeapons.size(), 10u);

    // A missing table reads as an empty text, which has no header row.
    engine().resources.RegisterText("dataPlanet", "");
    EXPECT_THROW(GameDataMgr{gameMgr}, CsvDataError);
}

}  // namespace
}  // namespace wb
