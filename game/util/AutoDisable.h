#pragma once

#include "engine/scene/Behaviour.h"

namespace wb {

/// Deactivates its node `timeDelay` seconds after it is enabled (without returning it to a pool).
class AutoDisable : public Cloneable<AutoDisable, Behaviour> {
  public:
    struct Settings {
        float timeDelay = 1.0f;
        bool ignoreTimescale = false;
        bool operator==(const Settings&) const = default;
    };
    Settings settings;

    void OnEnable() override;
    void OnDisable() override;

  private:
    Routine ieDisable();
};

}  // namespace wb
