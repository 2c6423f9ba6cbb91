/*
 * Turns a format name into an AdFormat and runs a self-driving demo of that format. The demo is a
 * chain of events: initialisation triggers the load, and for the two full-screen formats the
 * finished load triggers the show.
 */
#include "packages/ads/AdsDemo.h"

#include <string>

#include "packages/ads/AdSdk.h"

namespace wb {
namespace {

// The demo's own units and key: well-formed, and nobody's account.
const std::string kDemoUnit = "0000000000000000";
const std::string kDemoKey(86, '0');

}  // namespace

// Compares against ToString of each format, so the match is exact; an unmatched name gives
// nullopt.
std::optional<AdFormat> AdFormatByName(std::string_view name) {
    for (const AdFormat format : {AdFormat::Interstitial, AdFormat::Rewarded, AdFormat::Banner}) {
        if (name == ToString(format)) {
            return format;
        }
    }
    return std::nullopt;
}

void StartAdsDemo(AdFormat format) {
    AdSdk& sdk = AdSdk::Get();
    AdNetworkSettings& settings = sdk.network.settings;
    settings.initLatencySeconds = 0.0;
    settings.interstitialLoadSeconds = settings.rewardedLoadSeconds = settings.bannerLoadSeconds = 0.0;
    settings.fillRate = 1.0;
    settings.displayFailureRate = 0.0;
    // Long enough that a screenshot taken on a slow, busy machine still finds the countdown running.
    settings.interstitialCountdownSeconds = settings.rewardedCountdownSeconds = 30.0;
    // Subscribed before InitializeSdk, so no event it raises can be missed. The capture refers to
    // the SDK object itself, not to a local of this function.
    sdk.interstitial.onAdLoaded.Subscribe(
        [&sdk](const AdInfo& info) { sdk.ShowInterstitial(info.adUnitId); });
    sdk.rewarded.onAdLoaded.Subscribe([&sdk](const AdInfo& info) { sdk.ShowRewardedAd(info.adUnitId); });
    sdk.onSdkInitialized.Subscribe([&sdk, format] {
        switch (format) {
            case AdFormat::Interstitial:
                sdk.LoadInterstitial(kDemoUnit);
                break;
            case AdFormat::Rewarded:
                sdk.LoadRewardedAd(kDemoUnit);
                break;
            case AdFormat::Banner:
                sdk.CreateBanner(kDemoUnit, BannerPosition::BottomCenter);
                sdk.SetBannerBackgroundColor(kDemoUnit, {0, 0, 0, 1});
                // A banner is shown straight after creation, without waiting for a load event.
                sdk.ShowBanner(kDemoUnit);
                break;
        }
    });
    sdk.SetSdkKey(kDemoKey);
    sdk.InitializeSdk();
}

}  // namespace wb
