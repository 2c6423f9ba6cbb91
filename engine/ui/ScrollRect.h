#pragma once

#include "engine/scene/Node.h"
#include "engine/ui/UIRect.h"
#include "engine/ui/UiPart.h"

namespace wb {

/// A scroll view: dragging the pointer across it moves `content` with the pointer, and after release the
/// content glides on and slows down. The content stays within the view: it cannot be pulled past its
/// ends, and content narrower than the view rests at the view's left (or top) edge. The view clips what
/// its children draw to its own rectangle.
class ScrollRect final : public Cloneable<ScrollRect, UiPart> {
  public:
    /// What a scroll view is authored with; a template copy takes these whole and starts at rest.
    struct Settings {
        ComponentRef<UIRect> content;
        bool horizontal = true;
        bool vertical = false;
        bool inertia = true;
        /// Fraction of the glide speed left after one second.
        float decelerationRate = 0.135f;
        /// Below this speed (units per second) the glide stops.
        float stopSpeed = 1.0f;
        bool clipContent = true;
        bool operator==(const Settings&) const = default;
    };
    Settings settings;

    UiRole Role() const override { return UiRole::ScrollRect; }
    void OnEnable() override;
    void OnDisable() override;

    /// Glide speed of the content in units per second (real time).
    Vec2 Velocity() const { return velocity_; }
    void StopMovement() { velocity_ = Vec2(0.0f); }
    bool IsDragging() const { return dragging_; }
    /// Canvas units the content moves for one notch of the mouse wheel.
    float wheelStepUnits = 150.0f;
    /// Moves the content by `units` at once (within the view's bounds), as the mouse wheel does.
    void ScrollBy(Vec2 units);

    ScrollRect() = default;
    ScrollRect(const ScrollRect& other) : Cloneable(other), settings(other.settings) {}

  private:
    friend class EventSystem;
    void BeginDrag(Vec2 pointerPixels);
    void Drag(Vec2 pointerPixels, float dt);
    void EndDrag();
    void Step(float dt);
    /// Remembers where content and view were laid out, for the bounds of later moves.
    void NoteLayout(const UiRectF& viewRect);
    Vec2 Clamp(Vec2 position) const;
    void MoveContent(Vec2 position);

    Vec2 velocity_{0.0f};
    bool dragging_ = false;
    Vec2 dragPointerStart_{0.0f};
    Vec2 dragContentStart_{0.0f};
    // The latest layout: view and content on screen, and the content position that produced it.
    UiRectF viewRect_;
    UiRectF contentRect_;
    Vec2 contentLaidOutAt_{0.0f};
    Vec2 contentPixelScale_{1.0f};
    bool laidOut_ = false;
};

}  // namespace wb
