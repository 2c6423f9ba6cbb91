/*
 * Connects the game to the ad SDK through notifications. Init subscribes to the SDK's start notice
 * and starts it; that notice then subscribes the handlers of each format and makes the first
 * loads. From there interstitials and rewarded videos keep themselves stocked: closing, a failed
 * display or a failed load each lead to another load. The show and request calls apply the
 * record's flags first, where only the value 1 means on. Each subscription goes through Listen, so
 * that the destructor can undo them all.
 */
#include "game/services/Applovin.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/core/Log.h"
#include "game/core/GameMgr.h"
#include "game/core/GeneralVariables.h"
#include "game/services/PrefsMgr.h"
#include "game/services/RemoteConfigMgr.h"
#include "packages/ads/AdSdk.h"

namespace wb {
namespace {

// Returns a reference and keeps no copy, so callers see the record's values as they are at the
// time of the call.
const ModelConfigGameServer& Config(const GameMgr& gameMgr) {
    // Every platform reads the Android record.
    return gameMgr.remoteConfigMgr->Android_config;
}

std::string Code(const AdErrorInfo& error) {
    return std::string(ToString(error.code));
}

}  // namespace

Applovin::Applovin(GameMgr& gamemgr, AdsConfig config) : gameMgr(gamemgr), config(std::move(config)) {}

// The handlers capture this, so one left subscribed would call into a destroyed object. The stored
// undo actions also refer to events inside the SDK, so they may run only while that same instance
// exists; comparing the pointers rules out both a missing SDK and a different one.
Applovin::~Applovin() {
    // The handlers point here: take them back unless the SDK went first (the engine shutting down).
    if (subscribedSdk_ != nullptr && AdSdk::Find() == subscribedSdk_) {
        for (const auto& unsubscribe : unsubscribe_) {
            unsubscribe();
        }
    }
}

const AdsConfig::PlatformIds& Applovin::Ids() const {
    return config.ForPlatform(Engine::Get().GetPlatform().Id());
}

AdSdk& Applovin::Sdk() const {
    return AdSdk::Get();
}

template <class Notification, class Handler>
void Applovin::Listen(Notification& event, Handler handler) {
    // Remembers which SDK instance holds the subscription, for the destructor's check.
    subscribedSdk_ = &Sdk();
    const auto token = event.Subscribe(std::move(handler));
    // The event is captured by reference and the token by value: the event must outlive this
    // entry, while the token is a local that ends with this call.
    unsubscribe_.push_back([&event, token] { event.Unsubscribe(token); });
}

float Applovin::RetryDelaySeconds(int32_t attempts) {
    // Gives 2 seconds after the first failure, 8 after the third and 64 from the sixth on. The
    // clamp keeps a long run of failures from growing the wait without limit.
    return std::pow(2.0f, static_cast<float>(std::clamp(attempts, 0, 6)));
}

float Applovin::GetBannerHeight() {
    const Platform& platform = Engine::Get().GetPlatform();
    // A platform that reports no density is treated as 160 dots per inch, where one unit equals
    // one pixel; this also avoids dividing by zero.
    const float dpi = platform.Dpi() > 0.0f ? platform.Dpi() : 160.0f;
    // A screen 1080 pixels wide at 480 dots per inch is 360 units wide; if the SDK answers 50
    // units, the result is 150 pixels.
    const float widthDp = platform.ScreenSize().x * 160.0f / dpi;
    return AdSdk::GetAdaptiveBannerHeight(widthDp) * dpi / 160.0f;
}

// --- start ---

void Applovin::Init() {
    AdSdk& sdk = Sdk();
    if (!initialised_) {
        // A second start must not hear every notification twice.
        initialised_ = true;
        Listen(sdk.onSdkInitialized, [this] { OnSdkInitializedEvent(); });
    }
    // The key is set before the SDK starts, and the start notice was subscribed above, so it
    // cannot be missed even if it arrives during the call below.
    sdk.SetSdkKey(Ids().sdkKey);
    sdk.InitializeSdk();
}

void Applovin::OnSdkInitializedEvent() {
    Log::Info("Ad SDK has initialised");
    InitializeInterstitialAds();
    InitializeRewardedAds();
    // Decided once, when the SDK reports its start. With ads removed at that moment no banner is
    // created and isBannerLoaded stays false, while the other two formats are loaded regardless.
    if (!gameMgr.prefsMgr->RemoveAds()) {
        InitializeBannerAds();
    }
}

// --- interstitial ---

void Applovin::InitializeInterstitialAds() {
    AdSdk::InterstitialNotifications& events = Sdk().interstitial;
    Listen(events.onAdLoaded, [this](const AdInfo& info) { OnInterstitialLoadedEvent(info); });
    Listen(events.onAdLoadFailed, [this](const std::string& id, const AdErrorInfo& error) {
        OnInterstitialLoadFailedEvent(id, error);
    });
    Listen(events.onAdDisplayFailed, [this](const AdInfo& info, const AdErrorInfo& error) {
        OnInterstitialDisplayFailedEvent(info, error);
    });
    Listen(events.onAdHidden, [this](const AdInfo& info) { OnInterstitialHiddenEvent(info); });
    Listen(events.onAdRevenuePaid, [this](const AdInfo& info) { OnInterstitialRevenuePaidEvent(info); });
    // The first load comes after the subscriptions, so that its outcome reaches the handlers.
    LoadInterstitial();
}

void Applovin::LoadInterstitial() {
    Sdk().LoadInterstitial(Ids().interstitialUnitId);
}

void Applovin::OnInterstitialLoadedEvent(const AdInfo&) {
    Log::Info("Interstitial loaded");
    // A filled load ends the run of failures, so the next failure waits 2 seconds again.
    interstitialRetryAttempt = 0;
}

void Applovin::OnInterstitialLoadFailedEvent(const std::string&, const AdErrorInfo& error) {
    // Counted before the delay is worked out, so the first failure waits 2 seconds and not 1.
    ++interstitialRetryAttempt;
    Log::Info("Interstitial failed to load with error code: " + Code(error));
    gameMgr.DelayActionUseRoutine(RetryDelaySeconds(interstitialRetryAttempt),
                                  [this] { LoadInterstitial(); });
}

void Applovin::OnInterstitialDisplayFailedEvent(const AdInfo&, const AdErrorInfo& error) {
    Log::Info("Interstitial failed to display with error code: " + Code(error));
    // Loads at once with no back-off: the retry counter tracks failed loads only, not failed
    // displays.
    LoadInterstitial();
}

void Applovin::OnInterstitialHiddenEvent(const AdInfo&) {
    Log::Info("Interstitial dismissed");
    // The ad just shown is used up, so the next one is fetched now to be ready by the next
    // request.
    LoadInterstitial();
}

void Applovin::OnInterstitialRevenuePaidEvent(const AdInfo&) {
    Log::Info("Interstitial revenue paid");
}

// --- rewarded video ---

void Applovin::InitializeRewardedAds() {
    // Follows the same cycle as interstitials, with its own retry counter, so failures of one
    // format do not slow the other.
    AdSdk::RewardedNotifications& events = Sdk().rewarded;
    Listen(events.onAdLoaded, [this](const AdInfo& info) { OnRewardedAdLoadedEvent(info); });
    Listen(events.onAdLoadFailed, [this](const std::string& id, const AdErrorInfo& error) {
        OnRewardedAdLoadFailedEvent(id, error);
    });
    Listen(events.onAdDisplayFailed, [this](const AdInfo& info, const AdErrorInfo& error) {
        OnRewardedAdDisplayFailedEvent(info, error);
    });
    Listen(events.onAdDisplayed, [this](const AdInfo& info) { OnRewardedAdDisplayedEvent(info); });
    Listen(events.onAdClicked, [this](const AdInfo& info) { OnRewardedAdClickedEvent(info); });
    Listen(events.onAdHidden, [this](const AdInfo& info) { OnRewardedAdHiddenEvent(info); });
    Listen(events.onAdReceivedReward, [this](const AdInfo& info, const AdReward& reward) {
        OnRewardedAdReceivedRewardEvent(info, reward);
    });
    Listen(events.onAdRevenuePaid, [this](const AdInfo& info) { OnRewardedAdRevenuePaidEvent(info); });
    LoadRewardedAd();
}

void Applovin::LoadRewardedAd() {
    Sdk().LoadRewardedAd(Ids().rewardedUnitId);
}

void Applovin::OnRewardedAdLoadedEvent(const AdInfo&) {
    Log::Info("Rewarded ad loaded");
    rewardedRetryAttempt = 0;
}

void Applovin::OnRewardedAdLoadFailedEvent(const std::string&, const AdErrorInfo& error) {
    ++rewardedRetryAttempt;
    Log::Info("Rewarded ad failed to load with error code: " + Code(error));
    gameMgr.DelayActionUseRoutine(RetryDelaySeconds(rewardedRetryAttempt), [this] { LoadRewardedAd(); });
}

void Applovin::OnRewardedAdDisplayFailedEvent(const AdInfo&, const AdErrorInfo& error) {
    Log::Info("Rewarded ad failed to display with error code: " + Code(error));
    LoadRewardedAd();
}

void Applovin::OnRewardedAdDisplayedEvent(const AdInfo&) {
    Log::Info("Rewarded ad displayed");
}

void Applovin::OnRewardedAdClickedEvent(const AdInfo&) {
    Log::Info("Rewarded ad clicked");
}

void Applovin::OnRewardedAdHiddenEvent(const AdInfo&) {
    Log::Info("Rewarded ad dismissed");
    // Closing only reloads. The reward has its own notification, so a video closed without earning
    // it runs no callback.
    LoadRewardedAd();
}

void Applovin::OnRewardedAdReceivedRewardEvent(const AdInfo&, const AdReward&) {
    Log::Info("Rewarded ad received reward");
    // The callback is optional: ShowAds defaults it to an empty function, and calling that would
    // throw.
    if (callbackRewardvideoDone) {
        // A copy runs: the action may show the next video, which replaces the stored one.
        const std::function<void()> reward = callbackRewardvideoDone;
        reward();
    }
}

void Applovin::OnRewardedAdRevenuePaidEvent(const AdInfo&) {
    Log::Info("Rewarded ad revenue paid");
}

// --- banner ---

void Applovin::InitializeBannerAds() {
    AdSdk& sdk = Sdk();
    AdSdk::BannerNotifications& events = sdk.banner;
    Listen(events.onAdLoaded, [this](const AdInfo& info) { OnBannerAdLoadedEvent(info); });
    Listen(events.onAdLoadFailed,
           [this](const std::string& id, const AdErrorInfo& error) { OnBannerAdLoadFailedEvent(id, error); });
    Listen(events.onAdClicked, [this](const AdInfo& info) { OnBannerAdClickedEvent(info); });
    Listen(events.onAdRevenuePaid, [this](const AdInfo& info) { OnBannerAdRevenuePaidEvent(info); });
    // The banner must exist before its colour is set. Creating it is separate from showing it,
    // which ShowBanner does later.
    sdk.CreateBanner(Ids().bannerUnitId, BannerPosition::BottomCenter);
    sdk.SetBannerBackgroundColor(Ids().bannerUnitId, {0.0f, 0.0f, 0.0f, 1.0f});
    // Created counts as loaded: the screens make room for the banner before it reports a load.
    isBannerLoaded = true;
}

void Applovin::OnBannerAdLoadedEvent(const AdInfo&) {
    isBannerLoaded = true;
    Log::Info("Banner ad loaded");
}

void Applovin::OnBannerAdLoadFailedEvent(const std::string&, const AdErrorInfo& error) {
    // Only logged: isBannerLoaded keeps its value, and no retry is scheduled here, unlike the
    // other two formats.
    Log::Info("Banner ad failed to load with error code: " + Code(error));
}

void Applovin::OnBannerAdClickedEvent(const AdInfo&) {
    Log::Info("Banner ad clicked");
}

void Applovin::OnBannerAdRevenuePaidEvent(const AdInfo&) {
    Log::Info("Banner ad revenue paid");
}

// --- what the facade reaches ---

void Applovin::RequestBanner(AdditionAdsType) {}

void Applovin::RequestInterstitial(AdditionAdsType) {
    // Guards requests from the facade only. Reloads after a close or a failure call
    // LoadInterstitial directly and skip both checks.
    if (!gameMgr.prefsMgr->RemoveAds() && Config(gameMgr).admob_show_inter == 1) {
        LoadInterstitial();
    }
}

void Applovin::RequestRewardvideo(AdditionAdsType) {
    // The remove-ads preference is not consulted, in line with how AdsMgr shows rewarded videos.
    if (Config(gameMgr).admob_show_reward == 1) {
        LoadRewardedAd();
    }
}

void Applovin::ShowBanner(AdditionAdsType) {
    // Checks only the record's flag; AdsMgr::ShowAds has already applied the remove-ads
    // preference.
    if (Config(gameMgr).admob_show_banner == 1) {
        Sdk().ShowBanner(Ids().bannerUnitId);
    }
}

void Applovin::HideBanner(AdditionAdsType) {
    // Not tied to the flag, so a visible banner can still be hidden after the record turns banners
    // off.
    Sdk().HideBanner(Ids().bannerUnitId);
}

// The callback parameter is unnamed and dropped: interstitials grant no reward.
void Applovin::ShowInterstitial(AdditionAdsType, std::function<void()>) {
    const ModelConfigGameServer& record = Config(gameMgr);
    if (record.admob_show_inter != 1) {
        return;
    }
    // Game time: the interval stands still while the game is paused.
    const double now = Time().time;
    // Held by reference, so the assignment at the end updates the shared mark in generalVariables.
    float& markTimeLastShowInter = gameMgr.generalVariables->markTimeLastShowInter;
    // With an interval of 30 and the last show at 100, a call at 129 is refused and one at exactly
    // 130 passes.
    if (now - static_cast<double>(markTimeLastShowInter) < static_cast<double>(record.inter_delay)) {
        return;
    }
    if (!IsInterstitialLoaded(AdditionAdsType::General)) {
        return;
    }
    Sdk().ShowInterstitial(Ids().interstitialUnitId);
    // Marked only once an ad has been handed to the SDK, so a call that found none ready does not
    // restart the interval.
    markTimeLastShowInter = static_cast<float>(now);
}

void Applovin::ShowRewardvideo(AdditionAdsType, std::function<void()> callbackrewardDone) {
    if (Config(gameMgr).admob_show_reward != 1) {
        return;
    }
    // Stored before the video is shown, so the reward notification finds this caller's action. It
    // replaces the earlier one even when no video is ready.
    callbackRewardvideoDone = std::move(callbackrewardDone);
    if (IsRewardVideoLoaded(AdditionAdsType::General)) {
        Sdk().ShowRewardedAd(Ids().rewardedUnitId);
    }
}

bool Applovin::IsBannerLoaded(AdditionAdsType) const {
    return isBannerLoaded;
}

bool Applovin::IsInterstitialLoaded(AdditionAdsType) const {
    // Uses Find and checks for null, so asking without an SDK instance simply answers false.
    const AdSdk* sdk = AdSdk::Find();
    return sdk != nullptr && sdk->IsInterstitialReady(Ids().interstitialUnitId);
}

bool Applovin::IsRewardVideoLoaded(AdditionAdsType) const {
    const AdSdk* sdk = AdSdk::Find();
    return sdk != nullptr && sdk->IsRewardedAdReady(Ids().rewardedUnitId);
}

}  // namespace wb
