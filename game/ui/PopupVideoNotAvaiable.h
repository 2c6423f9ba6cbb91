#pragma once

#include "game/ui/BaseUI.h"

namespace wb {

class Animator;

/// Tells the player that no rewarded video can be shown now; the choice that needed one is not made.
class PopupVideoNotAvaiable : public Cloneable<PopupVideoNotAvaiable, BaseUI> {
  public:
    ComponentRef<Animator> m_animator;

    void OnEnable() override;
    void GetAllComponents() override;

    /// Closes the popup with its animation.
    void OnClickOk();
};

}  // namespace wb
