/*
 * Checks how the player's preferences are kept in the shared key-value store. Three kinds behave
 * differently: flags that depend on whether a key is present, switches that depend on the stored
 * number, and configuration texts kept unchanged. Most tests write through PrefsMgr and then look
 * at the store under the raw key, so key names and stored values are fixed along with the
 * behaviour.
 */
#include "game/services/PrefsMgr.h"

#include <gtest/gtest.h>

#include "../../engine/prefs/TempDataFolder.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/core/GameMgr.h"

namespace wb {
namespace {

class PrefsMgrTest : public ::testing::Test {
  protected:
    // Declared first so that it is set up before the managers and destroyed after them; the
    // store's prefs.json lies in this folder.
    test::TempDataFolder folder;
    GameMgr gameMgr;
    PrefsMgr prefs{gameMgr};

    static PreferenceStore& Store() { return PreferenceStore::Shared(); }
};

TEST_F(PrefsMgrTest, AFreshInstallationGivesEveryDefault) {
    EXPECT_TRUE(prefs.IsFirstPlay());
    EXPECT_FALSE(prefs.RemoveAds());
    EXPECT_TRUE(prefs.SoundOn());
    EXPECT_TRUE(prefs.VibratorOn());
    EXPECT_EQ(prefs.AndroidConfig(), "");
    EXPECT_EQ(prefs.IOSConfig(), "");
    // Neither constructing nor reading writes anything.
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "prefs.json"));
    EXPECT_EQ(&prefs.gameMgr, &gameMgr);
}

TEST_F(PrefsMgrTest, PresenceKeysMoveOneWayOnly) {
    prefs.IsFirstPlay(false);  // any value stores the key
    EXPECT_FALSE(prefs.IsFirstPlay());
    // The stored value is 1 although false was passed: the first play is over once the key exists,
    // whatever it holds.
    EXPECT_EQ(Store().GetInt("firstplay"), 1);
    prefs.IsFirstPlay(true);
    EXPECT_FALSE(prefs.IsFirstPlay());

    // Here false is ignored, neither creating the key nor, further down, removing it once it is
    // there.
    prefs.RemoveAds(false);
    EXPECT_FALSE(prefs.RemoveAds());
    EXPECT_FALSE(Store().HasKey("removeads"));
    prefs.RemoveAds(true);
    EXPECT_TRUE(prefs.RemoveAds());
    EXPECT_EQ(Store().GetInt("removeads"), 1);
    prefs.RemoveAds(false);
    EXPECT_TRUE(prefs.RemoveAds());

    // The next run sees the same.
    const PreferenceStore reopened(folder.Path() / "prefs.json");
    // The second store reads the file itself, so both writes have reached the disk without a
    // separate save.
    EXPECT_TRUE(reopened.HasKey("firstplay"));
    EXPECT_TRUE(reopened.HasKey("removeads"));
}

TEST_F(PrefsMgrTest, SwitchesReadTrueOnlyForAStoredOne) {
    struct Switch {
        const char* key;
        // Getter and setter share one name; the type of each member pointer picks the overload.
        bool (PrefsMgr::*read)() const;
        void (PrefsMgr::*write)(bool);
    };
    for (const Switch& s : {Switch{"SoundOn", &PrefsMgr::SoundOn, &PrefsMgr::SoundOn},
                            Switch{"VibrationOn", &PrefsMgr::VibratorOn, &PrefsMgr::VibratorOn}}) {
        // Neither 0 nor 1: a test for "not zero" would read this as on. It reads as off, so the
        // toggle below writes 1.
        Store().SetInt(s.key, 2);
        EXPECT_FALSE((prefs.*s.read)()) << s.key;
        // Toggling as the settings popup does.
        (prefs.*s.write)(!(prefs.*s.read)());
        EXPECT_EQ(Store().GetInt(s.key), 1) << s.key;
        EXPECT_TRUE((prefs.*s.read)());
        (prefs.*s.write)(false);
        // The fallback 7 tells a stored 0 from a missing key.
        EXPECT_EQ(Store().GetInt(s.key, 7), 0) << s.key;
        EXPECT_FALSE((prefs.*s.read)());
    }
}

TEST_F(PrefsMgrTest, ConfigurationTextsAreStoredAsGiven) {
    // The odd spacing and the line ending would be lost if the text were parsed and written out
    // again.
    const std::string android = "{ \"admob_show_inter\" : 0 }\r\n";
    prefs.AndroidConfig(android);
    prefs.IOSConfig("not json");
    EXPECT_EQ(prefs.AndroidConfig(), android);
    EXPECT_EQ(Store().GetString("android_config"), android);
    EXPECT_EQ(Store().GetString("ios_config"), "not json");
    EXPECT_EQ(prefs.PrefAndroidConfig, "android_config");
    EXPECT_EQ(prefs.PrefIOSConfig, "ios_config");
}

}  // namespace
}  // namespace wb
