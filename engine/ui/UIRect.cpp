#include "engine/ui/UIRect.h"

namespace wb {

UiRectF UIRect::Place(const UiRectF& parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot,
                      Vec2 anchoredPosition, Vec2 sizeDelta) {
    const Vec2 parentSize = parent.Size();
    const Vec2 lo = parent.Min() + parentSize * anchorMin;
    const Vec2 hi = parent.Min() + parentSize * anchorMax;
    const Vec2 size = (hi - lo) + sizeDelta;
    // The pivot sits at the anchor reference point (the anchors' span at the pivot's fraction) plus the
    // offset.
    const Vec2 pivotPoint = lo + (hi - lo) * pivot + anchoredPosition;
    const Vec2 min = pivotPoint - size * pivot;
    return {min.x, min.y, min.x + size.x, min.y + size.y};
}

void UIRect::SetOffsetMin(Vec2 value) {
    const Vec2 change = value - offsetMin();
    settings.sizeDelta -= change;
    SetAnchoredPosition(anchoredPosition() + change * (Vec2(1.0f) - settings.pivot));
}

void UIRect::SetOffsetMax(Vec2 value) {
    const Vec2 change = value - offsetMax();
    settings.sizeDelta += change;
    SetAnchoredPosition(anchoredPosition() + change * settings.pivot);
}

}  // namespace wb
