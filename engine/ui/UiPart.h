#pragma once

#include "engine/scene/Component.h"

namespace wb {

/// What a UI component is to the layout walk (one virtual call instead of a cast per kind).
enum class UiRole { Rect, Canvas, Group, Graphic, Button, ScrollRect };

/// Base of the UI components. The layout walk visits each node's components once and sorts them by role.
class UiPart : public Component {
  public:
    virtual UiRole Role() const = 0;

  protected:
    UiPart() = default;
    UiPart(const UiPart& other) : Component(other) {}
};

}  // namespace wb
