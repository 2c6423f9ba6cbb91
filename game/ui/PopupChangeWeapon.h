#pragma once

#include <functional>

#include "game/ui/BaseUI.h"

namespace wb {

class Animator;

/// Asks the player to confirm a change of weapon while an interstitial is ready; confirming selects the
/// new weapon (the gameplay screen's callbackButtonOk) and then shows the interstitial.
class PopupChangeWeapon : public Cloneable<PopupChangeWeapon, BaseUI> {
  public:
    ComponentRef<Animator> m_animator;
    std::function<void()> callbackButtonOk;

    PopupChangeWeapon() = default;
    /// A copy from the template starts without a callback.
    PopupChangeWeapon(const PopupChangeWeapon& other) : Cloneable(other) {}

    void Awake() override;
    void OnEnable() override;
    void GetAllComponents() override;

    /// The weapon stays as it was; the popup closes with its animation.
    void OnClickCancel();
    void OnClickOk();
};

}  // namespace wb
