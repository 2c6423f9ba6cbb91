#pragma once

#include "engine/scene/Behaviour.h"

namespace wb {

class TrailRenderer;

/// Clears its node's trail when the node is disabled, so a pooled node spawned elsewhere draws no streak
/// from where it was returned.
class AutoClearTrail : public Cloneable<AutoClearTrail, Behaviour> {
  public:
    AutoClearTrail() = default;
    AutoClearTrail(const AutoClearTrail& other) : Cloneable(other) {}

    void Awake() override;
    void OnDisable() override;

    TrailRenderer* trail = nullptr;
};

}  // namespace wb
