#pragma once

#include "engine/scene/Behaviour.h"

namespace wb {

/// Content behaviour: makes the beam lines below its node flicker, every `interval` seconds giving each
/// a width a little off its authored one, so a beam looks alive rather than painted on.
class BeamFlicker : public Cloneable<BeamFlicker, Behaviour> {
  public:
    /// What it is authored with; a template copy takes these whole.
    struct Settings {
        /// Share of the width a line may grow or shrink by.
        float amount = 0.12f;
        float interval = 0.03f;
        bool operator==(const Settings&) const = default;
    };
    Settings settings;

    BeamFlicker() = default;
    BeamFlicker(const BeamFlicker& other) : Cloneable(other), settings(other.settings) {}

    void OnEnable() override;
    void Update() override;

  private:
    void Flicker();
    float untilNext_ = 0.0f;
};

}  // namespace wb
