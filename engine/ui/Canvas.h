#pragma once

#include "engine/ui/UiPart.h"
#include "engine/ui/UiTypes.h"

namespace wb {

/// The root of a UI layer. It covers the whole screen and is scaled so that the screen height is
/// `referenceHeight` units (2,500); canvases with a higher sort order draw above, and take the pointer
/// before, those with a lower one (on a tie the one enabled later is above).
class Canvas final : public Cloneable<Canvas, UiPart> {
  public:
    static constexpr float kReferenceHeight = 2500.0f;

    struct Settings {
        int sortOrder = 0;
        float referenceHeight = kReferenceHeight;
        bool operator==(const Settings&) const = default;
    };
    Settings settings;

    UiRole Role() const override { return UiRole::Canvas; }
    void OnEnable() override;
    void OnDisable() override;

    /// Pixels per canvas unit for the current screen.
    float ScaleFactor() const;
    /// The screen in canvas units (height is referenceHeight).
    Vec2 SizeUnits() const;
    /// The screen's safe area (free of notches) in canvas units, origin bottom-left.
    UiRectF SafeAreaUnits() const;

    Canvas() = default;
    /// The copy is stacked by when it is enabled, like a new canvas.
    Canvas(const Canvas& other) : Cloneable(other), settings(other.settings) {}

  private:
    friend class EventSystem;
    uint64_t enableOrder_ = 0;
};

/// Fades a subtree and can make it ignore the pointer (animated by the alpha track of an Animator).
class CanvasGroup final : public Cloneable<CanvasGroup, UiPart> {
  public:
    struct Settings {
        float alpha = 1.0f;
        /// When false the subtree draws but the pointer passes through it.
        bool blocksRaycasts = true;
        /// When false buttons below do not react.
        bool interactable = true;
        bool operator==(const Settings&) const = default;
    };
    Settings settings;

    UiRole Role() const override { return UiRole::Group; }
};

}  // namespace wb
