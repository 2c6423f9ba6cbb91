/*
 * Checks how the planet and weapon tables are read into rows, both from the shipped data and from
 * text the tests register. Constructing the manager already fills both tables, and InitData reads
 * them again, picking up text registered since then as "dataPlanet" or "dataWeapon". A table that
 * cannot be used ends the reading with a CsvDataError and a log line, while the rows read earlier
 * stay. The failure tests therefore construct the manager first and register the faulty text
 * afterwards.
 */
#include "game/core/GameDataMgr.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "EngineFixture.h"
#include "GameManagerHost.h"
#include "engine/core/Log.h"
#include "game/core/GameMgr.h"
#include "game/core/GameTypes.h"

namespace wb {
namespace {


class GameDataMgrTest : public test::EngineFixture {
  protected:
    GameMgr& gameMgr = test::ManagerHost(world().CreateNode("GameMgr"));
};

TEST_F(GameDataMgrTest, TheShippedTablesHoldEveryPlanetAndWeaponInEnumOrder) {
    const GameDataMgr data(gameMgr);
    // Fatal on a mismatch, because the loop below indexes the rows by enum value and would run
    // past a shorter table.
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
        // The weapon enum starts at 1, so Laser (1) is looked up in row 0; a value of 0 would wrap
        // to a huge index.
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

// Numbers the rows from 0 and alternates the flag, so a reading that is off by one shows in both
// cells. Rows(2) gives "Row 0,False" and "Row 1,True", both ended by CRLF.
std::string Rows(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += "Row " + std::to_string(i) + (i % 2 == 0 ? ",False\r\n" : ",True\r\n");
    }
    return text;
}

std::string Table(const std::string& header, int rows) {
    return header + "\r\n" + Rows(rows);
}

TEST_F(GameDataMgrTest, RegisteredTablesAreReadInFileOrder) {
    engine().resources.RegisterText("dataPlanet", Table("name,isUnlockByAds", 9));
    // The capital in "Name" must still reach the name field, the third header cell has no data
    // under it, and 11 rows show that a table may exceed the minimum of 10.
    engine().resources.RegisterText("dataWeapon", Table("Name,isUnlockByAds,unused", 11));
    const GameDataMgr data(gameMgr);
    ASSERT_EQ(data.dataPlanets.size(), 9u);
    EXPECT_EQ(data.dataPlanets[1].name, "Row 1");
    EXPECT_TRUE(data.dataPlanets[1].isUnlockByAds);
    EXPECT_EQ(data.maxPlanet, 9);
    ASSERT_EQ(data.dataWeapons.size(), 11u);
    EXPECT_EQ(data.dataWeapons[10].name, "Row 10");
}

// The reader takes any table: a header that names no field used to give one default planet per row
// (random bytes gave tens of thousands), and a header-only weapon table no weapons at all.
TEST_F(GameDataMgrTest, TablesTooShortForTheGameOrWithoutAFieldAreRefusedWithWhereTheyWereLooked) {
    const std::string planets = Table("name,isUnlockByAds", 9);
    const std::string weapons = Table("name,isUnlockByAds", 10);
    const struct {
        std::string planetText;
        std::string weaponText;
        std::string table;
        std::string reason;
    } cases[]{
        {Table("name,isUnlockByAds", 0), weapons, "dataPlanet", "has 0 rows, the game needs at least 9"},
        {Table("name,isUnlockByAds", 8), weapons, "dataPlanet", "has 8 rows, the game needs at least 9"},
        {Table("\x01\xfe,zz", 40), weapons, "dataPlanet", "no header cell names a field"},
        {Table("IsUnlockByAds,n a m e s", 9), weapons, "dataPlanet", "no header cell names a field"},
        {"", weapons, "dataPlanet", "missing or empty"},
        {planets, Table("name,isUnlockByAds", 0), "dataWeapon", "has 0 rows, the game needs at least 10"},
        {planets, Table("name,isUnlockByAds", 9), "dataWeapon", "has 9 rows, the game needs at least 10"},
        {planets, Table("label,locked", 10), "dataWeapon", "no header cell names a field"},
    };
    GameDataMgr data(gameMgr);
    const std::string assets = engine().resources.AssetsFolder().string();
    for (const auto& c : cases) {
        // Both texts are registered on each pass, since the faulty one from the previous case
        // would otherwise still be in force.
        engine().resources.RegisterText("dataPlanet", c.planetText);
        engine().resources.RegisterText("dataWeapon", c.weaponText);
        LogCapture log;
        try {
            data.InitData();
            // Not fatal, so the remaining cases still run when one table is wrongly accepted.
            ADD_FAILURE() << c.reason;
        } catch (const CsvDataError& e) {
            EXPECT_EQ(e.Table(), c.table) << c.reason;
            const std::string message = e.what();
            EXPECT_NE(message.find(c.reason), std::string::npos) << message;
            EXPECT_NE(message.find(assets + "/" + c.table), std::string::npos) << message;
            EXPECT_TRUE(log.Contains(c.reason)) << c.reason;
        }
        // The shipped tables read at the start stay in force.
        EXPECT_EQ(data.dataPlanets.size(), 9u);
        // The name tells the shipped row from a registered "Row 0". In the weapon cases the planet
        // text is valid, so this also proves that good planets are not taken over when the weapons
        // are refused.
        EXPECT_EQ(data.dataPlanets[0].name, "Earth");
        EXPECT_EQ(data.dataWeapons.size(), 10u);
    }
}

TEST_F(GameDataMgrTest, ABrokenTableIsADataErrorAndChangesNothing) {
    GameDataMgr data(gameMgr);
    // One Laser row plus nine more makes the required 10, so the table is long enough and the cell
    // "yes" is its one fault.
    engine().resources.RegisterText("dataWeapon", "name,isUnlockByAds\r\nLaser,yes\r\n" + Rows(9));
    LogCapture log;
    try {
        data.InitData();
        FAIL() << "a bad cell must stop the reading";
    } catch (const CsvDataError& e) {
        EXPECT_EQ(e.Table(), "dataWeapon");
        // Rows count from 1 with the header included, so the first data row is 2.
        EXPECT_EQ(e.Row(), 2);
        EXPECT_EQ(e.ColumnName(), "isUnlockByAds");
    }
    EXPECT_TRUE(log.Contains("dataWeapon"));
    EXPECT_EQ(data.dataPlanets.size(), 9u);
    EXPECT_EQ(data.dataWeapons.size(), 10u);
}

}  // namespace
}  // namespace wb
