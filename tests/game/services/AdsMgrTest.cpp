#include "game/services/AdsMgr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../engine/prefs/TempDataFolder.h"
#include "EngineFixture.h"
#include "GameManagerHost.h"
#include "engine/core/Log.h"
#include "game/core/GameMgr.h"
#include "game/core/GeneralVariables.h"
#include "game/services/Applovin.h"
#include "game/services/PrefsMgr.h"
#include "game/services/RemoteConfigMgr.h"
#include "packages/ads/AdSdk.h"

namespace wb {
namespace {

HeadlessSettings Step64() {
    HeadlessSettings s;
    s.fixedStepSeconds = 1.0 / 64.0;  // exact in binary: intervals of game time add up exactly
    return s;
}

constexpr double kInitSeconds = 0.25;
constexpr double kLoadSeconds = 0.5;
constexpr double kInterstitialSeconds = 5.0;
constexpr double kRewardedSeconds = 10.0;

/// The advertising facade over the simulated SDK, with the preferences, the configuration record and the
/// shared variables it reads.
class AdsTest : public test::EngineFixture {
  protected:
    AdsTest() : EngineFixture(Step64()) {
        gameMgr.prefsMgr = std::make_unique<PrefsMgr>(gameMgr);
        gameMgr.generalVariables = std::make_unique<GeneralVariables>(gameMgr);
        gameMgr.remoteConfigMgr = std::make_unique<RemoteConfigMgr>(gameMgr);
        gameMgr.remoteConfigMgr->LoadDefaultConfig();
        gameMgr.adsMgr = std::make_unique<AdsMgr>(gameMgr);
        Step();
    }

    AdsMgr& ads() { return *gameMgr.adsMgr; }
    Applovin& applovin() { return static_cast<Applovin&>(*ads().dictAdsNetwork.at(AdsNetwork::Applovin)); }
    ModelConfigGameServer& record() { return gameMgr.remoteConfigMgr->Android_config; }
    const AdsConfig::PlatformIds& ids() { return applovin().config.android; }
    float& markTimeLastShowInter() { return gameMgr.generalVariables->markTimeLastShowInter; }
    AdSdk& sdk() { return AdSdk::Get(); }

    /// Latencies of the simulated network; the SDK is created here as the game would on its first call.
    void SetUpNetwork() {
        AdNetworkSettings& s = sdk().network.settings;
        s.initLatencySeconds = kInitSeconds;
        s.interstitialLoadSeconds = s.rewardedLoadSeconds = s.bannerLoadSeconds = kLoadSeconds;
        s.interstitialCountdownSeconds = kInterstitialSeconds;
        s.rewardedCountdownSeconds = kRewardedSeconds;
    }
    /// Starts the network and waits until both full-screen formats are loaded.
    void StartAds() {
        SetUpNetwork();
        ads().InitAds(AdsNetwork::Applovin);
        StepSeconds(kInitSeconds + kLoadSeconds);
        ASSERT_TRUE(Loaded(AdsType::Interstitial));
        ASSERT_TRUE(Loaded(AdsType::RewardVideo));
    }
    bool Loaded(AdsType type, AdsNetwork network = AdsNetwork::Applovin) {
        return ads().CheckAdsLoaded(network, type, AdditionAdsType::General);
    }
    void Show(AdsType type, std::function<void()> reward = {}, AdsNetwork network = AdsNetwork::Applovin) {
        ads().ShowAds(network, type, AdditionAdsType::General, std::move(reward));
    }
    int CallCount(std::string_view name) {
        int n = 0;
        for (const AdSdkCall& call : sdk().Calls()) {
            n += call.name == name ? 1 : 0;
        }
        return n;
    }
    /// Frames of every call of that name.
    std::vector<int64_t> CallFrames(std::string_view name) {
        std::vector<int64_t> frames;
        for (const AdSdkCall& call : sdk().Calls()) {
            if (call.name == name) {
                frames.push_back(call.frame);
            }
        }
        return frames;
    }
    /// The player waits out the countdown and taps "×"; the next advertisement loads.
    void WatchAndClose() {
        ASSERT_TRUE(sdk().IsShowingFullscreenAd());
        StepSeconds(kRewardedSeconds);
        Back();
        StepSeconds(kLoadSeconds);
    }
    /// The device's back button.
    void Back() {
        platform().Queue([](InputState& in) { in.KeyEvent(Key::Escape, true); });
        Step();
        platform().Queue([](InputState& in) { in.KeyEvent(Key::Escape, false); });
        Step();
    }
    /// Steps until game time reaches `seconds` after `from`.
    void StepUntilGameTime(double from, double seconds) {
        while (engine().time.time < from + seconds) {
            Step();
        }
    }

