#pragma once

#include <functional>

#include "game/services/AdsEnums.h"

namespace wb {

class GameMgr;

/// The advertising facade the rest of the game calls.
class AdsMgr {
  public:
    explicit AdsMgr(GameMgr& _gamemgr);

    /// Starts that network's SDK.
    void InitAds(AdsNetwork adsNetwork);
    /// Whether that network has an advertisement of that type ready (a banner: created).
    bool CheckAdsLoaded(AdsNetwork adsNetwork, AdsType adsType, AdditionAdsType additionAdsType) const;

    GameMgr& gameMgr;
};

}  // namespace wb
