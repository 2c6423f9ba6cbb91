#pragma once

#include "engine/scene/Behaviour.h"
#include "engine/scene/Node.h"

namespace wb::sandbox {

/// A rock thrown at the planet: pulled toward the planet's centre every frame, it lands, slides into
/// craters and comes to rest, so that the debug view has sweeps and contacts to show.
class SandboxRock : public Cloneable<SandboxRock, Behaviour> {
  public:
    struct Settings {
        /// Units per second squared toward the planet.
        float pull = 12.0f;
        NodeRef planet;
        bool operator==(const Settings&) const = default;
    };
    Settings settings;

    SandboxRock() = default;
    SandboxRock(const SandboxRock& other) = default;

    void Update() override;
};

}  // namespace wb::sandbox
