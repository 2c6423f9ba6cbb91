#pragma once

#include "engine/scene/Behaviour.h"

namespace wb {

/// Keeps its node through scene loads.
class DontDestroyGameobject : public Cloneable<DontDestroyGameobject, Behaviour> {
  public:
    void Awake() override;
};

}  // namespace wb
