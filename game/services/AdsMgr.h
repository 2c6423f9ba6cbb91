#pragma once

#include <functional>
#include <map>
#include <memory>

#include "game/services/AdsEnums.h"

namespace wb {

class BaseAds;
class GameMgr;

/// The advertising facade the rest of the game calls. It hands each call to the named network; the
/// remove-ads preference holds back banners and interstitials, never rewarded videos.
class AdsMgr {
  public:
    /// Builds the table of networks; no SDK call yet.
    explicit AdsMgr(GameMgr& _gamemgr);
    ~AdsMgr();
    AdsMgr(const AdsMgr&) = delete;
    AdsMgr& operator=(const AdsMgr&) = delete;

    /// Starts that network's SDK.
    void InitAds(AdsNetwork adsNetwork);
    /// Shows an advertisement of that type; `callbackReward` runs when a rewarded video grants its reward.
    void ShowAds(AdsNetwork adsNetwork, AdsType adsType, AdditionAdsType additionAdsType,
                 std::function<void()> callbackReward = {});
    void HideBanner(AdsNetwork adsNetwork, AdditionAdsType additionAdsType);
    /// Whether that network has an advertisement of that type ready (a banner: created).
    bool CheckAdsLoaded(AdsNetwork adsNetwork, AdsType adsType, AdditionAdsType additionAdsType) const;
    /// Asks that network to load an advertisement of that type.
    void RequestAds(AdsNetwork adsNetwork, AdsType adsType, AdditionAdsType additionAdsType);

    GameMgr& gameMgr;
    std::map<AdsNetwork, std::unique_ptr<BaseAds>> dictAdsNetwork;

  private:
    BaseAds* Network(AdsNetwork adsNetwork) const;
};

}  // namespace wb
