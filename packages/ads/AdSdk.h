#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/Engine.h"
#include "engine/core/Event.h"
#include "packages/ads/AdBannerView.h"
#include "packages/ads/AdOverlayView.h"
#include "packages/ads/AdTypes.h"
#include "packages/ads/SimulatedAdNetwork.h"

namespace wb {

/// The ad mediation SDK as the game uses it, over a local simulated network: an SDK key, initialisation,
/// and the interstitial, rewarded and banner formats with their notifications.
///
/// Every notification is raised on the main thread, in the frame's poll phase, never inside the call that
/// caused it. The network's latencies and a shown advertisement's countdown run on real time: a paused
/// game does not hold them up, and the SDK never touches the game's time scale. A full-screen advertisement
/// is an overlay that takes every press until it is closed; the device's back button (Escape) closes it at
/// any time, the close control "×" once its countdown has ended. A rewarded advertisement grants its reward
/// when the countdown completes and not before. Unit ids and the key never appear in the log: units are
/// named by their format.
class AdSdk final : public EngineSystem {
  public:
    struct InterstitialNotifications {
        Event<const AdInfo&> onAdLoaded;
        Event<const std::string&, const AdErrorInfo&> onAdLoadFailed;
        Event<const AdInfo&, const AdErrorInfo&> onAdDisplayFailed;
        Event<const AdInfo&> onAdHidden;
        Event<const AdInfo&> onAdRevenuePaid;
    };
    struct RewardedNotifications {
        Event<const AdInfo&> onAdLoaded;
        Event<const std::string&, const AdErrorInfo&> onAdLoadFailed;
        Event<const AdInfo&, const AdErrorInfo&> onAdDisplayFailed;
        Event<const AdInfo&> onAdDisplayed;
        Event<const AdInfo&> onAdClicked;
        Event<const AdInfo&> onAdHidden;
        Event<const AdInfo&, const AdReward&> onAdReceivedReward;
        Event<const AdInfo&> onAdRevenuePaid;
    };
    struct BannerNotifications {
        Event<const AdInfo&> onAdLoaded;
        Event<const std::string&, const AdErrorInfo&> onAdLoadFailed;
        Event<const AdInfo&> onAdClicked;
        Event<const AdInfo&> onAdRevenuePaid;
    };

    explicit AdSdk(AdNetworkSettings settings = {});
    ~AdSdk() override;
    AdSdk(const AdSdk&) = delete;
    AdSdk& operator=(const AdSdk&) = delete;

    /// The running engine's SDK, added to the engine on first use.
    static AdSdk& Get();
    /// The running engine's SDK, or nullptr when nobody has used it yet.
    static AdSdk* Find();

    /// Fill rate, latencies, countdowns and scripted outcomes.
    SimulatedAdNetwork network;

    // --- the SDK ---
    /// Set before InitializeSdk: 86 letters, digits, '-' or '_'.
    void SetSdkKey(std::string sdkKey);
    /// Starts the SDK; onSdkInitialized follows after the network's start-up latency. Later calls do
    /// nothing. With a malformed key the SDK logs an error and stays off.
    void InitializeSdk();
    bool IsInitialized() const { return initialized_; }
    /// Whether `key` has the form of an SDK key.
    static bool IsValidSdkKey(std::string_view key);
    Event<> onSdkInitialized;

    // --- interstitial ---
    /// Loads one advertisement for the unit; a load while the unit has one loading, loaded or on screen
    /// does nothing.
    void LoadInterstitial(const std::string& adUnitId);
    bool IsInterstitialReady(const std::string& adUnitId) const;
    /// Shows the unit's loaded advertisement (a unit with none loaded shows nothing).
    void ShowInterstitial(const std::string& adUnitId);
    InterstitialNotifications interstitial;

    // --- rewarded ---
    void LoadRewardedAd(const std::string& adUnitId);
    bool IsRewardedAdReady(const std::string& adUnitId) const;
    void ShowRewardedAd(const std::string& adUnitId);
    RewardedNotifications rewarded;

    // --- banner ---
    /// Creates the unit's banner, hidden, and starts loading it.
    void CreateBanner(const std::string& adUnitId, BannerPosition position);
    void SetBannerBackgroundColor(const std::string& adUnitId, Color color);
    void ShowBanner(const std::string& adUnitId);
    void HideBanner(const std::string& adUnitId);
    /// The height of an adaptive banner, in density-independent units, for a width in the same units:
    /// 15% of the width, between 50 and 90.
    static float GetAdaptiveBannerHeight(float widthDp);
    BannerNotifications banner;

    // --- what tests and the automation dump read ---
    /// How many of the latest calls Calls() keeps: a game that runs for hours must not keep them all.
    static constexpr size_t kRecordedCalls = 1024;
    /// The latest calls that asked the SDK to do something (at most kRecordedCalls), oldest first;
    /// readiness queries are not listed.
    const std::deque<AdSdkCall>& Calls() const { return calls_; }
    /// Every call since the SDK was made, also those no longer in Calls().
    uint64_t CallCount() const { return callCount_; }
    bool IsShowingFullscreenAd() const { return showing_.has_value(); }
    const AdOverlayView& Overlay() const { return overlay_; }
    /// The unit's banner on screen, or nullptr before CreateBanner.
    const AdBannerView* Banner(const std::string& adUnitId) const;
    /// Closes the full-screen advertisement as the back button does (a rewarded one closed before its
    /// countdown ends grants nothing).
    void CloseFullscreenAd();

    /// Delivers the notifications that are due, runs the shown advertisement's countdown, lays out banners.
    void Poll() override;

  private:
    enum class UnitState { Idle, Loading, Ready, Showing };
    using UnitKey = std::pair<AdFormat, std::string>;
    struct Showing {
        UnitKey unit;
        double startedAt = 0.0;
        double countdownSeconds = 0.0;
        bool completed = false;
    };
    struct BannerUnit {
        std::unique_ptr<AdBannerView> view;
        bool loading = false;
        bool loaded = false;
        bool impressionPaid = false;
    };
    struct Pending {
        double due;
        uint64_t order;
        std::function<void()> deliver;
    };

    void Record(std::string_view name, std::optional<AdFormat> format);
    /// Raises `deliver` in the poll phase, `delaySeconds` of real time from now.
    void Notify(double delaySeconds, std::function<void()> deliver);
    void DeliverDue();
    static double Now();
    AdInfo Info(AdFormat format, const std::string& unitId, double revenue = 0.0) const;

    void Load(AdFormat format, const std::string& unitId);
    void FinishLoad(const UnitKey& key, AdErrorCode outcome);
    void RaiseLoadFailed(AdFormat format, const std::string& unitId, AdErrorCode code);
    void Show(AdFormat format, const std::string& unitId);
    void RaiseDisplayFailed(AdFormat format, const std::string& unitId, AdErrorCode code);
    void RunCountdown();
    void ClickFullscreenAd();
    void FinishBannerLoad(const std::string& unitId, AdErrorCode outcome);
    void PayBannerImpression(const std::string& unitId, BannerUnit& unit);
    void LayoutBanners();
    static float BannerHeightPixels();

    std::string sdkKey_;
    bool initializing_ = false;
    bool initialized_ = false;
    std::map<UnitKey, UnitState> units_;
    std::optional<Showing> showing_;
    std::map<std::string, BannerUnit> banners_;
    std::vector<Pending> pending_;
    uint64_t nextOrder_ = 0;
    std::deque<AdSdkCall> calls_;
    uint64_t callCount_ = 0;
    AdOverlayView overlay_;
};

}  // namespace wb
