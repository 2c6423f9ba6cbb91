#pragma once

#include "engine/scene/Behaviour.h"

namespace wb {

/// Operations that a template's animations call at keyed moments: a popup's closing animation puts the
/// popup back in its pool with DespawnSelf, a panel's with DisableSelf.
class AnimationTriggerBaseEvent : public Cloneable<AnimationTriggerBaseEvent, Behaviour> {
  public:
    /// Makes the four operations callable by animation events of that name.
    AnimationTriggerBaseEvent();
    AnimationTriggerBaseEvent(const AnimationTriggerBaseEvent& other);

    /// Deactivates the node; a pool still counts it as handed out.
    void DisableSelf();
    /// Returns the node to its pool (not forced).
    void DespawnSelf();
    /// Destroys the node for good.
    void DestroySelf();
    /// Asks for an interstitial.
    void ShowInterAds();

  private:
    static void RegisterEvents();
};

}  // namespace wb
