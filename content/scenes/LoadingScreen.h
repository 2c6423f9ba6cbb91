#pragma once

#include "engine/scene/Behaviour.h"
#include "engine/scene/Node.h"

namespace wb {

class LoadingMgr;
class UIRect;

/// Fills the loading screen's bar as the loading manager's pause and load come along, and pulses the glow
/// behind the title.
class LoadingScreen : public Cloneable<LoadingScreen, Behaviour> {
  public:
    struct Settings {
        ComponentRef<LoadingMgr> loading;
        ComponentRef<UIRect> fill;
        ComponentRef<UIRect> glow;
        /// Width of the bar's fill when full, in canvas units.
        float fullWidth = 1000.0f;
        bool operator==(const Settings&) const = default;
    };
    Settings settings;

    void Update() override;
};

}  // namespace wb
