#include "game/services/AdsMgr.h"

namespace wb {

AdsMgr::AdsMgr(GameMgr& _gamemgr) : gameMgr(_gamemgr) {}

void AdsMgr::InitAds(AdsNetwork) {}

bool AdsMgr::CheckAdsLoaded(AdsNetwork, AdsType, AdditionAdsType) const {
    return false;
}

}  // namespace wb
