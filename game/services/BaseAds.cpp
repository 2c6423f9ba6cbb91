/*
 * Keeps the latest reward action for a network to run; shows nothing itself.
 */
#include "game/services/BaseAds.h"

namespace wb {

BaseAds::~BaseAds() = default;

void BaseAds::ShowRewardvideo(AdditionAdsType, std::function<void()> callbackrewardDone) {
    callbackRewardvideoDone = std::move(callbackrewardDone);
}

}  // namespace wb
