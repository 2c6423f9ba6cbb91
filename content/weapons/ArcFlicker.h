#pragma once

#include "engine/scene/Behaviour.h"

namespace wb {

/// Content behaviour: redraws the line renderer on its node as a jagged electric arc from the node's
/// origin out to a random point `radius` away, every `interval` seconds.
class ArcFlicker : public Cloneable<ArcFlicker, Behaviour> {
  public:
    /// What it is authored with; a template copy takes these whole.
    struct Settings {
        float radius = 1.0f;
        /// Share of the arc's length its kinks may stray sideways.
        float jitter = 0.25f;
        int points = 7;
        float interval = 0.06f;
        bool operator==(const Settings&) const = default;
    };
    Settings settings;

    ArcFlicker() = default;
    ArcFlicker(const ArcFlicker& other) : Cloneable(other), settings(other.settings) {}

    void OnEnable() override;
    void Update() override;

  private:
    void Redraw();
    float untilNext_ = 0.0f;
};

}  // namespace wb
