/*
 * Runs the game binary as a headless child process and judges it only by its exit status and what
 * it printed. One test lets the game play itself for a minute and picks the closing summary line
 * apart with a regex, whose list fields become maps that are checked weapon by weapon and pool by
 * pool. The other passes option combinations that must be turned down with a message. Each test
 * keeps its output files and game data in its own temporary folder, which has to outlive its runs.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include "AppProcess.h"
#include "LoopbackPort.h"
#include "TempFolder.h"

namespace wb::test {
namespace {

// The status stays -1 unless the process exited by itself, so a run ended by a signal can't pass
// for exit code 0 or 2.
struct GameRun {
    int status = -1;
    std::string out;
    std::string err;
};

/// Runs the game headless with `arguments` and its data folder in `folder`; stdout and stderr apart.
GameRun RunGame(const TempFolder& folder, const std::string& arguments) {
    const std::string out = (folder / "out.txt").string();
    const std::string err = (folder / "err.txt").string();
    // The shell splits the arguments, so one string can carry several options, and the variable is
    // set for this command alone.
    const std::string command = "WORLDBREAKER_DATA_DIR=" + (folder / "data").string() + " " +
                                WorldbreakerBinary().string() + " --headless " + arguments + " >" + out +
                                " 2>" + err;
    // This blocks until the game has ended, so both files are complete when they are read below.
    const int status = std::system(command.c_str());
    const auto read = [](const std::string& file) {
        std::ifstream in(file);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    };
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read(out), read(err)};
}

/// "a:1,b:2" as a map.
std::map<std::string, std::string> Pairs(const std::string& list) {
    std::map<std::string, std::string> pairs;
    std::istringstream in(list);
    std::string item;
    // An empty list gives an empty map, an item without a colon maps to an empty string, and a
    // repeated key keeps its last value.
    while (std::getline(in, item, ',')) {
        const auto colon = item.find(':');
        pairs[item.substr(0, colon)] = colon == std::string::npos ? "" : item.substr(colon + 1);
    }
    return pairs;
}

const char* const kWeapons[] = {"Laser",      "BigRocket",  "LaserShip1", "Meteorite", "SmallRocket",
                                "LaserShip2", "ShipShield", "WarShip1",   "Bomb",      "MachineDragon"};

// A minute of the game playing itself through its screens, the way a player goes: every weapon picked (the
// three locked ones through their videos), the weapons that fly launched, nothing logged as an error. The
// configuration requests go to a loopback port where nothing listens.
TEST(Autoplay, AMinuteOfPlayPicksEveryWeaponAndLogsNoError) {
    TempFolder folder;
    const std::string closed = "http://127.0.0.1:" + std::to_string(UnusedLoopbackPort());
    const GameRun run =
        RunGame(folder, "--network on --size 1080x2340 --autoplay 60 --seed 3 --config-host " + closed);
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(run.err.find("error: "), std::string::npos) << run.err;
    // The failed request must show up in stderr, yet the check above means it may not be logged
    // with "error: ".
    EXPECT_NE(run.err.find("ServerMgr: GET " + closed + "/Adc/quarmel_android.json failed"),
              std::string::npos)
        << "the configuration was asked of the closed port";
    EXPECT_NE(run.out.find("autoplay t=60s "), std::string::npos) << "the minute's progress line\n"
                                                                  << run.out;

    // Groups are used by number below: 1 frames, 2 launches, 3 picks, 4 craters, 5 errors, 6
    // pools, 7 and 9 memory at start and end, 11 grown pools. A new group shifts those after it.
    const std::regex line(
        R"(autoplay seed=3 seconds=60 frames=(\d+) launches=(\S+) picks=(\S+) craters=(\d+) errors=(\d+) )"
        R"(pools=(\S+) rss_kb=start:(\d+),at60s:(\d+),end:(\d+) rss_growth_pct=(-?[\d.]+) )"
        R"(pools_grown_after_60s=(\S+) rss_before_release_kb=at60s:(\d+),end:(\d+)\n)");
    // The matches point into run.out, so that string must stay alive and unchanged while they are
    // read.
    std::smatch m;
    ASSERT_TRUE(std::regex_search(run.out, m, line)) << run.out;
    // 60 seconds at 60 frames each make 3600.
    EXPECT_GE(std::stol(m[1]), 3600);
    const auto launches = Pairs(m[2]);
    const auto picks = Pairs(m[3]);
    for (const char* weapon : kWeapons) {
        ASSERT_TRUE(picks.count(weapon)) << weapon;
        EXPECT_GE(std::stoi(picks.at(weapon)), 1) << weapon << " was never picked";
        // Every weapon must be listed, but its launch count may be zero here; minimum counts
        // follow for some of them.
        ASSERT_TRUE(launches.count(weapon)) << weapon;
    }
    // The weapons whose launch steps this build has: the projectile weapons, each a few times; the laser's
    // beam came on at least once.
    for (const char* weapon : {"BigRocket", "Meteorite", "SmallRocket", "WarShip1", "Bomb"}) {
        EXPECT_GE(std::stoi(launches.at(weapon)), 3) << weapon;
    }
    EXPECT_GE(std::stoi(launches.at("Laser")), 1);
    EXPECT_GT(std::stol(m[4]), 0) << "craters";
    EXPECT_EQ(m[5], "0");
    const auto pools = Pairs(m[6]);
    for (const char* pool : {"Bigrocket", "Smallrocket", "Warship1", "ElectricBomb", "PopupSettting"}) {
        ASSERT_TRUE(pools.count(pool)) << pool << " in " << m[6];
        // The number after the slash must be above zero: "0/3" passes, "0/0" doesn't.
        EXPECT_TRUE(std::regex_match(pools.at(pool), std::regex(R"(\d+/[1-9]\d*)"))) << pools.at(pool);
    }
    EXPECT_GT(std::stol(m[7]), 0);
    // This is only a lower bound, so memory growth isn't limited here.
    EXPECT_GE(std::stol(m[9]), std::stol(m[7]) / 2);
    EXPECT_EQ(m[11], "none") << "the run ends at the minute";
}

TEST(Autoplay, OptionsThatDoNotGoWithItAreRefused) {
    TempFolder folder;
    // The first entry spells out its type because the bare braces after it can't supply one for
    // the list.
    for (const auto& [arguments, message] : {
             std::pair<std::string, std::string>{"--autoplay 0",
                                                 "--autoplay wants a number of seconds above 0"},
             {"--autoplay soon", "--autoplay wants a number of seconds above 0"},
             {"--autoplay 5 --gameplay Earth", "--autoplay plays the game from its start by itself"},
             {"--autoplay 5 --sandbox", "--autoplay plays the game from its start by itself"},
             {"--config-host ftp://127.0.0.1:9", "--config-host wants an http:// or https:// origin"},
         }) {
        // Each run truncates the output files in the shared folder, so a message found below comes
        // from this run.
        const GameRun refused = RunGame(folder, arguments);
        EXPECT_EQ(refused.status, 2) << arguments << "\n" << refused.err;
        EXPECT_NE(refused.err.find(message), std::string::npos) << arguments << "\n" << refused.err;
    }
}

}  // namespace
}  // namespace wb::test
