#pragma once

#include <nlohmann/json.hpp>

#include "engine/core/Event.h"
#include "engine/scene/Behaviour.h"

namespace wb {

/// The base of the area effects that keep working on the planet after an impact: they return to their
/// pool when the planet is switched or reset.
class BaseEffectController : public Cloneable<BaseEffectController, Behaviour> {
  public:
    /// Whether the effect may repaint (clear) the planet's surface; true again on every reuse.
    bool isClearSurface = true;

    void OnEnable() override;
    void OnDisable() override;
    /// What the state dump reports of this effect while it is out (how far it has grown); nothing unless
    /// the effect says more.
    virtual nlohmann::json DumpState() const { return nlohmann::json::object(); }

  private:
    void OnSwitchPlanet();
    Event<>::Token switchToken_ = 0;
};

}  // namespace wb
