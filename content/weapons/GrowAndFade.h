#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Behaviour.h"
#include "engine/tween/Ease.h"

namespace wb {

/// Content behaviour: each time its node is spawned it grows from `startScale` to `endScale` and fades its
/// renderer's additive tint to nothing over `seconds`: flashes, fireball shells and shock rings.
class GrowAndFade : public Cloneable<GrowAndFade, Behaviour> {
  public:
    /// What it is authored with; a template copy takes these whole.
    struct Settings {
        float startScale = 0.1f;
        float endScale = 1.0f;
        float seconds = 0.5f;
        /// Seconds before it starts (it waits at its start scale, invisible).
        float delay = 0.0f;
        Ease ease = Ease::OutQuad;
        bool operator==(const Settings&) const = default;
    };
    Settings settings;

    GrowAndFade() = default;
    /// The copy fades a material of its own, made when it wakes.
    GrowAndFade(const GrowAndFade& other) : Cloneable(other), settings(other.settings) {}

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    void SetFade(float f);
    Color tint_{0.5f};
};

}  // namespace wb
