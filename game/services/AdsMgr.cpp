/*
 * Routes each advertising call to one of two network objects owned by a table that the constructor
 * fills. Each public call looks its network up first; a network absent from the table makes the
 * call do nothing, or answer false for the loaded check. The format then selects the method to
 * call. The remove-ads preference is applied here for showing only; loading and hiding pass
 * straight through.
 */
#include "game/services/AdsMgr.h"

#include "game/core/GameMgr.h"
#include "game/services/Admob.h"
#include "game/services/Applovin.h"
#include "game/services/PrefsMgr.h"

namespace wb {

AdsMgr::AdsMgr(GameMgr& _gamemgr) : gameMgr(_gamemgr) {
    dictAdsNetwork[AdsNetwork::Admob] = std::make_unique<Admob>();
    dictAdsNetwork[AdsNetwork::Applovin] = std::make_unique<Applovin>(gameMgr);
}

// Defined here because the header only forward-declares BaseAds, and destroying the table's
// unique_ptr entries needs the full type.
AdsMgr::~AdsMgr() = default;

BaseAds* AdsMgr::Network(AdsNetwork adsNetwork) const {
    // Uses find, since operator[] would insert an empty entry for an unknown network and cannot be
    // called on a const map.
    const auto it = dictAdsNetwork.find(adsNetwork);
    return it == dictAdsNetwork.end() ? nullptr : it->second.get();
}

void AdsMgr::InitAds(AdsNetwork adsNetwork) {
    if (BaseAds* network = Network(adsNetwork)) {
        network->Init();
    }
}

void AdsMgr::ShowAds(AdsNetwork adsNetwork, AdsType adsType, AdditionAdsType additionAdsType,
                     std::function<void()> callbackReward) {
    BaseAds* network = Network(adsNetwork);
    if (network == nullptr) {
        return;
    }
    switch (adsType) {
        case AdsType::Banner:
            // The preference is read at each show, so a change takes effect from the next call.
            if (!gameMgr.prefsMgr->RemoveAds()) {
                network->ShowBanner(additionAdsType);
            }
            break;
        case AdsType::Interstitial:
            if (!gameMgr.prefsMgr->RemoveAds()) {
                network->ShowInterstitial(additionAdsType, std::move(callbackReward));
            }
            break;
        case AdsType::RewardVideo:
            // No preference check here: the player asks for a rewarded video in return for
            // something, so removing ads leaves it available.
            network->ShowRewardvideo(additionAdsType, std::move(callbackReward));
            break;
    }
}

void AdsMgr::HideBanner(AdsNetwork adsNetwork, AdditionAdsType additionAdsType) {
    if (BaseAds* network = Network(adsNetwork)) {
        network->HideBanner(additionAdsType);
    }
}

bool AdsMgr::CheckAdsLoaded(AdsNetwork adsNetwork, AdsType adsType, AdditionAdsType additionAdsType) const {
    const BaseAds* network = Network(adsNetwork);
    if (network == nullptr) {
        return false;
    }
    switch (adsType) {
        case AdsType::Banner:
            return network->IsBannerLoaded(additionAdsType);
        case AdsType::Interstitial:
            return network->IsInterstitialLoaded(additionAdsType);
        case AdsType::RewardVideo:
            return network->IsRewardVideoLoaded(additionAdsType);
    }
    // Reached only when adsType holds a value outside the three enumerators.
    return false;
}

void AdsMgr::RequestAds(AdsNetwork adsNetwork, AdsType adsType, AdditionAdsType additionAdsType) {
    BaseAds* network = Network(adsNetwork);
    if (network == nullptr) {
        return;
    }
    switch (adsType) {
        case AdsType::Banner:
            network->RequestBanner(additionAdsType);
            break;
        case AdsType::Interstitial:
            network->RequestInterstitial(additionAdsType);
            break;
        case AdsType::RewardVideo:
            network->RequestRewardvideo(additionAdsType);
            break;
    }
}

}  // namespace wb
