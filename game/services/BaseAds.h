#pragma once

#include <functional>

#include "game/services/AdsEnums.h"

namespace wb {

/// An ad network as the advertising facade sees it. The base does nothing and has nothing loaded; a
/// network overrides what it supports.
class BaseAds {
  public:
    BaseAds() = default;
    BaseAds(const BaseAds&) = delete;
    BaseAds& operator=(const BaseAds&) = delete;
    virtual ~BaseAds();

    virtual void Init() {}
    virtual void RequestBanner(AdditionAdsType) {}
    virtual void RequestInterstitial(AdditionAdsType) {}
    virtual void RequestRewardvideo(AdditionAdsType) {}
    virtual void ShowBanner(AdditionAdsType) {}
    virtual void HideBanner(AdditionAdsType) {}
    virtual void ShowInterstitial(AdditionAdsType, std::function<void()>) {}
    /// Keeps the action to run once the player has earned the reward.
    virtual void ShowRewardvideo(AdditionAdsType additionType, std::function<void()> callbackrewardDone);
    virtual bool IsBannerLoaded(AdditionAdsType) const { return false; }
    virtual bool IsInterstitialLoaded(AdditionAdsType) const { return false; }
    virtual bool IsRewardVideoLoaded(AdditionAdsType) const { return false; }

    /// What to run when the rewarded video being shown grants its reward (empty at first).
    std::function<void()> callbackRewardvideoDone;
};

}  // namespace wb
