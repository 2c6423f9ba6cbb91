#pragma once

#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Node.h"

namespace wb {

/// Content behaviour: a charge that gathers while its node is shown. Its child "Core" swells from a spark
/// to full size over `seconds`; its children "Ring" shrink from `ringRadius` onto the core one after
/// another, brightening as they close in, again and again.
class ChargeGlow : public Cloneable<ChargeGlow, Behaviour> {
  public:
    /// What it is authored with; a template copy takes these whole.
    struct Settings {
        float seconds = 1.5f;
        float coreSize = 0.6f;
        float ringRadius = 1.6f;
        /// Seconds a ring takes to close in.
        float ringSeconds = 0.5f;
        bool operator==(const Settings&) const = default;
    };
    Settings settings;

    ChargeGlow() = default;
    /// The copy fades materials of its own, made when it wakes.
    ChargeGlow(const ChargeGlow& other) : Cloneable(other), settings(other.settings) {}

    void Awake() override;
    void OnEnable() override;
    void Update() override;

  private:
    void Pose();
    struct Ring {
        NodeRef node;
        Color tint{0.5f};
    };
    NodeRef core_;
    std::vector<Ring> rings_;
    float time_ = 0.0f;
};

}  // namespace wb
