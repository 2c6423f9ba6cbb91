/*
 * Plays one scripted session of the built program in a headless child process and checks the state
 * it dumped along the way. The script and the dump requests go in on the command line, each dump
 * comes back as a JSON file, and stdout and stderr land in one log. The child must have finished
 * before a dump is read, so its exit status and log are checked first. Dump frames fall between
 * script frames and have to move with them.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "AppProcess.h"
#include "TempFolder.h"

namespace wb::test {
namespace {

// A file that is absent or not valid JSON makes parse throw, which fails the test at that dump.
nlohmann::json ReadJson(const std::filesystem::path& file) {
    std::ifstream in(file);
    return nlohmann::json::parse(in);
}

// Gives "name@canvas " for each screen in one string, so a plain find tells whether a screen is
// up.
std::string ScreenNames(const nlohmann::json& dump) {
    std::string names;
    for (const auto& screen : dump["screens"]) {
        names += screen["name"].get<std::string>() + "@" + screen["canvas"].get<std::string>() + " ";
    }
    return names;
}

/// The whole way a player goes, through the binary: the loading screen, home, play, three weapons fired at
/// the planet, the settings, and home again. Nothing on the way may log an error.
TEST(ScreensScript, FromTheLoadingScreenThroughGameplayAndSettingsBackHome) {
    TempFolder folder;
    // The temporary stream closes at the end of this statement, so the script is complete on disk
    // before the program starts.
    std::ofstream(folder / "script.json") << R"([
        {"frame": 80, "tap": "bt_play"},
        {"frame": 150, "tap": "bt_weapon_0"},
        {"frame": 155, "press": [540, 1250]},
        {"frame": 175, "release": true},
        {"frame": 180, "tap": "bt_weapon_1"},
        {"frame": 185, "press": [500, 1200]},
        {"frame": 187, "release": true},
        {"frame": 200, "tap": "bt_weapon_4"},
        {"frame": 205, "press": [600, 1300]},
        {"frame": 207, "release": true},
        {"frame": 230, "tap": "bt_setting"},
        {"frame": 250, "tap": "PopupSettting/bt_sound"},
        {"frame": 260, "tap": "PopupSettting/bt_home"}
    ])";
    const auto dump = [&](const char* name, int frame) {
        return " --dump " + (folder / name).string() + "@" + std::to_string(frame);
    };
    const std::string log = (folder / "out.txt").string();
    // The home dump at 70 precedes the tap on play at 80, the play dump at 220 follows the third
    // shot, released at 207, and the paused dump at 255 falls between the sound tap at 250 and the
    // home tap at 260.
    const std::string command =
        "WORLDBREAKER_DATA_DIR=" + (folder / "data").string() + " " + WorldbreakerBinary().string() +
        " --headless --network off --size 1080x2340 --seed 3 --script " + (folder / "script.json").string() +
        dump("loading.json", 5) + dump("home.json", 70) + dump("play.json", 220) + dump("paused.json", 255) +
        dump("back.json", 290) + " >" + log + " 2>&1";
    const int status = std::system(command.c_str());
    std::ifstream in(log);
    std::ostringstream output;
    output << in.rdbuf();
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output.str();
    EXPECT_EQ(output.str().find("error"), std::string::npos) << output.str();

    EXPECT_EQ(ReadJson(folder / "loading.json")["mode"], "loading");
    const nlohmann::json home = ReadJson(folder / "home.json");
    EXPECT_EQ(home["mode"], "home");
    EXPECT_NE(ScreenNames(home).find("UIHome"), std::string::npos) << ScreenNames(home);

    const nlohmann::json play = ReadJson(folder / "play.json");
    EXPECT_EQ(play["mode"], "gameplay");
    EXPECT_EQ(play["planet"]["weaponSelected"], "SmallRocket") << "the third weapon chosen";
    EXPECT_GT(play["planet"]["skinBurnt"].get<double>(), 0.0) << "the laser burnt the planet";

    const nlohmann::json paused = ReadJson(folder / "paused.json");
    EXPECT_EQ(paused["timeScale"], 0.0);
    EXPECT_NE(ScreenNames(paused).find("PopupSettting"), std::string::npos) << ScreenNames(paused);
    EXPECT_EQ(paused["prefs"]["SoundOn"], 0);

    const nlohmann::json back = ReadJson(folder / "back.json");
    EXPECT_EQ(back["mode"], "home");
    EXPECT_EQ(back["timeScale"], 1.0);
    EXPECT_EQ(back["planet"]["mode"], "home");
    EXPECT_EQ(ScreenNames(back).find("PopupSettting"), std::string::npos) << ScreenNames(back);
}

}  // namespace
}  // namespace wb::test
