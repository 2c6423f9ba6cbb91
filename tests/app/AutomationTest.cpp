/*
 * Drives the game binary headless from the command line and judges it by its exit status, its
 * printed text and the JSON state it dumps at chosen frames. A test writes its input script into a
 * temporary folder, starts the game through a shell with its data kept in that folder, then parses
 * the dump files the run left behind. The run blocks until the game ends, so dumps and log are
 * complete when read. Status 0 is expected of a played run and 2 of a refused command line.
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

struct GameRun {
    // Stays -1 unless the shell exited normally, a value that matches neither of the statuses the
    // tests expect.
    int status = -1;
    std::string output;
};

/// Runs the game headless with `arguments`, its data folder in `folder`, collecting stdout and stderr.
GameRun RunGame(const TempFolder& folder, const std::string& arguments) {
    const std::string log = (folder / "out.txt").string();
    // Stderr is redirected after stdout, so both land in the log. The single ">" truncates it, so
    // a folder used for several runs yields only the latest run's text.
    const std::string command = "WORLDBREAKER_DATA_DIR=" + (folder / "data").string() + " " +
                                WorldbreakerBinary().string() + " --headless --network off " + arguments +
                                " >" + log + " 2>&1";
    const int status = std::system(command.c_str());
    std::ifstream in(log);
    std::ostringstream text;
    text << in.rdbuf();
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text.str()};
}

// Parsing throws when the file is missing or empty, so callers assert the run's status first to
// get the game's output as the failure message.
nlohmann::json ReadJson(const std::filesystem::path& file) {
    std::ifstream in(file);
    return nlohmann::json::parse(in);
}

void Write(const std::filesystem::path& file, const std::string& text) {
    // The temporary stream closes at the end of the statement, which flushes the text to disk
    // before the game is started.
    std::ofstream(file) << text;
}

TEST(Automation, AScriptAndASeedGiveTheSameDumpTwice) {
    TempFolder folder;
    Write(folder / "script.json", R"([
        {"frame": 50, "press": [300, 900]},
        {"frame": 52, "move": [340, 960]},
        {"frame": 54, "release": true},
        {"frame": 60, "touches": [[3, 500, 500], [4, 600, 700]]},
        {"frame": 62, "touches": []},
        {"frame": 70, "key": "Escape"}
    ])");
    const std::string args = "--size 1080x2340 --safe-area 90,40 --platform android --seed 7 --script " +
                             (folder / "script.json").string();
    // A second folder gives the second run its own empty data folder; in the first one it would
    // start from whatever the first run had saved.
    TempFolder other;
    const GameRun first = RunGame(folder, args + " --dump " + (folder / "a.json").string() + "@80 --dump " +
                                              (folder / "early.json").string() + "@10");
    ASSERT_EQ(first.status, 0) << first.output;
    const GameRun second = RunGame(other, args + " --dump " + (other / "b.json").string() + "@80");
    ASSERT_EQ(second.status, 0) << second.output;
    nlohmann::json a = ReadJson(folder / "a.json");
    nlohmann::json b = ReadJson(other / "b.json");
    // Wall-clock time differs between runs, so it is dropped before the remaining state is
    // compared for equality.
    a.erase("realTime");
    b.erase("realTime");
    EXPECT_EQ(a, b);

    EXPECT_EQ(a["frame"], 80);
    EXPECT_EQ(a["scene"], "Home");
    EXPECT_EQ(a["mode"], "home");
    // The 90-pixel top inset is scaled from the 2340-pixel screen height to 2500 UI units: 90 ×
    // 2500 / 2340 ≈ 96.15.
    EXPECT_NEAR(a["generalVariables"]["topSafeAreaUI"].get<double>(), 90.0 * 2500.0 / 2340.0, 1e-3);
    EXPECT_EQ(a["prefs"]["firstplay"], 1);
    for (const char* key : {"timeScale", "gameTime", "screens", "nodes"}) {
        EXPECT_TRUE(a.contains(key)) << key;
    }
    EXPECT_EQ(ReadJson(folder / "early.json")["scene"], "Loading");
    EXPECT_NE(first.output.find("First frame in "), std::string::npos);
    EXPECT_NE(first.output.find("Home built in "), std::string::npos);
}

TEST(Automation, BadScriptsAndDumpPathsAreRefusedBeforeTheGameStarts) {
    TempFolder folder;
    Write(folder / "typo.json",
          "[\n  {\"frame\": 4, \"press\": [1, 2]},\n  {\"frame\": 5,\n   \"kye\": \"Escape\"}\n]\n");
    Write(folder / "broken.json", "[\n  {\"frame\": 4,\n");
    Write(folder / "two.json", "[{\"frame\": 4, \"press\": [1, 2], \"release\": true}]");
    Write(folder / "key.json", "[{\"frame\": 4, \"key\": \"Hyper\"}]");
    struct Case {
        std::string arguments;
        std::string message;
    };
    const Case cases[] = {
        {"--script " + (folder / "typo.json").string(), "typo.json:3: unknown field \"kye\""},
        {"--script " + (folder / "broken.json").string(), "broken.json:"},
        {"--script " + (folder / "two.json").string(), "exactly one action"},
        {"--script " + (folder / "key.json").string(), "unknown key \"Hyper\""},
        {"--script " + (folder / "missing.json").string(), "cannot read the script"},
        {"--dump nowhere.json", "--dump wants FILE@FRAME"},
        {"--dump " + (folder / "no/such/folder/d.json").string() + "@5", "does not exist"},
        {"--dump " + (folder / "d.json").string() + "@zero", "whole number"},
        {"--max-frame-time 0", "--max-frame-time wants a number of seconds above 0"},
        {"--max-frame-time soon", "--max-frame-time wants a number of seconds above 0"},
    };
    for (const Case& c : cases) {
        const GameRun run = RunGame(folder, c.arguments);
        EXPECT_EQ(run.status, 2) << c.arguments << "\n" << run.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << c.arguments << "\n" << run.output;
        // Status and message alone would not show when the refusal came; the absent "Scene loaded"
        // shows that no scene was reached.
        EXPECT_EQ(run.output.find("Scene loaded"), std::string::npos) << "the game started: " << c.arguments;
    }
}

TEST(Automation, WeaponSelectsTheWeaponATapLaunchesAndTheDumpListsWhatIsOut) {
    TempFolder folder;
    // Past the warship's spawn delay of 1 s since gameplay began, on the middle of the planet. The warship is
    // locked behind a video: the option unlocks it for the run.
    Write(folder / "tap.json", R"([{"frame": 80, "press": [360, 640]}, {"frame": 82, "release": true}])");
    const GameRun run = RunGame(
        folder, "--size 720x1280 --gameplay Earth --weapon WarShip1 --seed 3 --script " +
                    (folder / "tap.json").string() + " --dump " + (folder / "d.json").string() + "@100");
    ASSERT_EQ(run.status, 0) << run.output;
    const nlohmann::json dump = ReadJson(folder / "d.json");
    EXPECT_EQ(dump["planet"]["weaponSelected"], "WarShip1");
    // Must be an assertion that stops the test: indexing a const JSON array past its end is
    // undefined, and the next line takes element 0.
    ASSERT_EQ(dump["weapons"].size(), 1u) << dump["weapons"].dump();
    const nlohmann::json& ship = dump["weapons"][0];
    // The dumped template name is spelled "Warship1", unlike the option's "WarShip1", so the two
    // strings are not interchangeable.
    EXPECT_EQ(ship["template"], "Warship1");
    EXPECT_EQ(ship["kind"], "weapon");
    EXPECT_EQ(ship["state"]["run"], 1);
    // The dump comes 20 frames after the press at frame 80, by which time the ship must have
    // counted at least two attacks.
    EXPECT_GE(ship["state"]["countAttack"].get<int>(), 2);
    EXPECT_EQ(ship["position"].size(), 3u);

    // Spelling out the pair type on the first element lets the list's type be deduced; the later
    // brace pairs convert to it.
    for (const auto& [arguments, message] :
         {std::pair<std::string, std::string>{"--gameplay Earth --weapon Nuke", "--weapon wants a weapon"},
          {"--weapon Bomb", "--weapon goes with --gameplay"},
          {"--gameplay Earth --laser --weapon Bomb", "give one of them"}}) {
        const GameRun refused = RunGame(folder, arguments);
        EXPECT_EQ(refused.status, 2) << arguments << "\n" << refused.output;
        EXPECT_NE(refused.output.find(message), std::string::npos) << arguments << "\n" << refused.output;
    }
}

}  // namespace
}  // namespace wb::test
