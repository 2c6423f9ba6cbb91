/*
 * Moves a scroll view's content by drag, glide or direct step, and every such move goes through
 * MoveContent and Clamp. BeginDrag stores the starting point, Drag derives position and a smoothed
 * velocity from it, and Step spends that velocity after EndDrag. Clamp works from the layout
 * NoteLayout last recorded, so moves made before one are not bounded.
 */
#include "engine/ui/ScrollRect.h"

#include <cmath>

#include "engine/ui/EventSystem.h"

namespace wb {

void ScrollRect::OnEnable() {
    EventSystem::Get().Register(*this);
}

void ScrollRect::OnDisable() {
    dragging_ = false;
    velocity_ = Vec2(0.0f);
    if (EventSystem* system = EventSystem::Find()) {
        system->Unregister(*this);
    }
}

void ScrollRect::BeginDrag(Vec2 pointerPixels) {
    UIRect* c = settings.content.Get();
    if (c == nullptr) {
        return;
    }
    dragging_ = true;
    velocity_ = Vec2(0.0f);
    // Drag measures from these fixed starts instead of adding up steps, so a pointer that went
    // past an end has to come back the same distance before the content follows.
    dragPointerStart_ = pointerPixels;
    dragContentStart_ = c->anchoredPosition();
}

void ScrollRect::Drag(Vec2 pointerPixels, float dt) {
    UIRect* c = settings.content.Get();
    if (!dragging_ || c == nullptr) {
        return;
    }
    // Pixels become parent units here: at scale 2 a 30 pixel drag moves the content 15 units. The
    // floor prevents a division by zero.
    const Vec2 scale = glm::max(glm::abs(contentPixelScale_), Vec2(1e-6f));
    Vec2 delta = (pointerPixels - dragPointerStart_) / scale;
    if (!settings.horizontal) {
        delta.x = 0.0f;
    }
    if (!settings.vertical) {
        delta.y = 0.0f;
    }
    // Speed is taken from how far the content moved after clamping, so pulling against an end
    // builds up no glide.
    const Vec2 before = c->anchoredPosition();
    MoveContent(dragContentStart_ + delta);
    if (dt > 0.0f) {
        // Smoothed so one uneven frame does not decide the glide.
        const Vec2 frameVelocity = (c->anchoredPosition() - before) / dt;
        // At dt 0.02 the new sample weighs 0.2; from 0.1 seconds up it replaces the old velocity
        // outright.
        velocity_ = glm::mix(velocity_, frameVelocity, glm::min(1.0f, dt * 10.0f));
    }
}

void ScrollRect::EndDrag() {
    dragging_ = false;
    if (!settings.inertia) {
        velocity_ = Vec2(0.0f);
    }
}

void ScrollRect::Step(float dt) {
    UIRect* c = settings.content.Get();
    if (dragging_ || c == nullptr || dt <= 0.0f) {
        return;
    }
    if (!settings.inertia) {
        velocity_ = Vec2(0.0f);
    }
    if (velocity_ != Vec2(0.0f)) {
        // The power of dt makes the slowdown independent of frame rate: two steps of 0.5 s leave
        // the same fraction as one of 1 s.
        velocity_ *= std::pow(settings.decelerationRate, dt);
        if (glm::length(velocity_) < settings.stopSpeed) {
            velocity_ = Vec2(0.0f);
        }
        const Vec2 target = c->anchoredPosition() + velocity_ * dt;
        MoveContent(target);
        // A glide that hits an end stops there.
        const Vec2 reached = c->anchoredPosition();
        // Clamp adds zero to an axis it does not correct, so exact comparison is enough to detect
        // a hit.
        if (reached.x != target.x) {
            velocity_.x = 0.0f;
        }
        if (reached.y != target.y) {
            velocity_.y = 0.0f;
        }
    } else {
        MoveContent(c->anchoredPosition());  // keeps content in bounds when the view or content resized
    }
}

// Rectangle, position and scale must come from the same layout, because Clamp measures later moves
// against them as one reference.
void ScrollRect::NoteLayout(const UiRectF& viewRect) {
    UIRect* c = settings.content.Get();
    if (c == nullptr) {
        laidOut_ = false;
        return;
    }
    viewRect_ = viewRect;
    contentRect_ = c->ScreenRect();
    contentLaidOutAt_ = c->anchoredPosition();
    contentPixelScale_ = c->ParentPixelScale();
    laidOut_ = true;
}

Vec2 ScrollRect::Clamp(Vec2 position) const {
    if (!laidOut_ || viewRect_.Empty()) {
        return position;
    }
    // Predicts the content's place on screen without a new layout, by shifting its last rectangle.
    const Vec2 shiftPx = (position - contentLaidOutAt_) * contentPixelScale_;
    UiRectF r = contentRect_;
    r.xMin += shiftPx.x;
    r.xMax += shiftPx.x;
    r.yMin += shiftPx.y;
    r.yMax += shiftPx.y;
    Vec2 fixPx{0.0f};
    if (settings.horizontal) {
        if (r.Width() <= viewRect_.Width() || r.xMin > viewRect_.xMin) {
            fixPx.x = viewRect_.xMin - r.xMin;
        } else if (r.xMax < viewRect_.xMax) {
            // Content 0 to 300 in a view 0 to 100, shifted by -250, would end at 50; the fix of 50
            // leaves a shift of -200.
            fixPx.x = viewRect_.xMax - r.xMax;
        }
    }
    if (settings.vertical) {
        if (r.Height() <= viewRect_.Height() || r.yMax < viewRect_.yMax) {
            fixPx.y = viewRect_.yMax - r.yMax;
        } else if (r.yMin > viewRect_.yMin) {
            fixPx.y = viewRect_.yMin - r.yMin;
        }
    }
    const Vec2 scale = glm::max(glm::abs(contentPixelScale_), Vec2(1e-6f));
    return position + fixPx / scale;
}

void ScrollRect::ScrollBy(Vec2 units) {
    UIRect* c = settings.content.Get();
    if (c == nullptr || dragging_) {
        return;
    }
    // A glide still running would otherwise carry the content on from its new place.
    StopMovement();
    MoveContent(c->anchoredPosition() +
                Vec2(settings.horizontal ? units.x : 0.0f, settings.vertical ? units.y : 0.0f));
}

void ScrollRect::MoveContent(Vec2 position) {
    if (UIRect* c = settings.content.Get()) {
        c->SetAnchoredPosition(Clamp(position));
    }
}

}  // namespace wb
