#pragma once

#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Behaviour.h"

namespace wb {

/// Remembers the authored colour of its renderer's material when it is created.
class ObjectComponent : public Cloneable<ObjectComponent, Behaviour> {
  public:
    std::vector<Color> MatDefaultColor;

    void Awake() override;
};

}  // namespace wb
