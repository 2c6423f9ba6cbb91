#pragma once

#include "engine/scene/Behaviour.h"

namespace wb {

/// Moves its node along its own up axis at `speed` units per second of game time.
class MovingObjectDirection : public Cloneable<MovingObjectDirection, Behaviour> {
  public:
    float speed = 1.0f;

    void Update() override;
};

}  // namespace wb
