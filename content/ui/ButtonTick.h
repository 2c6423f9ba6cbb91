#pragma once

#include "engine/scene/Behaviour.h"

namespace wb {

/// Every button of the screen ticks when clicked (the ones its lists made included).
class ButtonTick : public Cloneable<ButtonTick, Behaviour> {
  public:
    void Start() override;
};

}  // namespace wb
