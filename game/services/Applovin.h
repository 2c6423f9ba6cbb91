#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/services/AdsConfig.h"
#include "game/services/BaseAds.h"

namespace wb {

class AdSdk;
class GameMgr;
struct AdErrorInfo;
struct AdInfo;
struct AdReward;

/// The ad network the game uses: the adapter to the ad mediation SDK, with the game's policy on top. The
/// configuration record's flags and interval, read at each call, and the remove-ads preference decide
/// what is shown; after the SDK starts it keeps one interstitial and one rewarded video loaded, reloading
/// after each is closed or fails to show, and after a failed load with a back-off of 2, 4, 8 ... 64
/// seconds of game time.
class Applovin final : public BaseAds {
  public:
    /// Touches nothing in the SDK: that waits for Init.
    explicit Applovin(GameMgr& gamemgr, AdsConfig config = {});
    ~Applovin() override;

    void Init() override;
    void RequestBanner(AdditionAdsType additionType) override;
    void RequestInterstitial(AdditionAdsType additionType) override;
    void RequestRewardvideo(AdditionAdsType additionType) override;
    void ShowBanner(AdditionAdsType additionType) override;
    void HideBanner(AdditionAdsType additionType) override;
    void ShowInterstitial(AdditionAdsType additionType, std::function<void()> callback) override;
    void ShowRewardvideo(AdditionAdsType additionType, std::function<void()> callbackrewardDone) override;
    bool IsBannerLoaded(AdditionAdsType additionType) const override;
    bool IsInterstitialLoaded(AdditionAdsType additionType) const override;
    bool IsRewardVideoLoaded(AdditionAdsType additionType) const override;

    /// The banner's height in screen pixels: the SDK's adaptive height for the screen's width, in
    /// density-independent units, scaled by the screen's dots per inch over 160.
    static float GetBannerHeight();

    GameMgr& gameMgr;
    AdsConfig config;
    /// Set when the banner is created, and again when it reports a load.
    bool isBannerLoaded = false;
    /// Failed loads in a row since the last one that filled.
    int32_t interstitialRetryAttempt = 0;
    int32_t rewardedRetryAttempt = 0;

    /// Seconds of game time before the load after `attempts` failed loads in a row: 2^min(6, attempts).
    static float RetryDelaySeconds(int32_t attempts);

  private:
    const AdsConfig::PlatformIds& Ids() const;
    AdSdk& Sdk() const;
    template <class Notification, class Handler>
    void Listen(Notification& event, Handler handler);

    void OnSdkInitializedEvent();
    void InitializeInterstitialAds();
    void LoadInterstitial();
    void OnInterstitialLoadedEvent(const AdInfo& info);
    void OnInterstitialLoadFailedEvent(const std::string& adUnitId, const AdErrorInfo& error);
    void OnInterstitialDisplayFailedEvent(const AdInfo& info, const AdErrorInfo& error);
    void OnInterstitialHiddenEvent(const AdInfo& info);
    void OnInterstitialRevenuePaidEvent(const AdInfo& info);

    void InitializeRewardedAds();
    void LoadRewardedAd();
    void OnRewardedAdLoadedEvent(const AdInfo& info);
    void OnRewardedAdLoadFailedEvent(const std::string& adUnitId, const AdErrorInfo& error);
    void OnRewardedAdDisplayFailedEvent(const AdInfo& info, const AdErrorInfo& error);
    void OnRewardedAdDisplayedEvent(const AdInfo& info);
    void OnRewardedAdClickedEvent(const AdInfo& info);
    void OnRewardedAdHiddenEvent(const AdInfo& info);
    void OnRewardedAdReceivedRewardEvent(const AdInfo& info, const AdReward& reward);
    void OnRewardedAdRevenuePaidEvent(const AdInfo& info);

    void InitializeBannerAds();
    void OnBannerAdLoadedEvent(const AdInfo& info);
    void OnBannerAdLoadFailedEvent(const std::string& adUnitId, const AdErrorInfo& error);
    void OnBannerAdClickedEvent(const AdInfo& info);
    void OnBannerAdRevenuePaidEvent(const AdInfo& info);

    /// Undo each subscription while the SDK that holds it is still there.
    std::vector<std::function<void()>> unsubscribe_;
    AdSdk* subscribedSdk_ = nullptr;
    bool initialised_ = false;
};

}  // namespace wb
