#pragma once

#include "engine/ui/UiEvent.h"
#include "engine/ui/UiPart.h"
#include "engine/ui/UiTypes.h"

namespace wb {

/// A button: the pointer pressed on it and released on it clicks it. While pressed, the graphics on its
/// node are tinted with `pressedColor`; a press that turns into a drag of a scroll view clicks nothing.
class Button final : public Cloneable<Button, UiPart> {
  public:
    struct Settings {
        bool interactable = true;
        Color normalColor{1.0f};
        Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
        Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
        bool operator==(const Settings&) const = default;
    };
    Settings settings;
    /// Run-time wiring: a copy starts with no listeners.
    UiEvent onClick;

    Button() = default;
    /// The copy starts unpressed.
    Button(const Button& other) : Cloneable(other), settings(other.settings) {}

    UiRole Role() const override { return UiRole::Button; }
    void OnDisable() override { pressed_ = false; }

    bool IsPressed() const { return pressed_; }
    /// The tint of the node's graphics for the current state.
    Color Tint() const {
        return !settings.interactable ? settings.disabledColor
                                      : (pressed_ ? settings.pressedColor : settings.normalColor);
    }
    /// Clicks as the player would (nothing happens when inactive or not interactable).
    void Click();

  private:
    friend class EventSystem;
    bool pressed_ = false;
};

}  // namespace wb
