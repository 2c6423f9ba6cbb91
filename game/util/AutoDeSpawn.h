#pragma once

#include "engine/scene/Behaviour.h"

namespace wb {

/// Returns its node to its pool `timeDelay` seconds after it is enabled.
class AutoDeSpawn : public Cloneable<AutoDeSpawn, Behaviour> {
  public:
    struct Settings {
        float timeDelay = 1.0f;
        /// Wait in real time, so that the pause (time scale 0) does not hold the return back.
        bool ignoreTimescale = false;
        /// A positive value means this behaviour never returns the node.
        float probalityNoDespawn = -1.0f;
        bool operator==(const Settings&) const = default;
    };
    Settings settings;

    void OnEnable() override;
    void OnDisable() override;

  private:
    Routine ieDespawn();
};

}  // namespace wb
