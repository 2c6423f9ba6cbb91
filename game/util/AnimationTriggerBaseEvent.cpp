/*
 * Lets animations act on the node that plays them, by binding event names to member functions. The
 * names must match those keyed in the animations.
 */
#include "game/util/AnimationTriggerBaseEvent.h"

#include "engine/Engine.h"
#include "engine/anim/Animator.h"
#include "game/core/GameMgr.h"
#include "game/services/AdsMgr.h"
#include "game/util/SimplePool.h"

namespace wb {

AnimationTriggerBaseEvent::AnimationTriggerBaseEvent() {
    RegisterEvents();
}

// Registers nothing itself: a copy needs a source, and the first object in that chain ran the
// default constructor, which did.
AnimationTriggerBaseEvent::AnimationTriggerBaseEvent(const AnimationTriggerBaseEvent& other)
    : Cloneable(other) {}

void AnimationTriggerBaseEvent::RegisterEvents() {
    // Later constructions find the static already initialised and register nothing twice.
    static const bool registered = [] {
        Animator::RegisterEvent("DisableSelf", &AnimationTriggerBaseEvent::DisableSelf);
        Animator::RegisterEvent("DespawnSelf", &AnimationTriggerBaseEvent::DespawnSelf);
        Animator::RegisterEvent("DestroySelf", &AnimationTriggerBaseEvent::DestroySelf);
        Animator::RegisterEvent("ShowInterAds", &AnimationTriggerBaseEvent::ShowInterAds);
        return true;
    }();
    (void)registered;
}

void AnimationTriggerBaseEvent::DisableSelf() {
    GetNode().SetActive(false);
}

void AnimationTriggerBaseEvent::DespawnSelf() {
    SimplePool::Despawn(GetNode());
}

void AnimationTriggerBaseEvent::DestroySelf() {
    Destroy(GetNode());
}

void AnimationTriggerBaseEvent::ShowInterAds() {
    // No callback is passed, so nothing here waits for the advertisement to end.
    GameMgr::instance->adsMgr->ShowAds(AdsNetwork::Applovin, AdsType::Interstitial, AdditionAdsType::General);
}

}  // namespace wb
