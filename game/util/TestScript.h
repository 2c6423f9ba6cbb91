#pragma once

#include "engine/scene/Behaviour.h"
#include "engine/scene/Node.h"

namespace wb {

/// A development aid: R puts the target at a random point within 10 units, facing away from the origin.
class TestScript : public Cloneable<TestScript, Behaviour> {
  public:
    NodeRef trTarget;

    void Update() override;
    void RotateTarget();
    /// Turns the target about the world's vertical axis by a random angle over a second.
    void RotateRight();
};

}  // namespace wb
