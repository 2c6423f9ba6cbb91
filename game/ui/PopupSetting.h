#pragma once

#include "game/ui/BaseUI.h"

namespace wb {

class Animator;
class Button;

/// The settings popup: it pauses the game while it is open and offers the sound and vibration switches
/// and the way back to the home screen.
class PopupSetting : public Cloneable<PopupSetting, BaseUI> {
  public:
    ComponentRef<Button> bt_sound;
    ComponentRef<Button> bt_vibrator;
    ComponentRef<Animator> m_animator;

    void OnEnable() override;
    void GetAllComponents() override;

    /// The sound switch's mark shows the stored setting.
    void UpdateSound();
    void UpdateVibrator();

    /// Back to play: time runs again and the popup closes with its animation.
    void OnClickClose();
    void OnClickSound();
    void OnClickVibrator();
    /// Back to the home screen, with an interstitial and without the banner.
    void OnClickHome();
};

}  // namespace wb
