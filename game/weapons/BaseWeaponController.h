#pragma once

#include <nlohmann/json.hpp>

#include "engine/core/Event.h"
#include "engine/scene/Behaviour.h"

namespace wb {

/// The base of every weapon behaviour: while enabled it returns its node to the pool when the planet is
/// switched or reset, and it offers the damage entry through which beams and projectiles hurt a shield.
class BaseWeaponController : public Cloneable<BaseWeaponController, Behaviour> {
  public:
    void OnEnable() override;
    void OnDisable() override;
    /// Damage dealt to this weapon's shield; nothing in the base (only the shield ship takes damage).
    virtual void TakeDamage(float _damage);
    /// What the state dump reports of this weapon while it is out (its countdown, its run, its health);
    /// nothing unless the weapon says more.
    virtual nlohmann::json DumpState() const { return nlohmann::json::object(); }

  private:
    void OnSwitchPlanet();
    Event<>::Token switchToken_ = 0;
};

}  // namespace wb
