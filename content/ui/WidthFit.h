#pragma once

#include "engine/scene/Behaviour.h"

namespace wb {

/// Keeps a centred panel as wide as its content wants but never wider than its parent less a margin, so
/// that a list is compact in a wide window and still fits on a narrow phone. Follows window resizes.
class WidthFit : public Cloneable<WidthFit, Behaviour> {
  public:
    float maxWidth = 1000.0f;
    float margin = 40.0f;

    void OnEnable() override { Fit(); }
    void LateUpdate() override { Fit(); }

  private:
    void Fit();
};

}  // namespace wb