    test::TempDataFolder folder;
    Node& node = world().CreateNode("GameMgr");
    GameMgr& gameMgr = test::ManagerHost(node);
};

TEST_F(AdsTest, TheStartLoadsBothFullScreenFormatsAndCreatesTheBannerWithoutLoggingIds) {
    LogCapture log;
    EXPECT_EQ(AdSdk::Find(), nullptr) << "building the facade calls nothing in the SDK";
    EXPECT_FALSE(Loaded(AdsType::Banner));
    EXPECT_FALSE(Loaded(AdsType::Interstitial));

    SetUpNetwork();
    ads().InitAds(AdsNetwork::Applovin);
    EXPECT_EQ(CallCount("SetSdkKey"), 1);
    EXPECT_EQ(CallCount("InitializeSdk"), 1);
    EXPECT_FALSE(Loaded(AdsType::Banner)) << "nothing before the SDK has started";
    StepSeconds(kInitSeconds);
    ASSERT_TRUE(sdk().IsInitialized());
    EXPECT_TRUE(log.Contains("Ad SDK has initialised"));
    // The banner counts as loaded as soon as it is created, before the SDK reports its load.
    EXPECT_TRUE(Loaded(AdsType::Banner));
    EXPECT_FALSE(sdk().Banner(ids().bannerUnitId)->IsVisible()) << "hidden until the game shows it";
    EXPECT_FALSE(Loaded(AdsType::Interstitial));
    EXPECT_EQ(CallCount("CreateBanner"), 1);
    EXPECT_EQ(CallCount("SetBannerBackgroundColor"), 1);

    StepSeconds(kLoadSeconds);
    EXPECT_TRUE(Loaded(AdsType::Interstitial));
    EXPECT_TRUE(Loaded(AdsType::RewardVideo));
    for (const char* line : {"Interstitial loaded", "Rewarded ad loaded", "Banner ad loaded"}) {
        EXPECT_TRUE(log.Contains(line)) << line;
    }

    Show(AdsType::Banner);
    Show(AdsType::Interstitial);
    WatchAndClose();
    for (const std::string& line : log.Lines()) {
        for (const std::string& secret :
             {ids().sdkKey, ids().interstitialUnitId, ids().rewardedUnitId, ids().bannerUnitId}) {
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
        }
    }
    // The settings are well formed for every platform.
    for (const AdsConfig::PlatformIds* set : {&applovin().config.android, &applovin().config.ios}) {
        EXPECT_TRUE(AdSdk::IsValidSdkKey(set->sdkKey));
        for (const std::string& unit : {set->interstitialUnitId, set->rewardedUnitId, set->bannerUnitId}) {
            EXPECT_EQ(unit.size(), 16u);
            EXPECT_EQ(unit.find_first_not_of("0123456789abcdef"), std::string::npos) << unit;
        }
    }
}

TEST_F(AdsTest, InterstitialsKeepTheirIntervalInGameTime) {
    StartAds();
    record().inter_delay = 60;
    const double first = engine().time.time;
    Show(AdsType::Interstitial);
    ASSERT_TRUE(sdk().IsShowingFullscreenAd()) << "the first of a run is never held back";
    EXPECT_EQ(markTimeLastShowInter(), static_cast<float>(first));
    WatchAndClose();
    ASSERT_TRUE(Loaded(AdsType::Interstitial));

    // 30 s later: refused, and a refusal does not move the interval.
    StepUntilGameTime(first, 30.0);
    Show(AdsType::Interstitial);
    EXPECT_FALSE(sdk().IsShowingFullscreenAd());
    EXPECT_EQ(markTimeLastShowInter(), static_cast<float>(first));

    // The settings popup pauses the game: two minutes of real time move the interval not at all.
    engine().time.timeScale = 0.0f;
    StepSeconds(120.0);
    Show(AdsType::Interstitial);
    EXPECT_FALSE(sdk().IsShowingFullscreenAd());
    engine().time.timeScale = 1.0f;

    StepUntilGameTime(first, 60.0 - step());
    Show(AdsType::Interstitial);
    EXPECT_FALSE(sdk().IsShowingFullscreenAd());
    Step();
    EXPECT_DOUBLE_EQ(engine().time.time - first, 60.0);
    Show(AdsType::Interstitial);
    EXPECT_TRUE(sdk().IsShowingFullscreenAd()) << "60 s after the first";
    EXPECT_EQ(CallCount("ShowInterstitial"), 2);
    EXPECT_EQ(engine().time.timeScale, 1.0f);
}

TEST_F(AdsTest, FailedLoadsRetryAfterTwoFourEightSixteenThirtyTwoSecondsOfGameTime) {
    SetUpNetwork();
    sdk().network.settings.interstitialLoadSeconds = 0.0;
    sdk().network.ScriptLoads(AdFormat::Interstitial,
                              {AdErrorCode::NoFill, AdErrorCode::NoFill, AdErrorCode::NoFill,
                               AdErrorCode::NoFill, AdErrorCode::NoFill, AdErrorCode::NoFill,
                               AdErrorCode::NoFill, AdErrorCode::None, AdErrorCode::NoFill});
    LogCapture log;
    ads().InitAds(AdsNetwork::Applovin);
    StepSeconds(kInitSeconds);
    // A pause in the middle holds the back-off: it runs on game time.
    StepSeconds(3.0);
    engine().time.timeScale = 0.0f;
    StepSeconds(50.0);
    engine().time.timeScale = 1.0f;
    StepSeconds(200.0);

    // Seven failures, then a fill; the reloads in between waited 2^min(6, failures) s of game time.
    std::vector<double> waits;
    const std::vector<int64_t> loads = CallFrames("LoadInterstitial");
    ASSERT_EQ(loads.size(), 8u);
    for (size_t i = 1; i < loads.size(); ++i) {
        waits.push_back(static_cast<double>(loads[i] - loads[i - 1]) * step());
    }
    waits[1] -= 50.0;  // the pause fell in the second wait (from 2 s to 6 s)
    EXPECT_EQ(waits, (std::vector<double>{2, 4, 8, 16, 32, 64, 64}));
    EXPECT_TRUE(Loaded(AdsType::Interstitial));
    EXPECT_EQ(applovin().interstitialRetryAttempt, 0) << "a fill starts the sequence again";
    int failures = 0;
    for (const std::string& line : log.Lines()) {
        failures += line == "Interstitial failed to load with error code: NoFill" ? 1 : 0;
    }
    EXPECT_EQ(failures, 7);

    // The next failure waits 2 s again.
    Show(AdsType::Interstitial);
    WatchAndClose();
    const int64_t failed = CallFrames("LoadInterstitial").back();
    StepSeconds(2.0);
    EXPECT_EQ(CallFrames("LoadInterstitial").back() - failed, static_cast<int64_t>(2.0 / step()));
}

TEST_F(AdsTest, RemoveAdsRefusesBannersAndInterstitialsButNotRewardedVideos) {
    gameMgr.prefsMgr->RemoveAds(true);
    StartAds();
    EXPECT_EQ(CallCount("CreateBanner"), 0);
    EXPECT_EQ(sdk().Banner(ids().bannerUnitId), nullptr) << "no banner exists";
    EXPECT_FALSE(Loaded(AdsType::Banner));

    Show(AdsType::Banner);
    Show(AdsType::Interstitial);
    EXPECT_EQ(CallCount("ShowBanner"), 0);
    EXPECT_EQ(CallCount("ShowInterstitial"), 0);
    EXPECT_FALSE(sdk().IsShowingFullscreenAd());
    EXPECT_EQ(markTimeLastShowInter(), -1000.0f);

    int rewards = 0;
    Show(AdsType::RewardVideo, [&] { ++rewards; });
    EXPECT_TRUE(sdk().IsShowingFullscreenAd());
    WatchAndClose();
    EXPECT_EQ(rewards, 1);
}

TEST_F(AdsTest, TheRewardRunsOnlyWhenTheVideoIsWatchedToTheEnd) {
    StartAds();
    LogCapture log;
    int first = 0;
    Show(AdsType::RewardVideo, [&] { ++first; });
    ASSERT_TRUE(sdk().IsShowingFullscreenAd());
    StepSeconds(kRewardedSeconds - 1.0);
    Back();  // closed early
    EXPECT_EQ(first, 0);
    EXPECT_TRUE(log.Contains("Rewarded ad dismissed"));
    EXPECT_FALSE(log.Contains("Rewarded ad received reward"));
    StepSeconds(kLoadSeconds);
    ASSERT_TRUE(Loaded(AdsType::RewardVideo)) << "reloaded at once after it was closed";

    // The next video replaces the stored action; watched to the end, it runs once.
    int second = 0;
    Show(AdsType::RewardVideo, [&] { ++second; });
    StepSeconds(kRewardedSeconds - step());
    EXPECT_EQ(second, 0);
    Step();
    EXPECT_EQ(second, 1);
    EXPECT_EQ(first, 0);
    WatchAndClose();
    EXPECT_EQ(second, 1);
    for (const char* line :
         {"Rewarded ad displayed", "Rewarded ad revenue paid", "Rewarded ad received reward"}) {
        EXPECT_TRUE(log.Contains(line)) << line;
    }
}

TEST_F(AdsTest, TheRecordsFlagsSwitchEachFormatOff) {
    StartAds();
    record().admob_show_inter = 2;  // only exactly 1 switches a format on
    record().admob_show_banner = 0;
    record().admob_show_reward = 0;
    bool rewarded = false;
    Show(AdsType::Interstitial);
    Show(AdsType::Banner);
    EXPECT_TRUE(Loaded(AdsType::RewardVideo)) << "readiness does not look at the flag";
    Show(AdsType::RewardVideo, [&] { rewarded = true; });
    ads().RequestAds(AdsNetwork::Applovin, AdsType::Interstitial, AdditionAdsType::General);
    StepSeconds(kRewardedSeconds + 1.0);
    EXPECT_FALSE(sdk().IsShowingFullscreenAd());
    EXPECT_FALSE(rewarded);
    EXPECT_EQ(CallCount("ShowInterstitial") + CallCount("ShowBanner") + CallCount("ShowRewardedAd"), 0);
    EXPECT_EQ(CallCount("LoadInterstitial"), 1) << "only the first load, which ignores the flag";

    record().admob_show_banner = 1;
    Show(AdsType::Banner);
    EXPECT_TRUE(sdk().Banner(ids().bannerUnitId)->IsVisible());
    ads().HideBanner(AdsNetwork::Applovin, AdditionAdsType::General);
    EXPECT_FALSE(sdk().Banner(ids().bannerUnitId)->IsVisible());
}

TEST_F(AdsTest, ADisplayFailureIsLoggedAndReloadsAtOnce) {
    StartAds();
    LogCapture log;
    sdk().network.ScriptShows(AdFormat::Interstitial, {AdErrorCode::DisplayFailed});
    Show(AdsType::Interstitial);
    Step();
    EXPECT_TRUE(log.Contains("Interstitial failed to display with error code: DisplayFailed"));
    EXPECT_EQ(CallCount("LoadInterstitial"), 2);
    // The gate marks the time when it asks the SDK to show; a later display failure does not undo it.
    EXPECT_NE(markTimeLastShowInter(), -1000.0f);
}

TEST_F(AdsTest, AdmobDoesNothing) {
    int rewards = 0;
    ads().InitAds(AdsNetwork::Admob);
    for (const AdsType type : {AdsType::Banner, AdsType::Interstitial, AdsType::RewardVideo}) {
        Show(
            type, [&] { ++rewards; }, AdsNetwork::Admob);
        ads().RequestAds(AdsNetwork::Admob, type, AdditionAdsType::General);
    }
    ads().HideBanner(AdsNetwork::Admob, AdditionAdsType::General);
    StepSeconds(1.0);
    EXPECT_EQ(AdSdk::Find(), nullptr);

    // Even with the other network up and loaded.
    StartAds();
    const uint64_t calls = sdk().CallCount();
    for (const AdsType type : {AdsType::Banner, AdsType::Interstitial, AdsType::RewardVideo}) {
        EXPECT_FALSE(Loaded(type, AdsNetwork::Admob));
        Show(
            type, [&] { ++rewards; }, AdsNetwork::Admob);
    }
    StepSeconds(kRewardedSeconds + 1.0);
    EXPECT_EQ(sdk().CallCount(), calls);
    EXPECT_EQ(rewards, 0);
    EXPECT_FALSE(sdk().IsShowingFullscreenAd());
}

TEST_F(AdsTest, TheBannerHeightIsTheAdaptiveHeightInScreenPixels) {
    struct Case {
        float widthPixels, dpi, heightPixels;
    };
    // Between the clamps the height is 15% of the width whatever the density; outside them it is 50 or
    // 90 dp at the screen's density.
    for (const Case c : {Case{1080, 420, 162}, Case{1440, 560, 216}, Case{320, 160, 50}, Case{480, 240, 75},
                         Case{2560, 160, 90}, Case{1600, 320, 180}}) {
        platform().Settings().screenSize = {c.widthPixels, 1920};
        platform().Settings().dpi = c.dpi;
        EXPECT_NEAR(Applovin::GetBannerHeight(), c.heightPixels, 0.01f) << c.widthPixels << " @ " << c.dpi;
    }
}

}  // namespace
}  // namespace wb
