#pragma once

#include <nlohmann/json.hpp>

#include "engine/core/Event.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Template.h"

namespace wb {

/// The warship's shell: flies straight along its forward axis; its trigger volume carves a small crater
/// around the shell's own centre, or hurts a shield, and the shell explodes and goes back to its pool.
class BaseBullet : public Cloneable<BaseBullet, Behaviour> {
  public:
    // --- template values ---
    /// Units per second.
    float speed = 22.0f;
    TemplatePtr explosionEffect;
    /// Times the crater is applied.
    int power = 1;
    float radiusHole = 0.55f;
    float radiusSurface = 0.7f;

    void OnEnable() override;
    void OnDisable() override;
    void OnTriggerEnter(Collider& other) override;
    /// What the state dump reports of a shell in flight.
    virtual nlohmann::json DumpState() const;

  private:
    void OnSwitchPlanet();
    Event<>::Token switchToken_ = 0;
};

}  // namespace wb
