#pragma once

#include "engine/scene/Component.h"
#include "engine/ui/UiPart.h"
#include "engine/ui/UiTypes.h"

namespace wb {

/// The rectangle of a UI node, placed relative to its parent's rectangle.
///
/// The anchors are fractions of the parent's rectangle; with both anchors equal the node keeps a fixed
/// size (`sizeDelta`) and sits `anchoredPosition` away from that anchor point; with them apart it stretches
/// and `sizeDelta` is how much larger than the anchored span it is. The node's local scale scales it
/// about its pivot. Its place comes from here alone: the node's local position is not used for layout.
class UIRect final : public Cloneable<UIRect, UiPart> {
  public:
    /// Where the rectangle sits; a template copy takes these whole and is laid out afresh.
    struct Settings {
        Vec2 anchorMin{0.5f, 0.5f};
        Vec2 anchorMax{0.5f, 0.5f};
        Vec2 pivot{0.5f, 0.5f};
        /// x, y: the pivot's offset from the anchor reference point in the parent's units; z is kept for
        /// callers that position in 3D and does not move the rectangle.
        Vec3 anchoredPosition3D{0.0f};
        Vec2 sizeDelta{100.0f, 100.0f};
        bool operator==(const Settings&) const = default;
    };
    Settings settings;

    UiRole Role() const override { return UiRole::Rect; }

    Vec2 anchoredPosition() const { return {settings.anchoredPosition3D.x, settings.anchoredPosition3D.y}; }
    void SetAnchoredPosition(Vec2 p) {
        settings.anchoredPosition3D.x = p.x;
        settings.anchoredPosition3D.y = p.y;
    }
    /// Offset of the lower-left corner from the lower-left anchor.
    Vec2 offsetMin() const { return anchoredPosition() - settings.sizeDelta * settings.pivot; }
    /// Offset of the upper-right corner from the upper-right anchor.
    Vec2 offsetMax() const { return anchoredPosition() + settings.sizeDelta * (Vec2(1.0f) - settings.pivot); }
    void SetOffsetMin(Vec2 value);
    void SetOffsetMax(Vec2 value);
    /// Both anchors at once (a stretch over the parent is {0,0} to {1,1}).
    void SetAnchors(Vec2 min, Vec2 max) {
        settings.anchorMin = min;
        settings.anchorMax = max;
    }
    /// Sets the width along the anchors' span (sizeDelta.x for equal anchors).
    void SetWidth(float width) { settings.sizeDelta.x = width; }
    void SetHeight(float height) { settings.sizeDelta.y = height; }

    /// The rectangle of a child in its parent's local units, from the parent's rectangle in the same units.
    static UiRectF Place(const UiRectF& parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot,
                         Vec2 anchoredPosition, Vec2 sizeDelta);
    UiRectF PlaceIn(const UiRectF& parent) const {
        return Place(parent, settings.anchorMin, settings.anchorMax, settings.pivot, anchoredPosition(),
                     settings.sizeDelta);
    }

    // --- results of the latest layout ---
    /// Rectangle on screen in pixels (bottom-left origin).
    const UiRectF& ScreenRect() const { return screenRect_; }
    /// Pixels per unit of this node's own space (canvas scale times the local scales on the way down).
    Vec2 PixelScale() const { return pixelScale_; }
    /// Pixels per unit of the parent's space, in which anchoredPosition is measured.
    Vec2 ParentPixelScale() const { return parentPixelScale_; }
    /// Size of the rectangle in its own units.
    Vec2 RectSize() const { return rectSize_; }

    UIRect() = default;
    UIRect(const UIRect& other) : Cloneable(other), settings(other.settings) {}

  private:
    friend class EventSystem;
    UiRectF screenRect_;
    Vec2 pixelScale_{1.0f};
    Vec2 parentPixelScale_{1.0f};
    Vec2 rectSize_{0.0f};
};

}  // namespace wb
