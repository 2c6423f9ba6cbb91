/*
 * Turns the node trees under the registered canvases into one flat list of graphics, back to
 * front, and serves both drawing and pointer input from it. Layout rebuilds the list;
 * BuildDrawList reads it forwards and Raycast backwards, so what is drawn last is hit first. Poll
 * lays out, passes each touch or the mouse through ProcessPointer, then steps the scroll views.
 * The list holds raw pointers into the scene, so it must be rebuilt after nodes change and before
 * the next Raycast.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>

#include "engine/input/Input.h"
#include "engine/render/RenderWorld.h"
#include "engine/time/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UIRect.h"
#include "engine/ui/UiGlRenderer.h"

namespace wb {
namespace {

/// Components of one node, sorted by role in one pass over the node's components.
struct Parts {
    UIRect* rect = nullptr;
    CanvasGroup* group = nullptr;
    Button* button = nullptr;
    ScrollRect* scroll = nullptr;
    Graphic* graphics[2] = {nullptr, nullptr};
    int graphicCount = 0;
};

// Disabled parts count as absent. With several parts of one role the last one wins, except
// graphics, where the first two are kept in component order.
Parts Gather(const Node& node) {
    Parts parts;
    for (int i = 0; i < node.ComponentCount(); ++i) {
        auto* part = dynamic_cast<UiPart*>(node.ComponentAt(i));
        if (part == nullptr || !part->Enabled()) {
            continue;
        }
        switch (part->Role()) {
            case UiRole::Rect:
                parts.rect = static_cast<UIRect*>(part);
                break;
            case UiRole::Group:
                parts.group = static_cast<CanvasGroup*>(part);
                break;
            case UiRole::Button:
                parts.button = static_cast<Button*>(part);
                break;
            case UiRole::ScrollRect:
                parts.scroll = static_cast<ScrollRect*>(part);
                break;
            case UiRole::Graphic:
                if (parts.graphicCount < 2) {
                    parts.graphics[parts.graphicCount++] = static_cast<Graphic*>(part);
                }
                break;
            case UiRole::Canvas:
                break;
        }
    }
    return parts;
}

// A canvas below another enabled canvas is no root of its own: Walk reaches its node from the
// outer canvas and places it like any other node.
bool HasCanvasAbove(const Node& node) {
    for (const Node* n = node.Parent(); n != nullptr; n = n->Parent()) {
        if (const Canvas* c = n->GetComponent<Canvas>(); c != nullptr && c->Enabled()) {
            return true;
        }
    }
    return false;
}

}  // namespace

EventSystem::EventSystem(RenderWorld& render, const Platform& platform, const InputState& input,
                         const TimeState& time)
    : render_(render), platform_(platform), input_(input), time_(time) {
    // The callback captures this, so the destructor has to remove the overlay.
    overlay_ = render_.AddOverlay([this](int width, int height) { DrawOverlay(width, height); });
}

EventSystem::~EventSystem() {
    render_.RemoveOverlay(overlay_);
}

int EventSystem::DrawOverlay(int width, int height) {
    const UiDrawList& list = BuildDrawList();
    if (list.quads.empty()) {
        return 0;
    }
    // The renderer is made at the first non-empty list, because this call is where the OpenGL
    // context is current.
    if (!gl_) {
        gl_ = std::make_unique<UiGlRenderer>();
    }
    gl_->Draw(list, width, height);
    return gl_->DrawCalls();
}

bool EventSystem::IsPointerOverWidget() {
    EventSystem* system = Find();
    if (system == nullptr) {
        return false;
    }
    // Raycast only reads the stored list, so a fresh layout is needed to see widgets that moved or
    // appeared since the last one.
    system->Layout();
    return system->Raycast(system->input_.MousePosition()) != nullptr;
}

bool EventSystem::IsPointerOverWidget(int fingerId) {
    EventSystem* system = Find();
    if (system == nullptr) {
        return false;
    }
    for (const Touch& touch : system->input_.Touches()) {
        if (touch.fingerId == fingerId) {
            system->Layout();
            return system->Raycast(touch.position) != nullptr;
        }
    }
    return false;
}

void EventSystem::Register(Canvas& canvas) {
    // Registering twice keeps the first order number. Disabling and enabling again gives a higher
    // one, which lifts the canvas above others of equal sort order.
    if (std::find(canvases_.begin(), canvases_.end(), &canvas) == canvases_.end()) {
        canvas.enableOrder_ = ++nextCanvasOrder_;
        canvases_.push_back(&canvas);
    }
}

void EventSystem::Unregister(Canvas& canvas) {
    std::erase(canvases_, &canvas);
    entries_.clear();  // may point into the canvas's nodes
    laidOutScrolls_.clear();
}

void EventSystem::Register(ScrollRect& scroll) {
    if (std::find(scrolls_.begin(), scrolls_.end(), &scroll) == scrolls_.end()) {
        scrolls_.push_back(&scroll);
    }
}

void EventSystem::Unregister(ScrollRect& scroll) {
    std::erase(scrolls_, &scroll);
    std::erase_if(laidOutScrolls_, [&](const auto& e) { return e.first == &scroll; });
}

void EventSystem::Layout() {
    entries_.clear();
    laidOutScrolls_.clear();
    std::vector<Canvas*> order;
    order.reserve(canvases_.size());
    for (Canvas* c : canvases_) {
        if (c->IsActiveAndEnabled() && !HasCanvasAbove(c->GetNode())) {
            order.push_back(c);
        }
    }
    // For example, canvases enabled in the order A, B, C with sort orders 0, 5, 0 are laid out as
    // A, C, B.
    std::stable_sort(order.begin(), order.end(), [](const Canvas* a, const Canvas* b) {
        return a->settings.sortOrder != b->settings.sortOrder ? a->settings.sortOrder < b->settings.sortOrder
                                                              : a->enableOrder_ < b->enableOrder_;
    });
    const Vec2 screen = ScreenSize();
    const UiRectF screenRect{0.0f, 0.0f, screen.x, screen.y};
    for (Canvas* canvas : order) {
        const float scale = canvas->ScaleFactor();
        Frame root;
        root.scale = Vec2(scale);
        // On a 1920 x 1080 screen with a reference height of 2500 the scale is 1080 / 2500 =
        // 0.432, so the root is 1920 / 0.432 = about 4444 units wide and 2500 high.
        root.local = {0.0f, 0.0f, scale > 0.0f ? screen.x / scale : 0.0f, canvas->settings.referenceHeight};
        Node& node = canvas->GetNode();
        // The canvas node always fills the screen, so its own rect is overwritten here and its
        // placement settings are not consulted.
        if (UIRect* r = node.GetComponent<UIRect>()) {
            r->screenRect_ = screenRect;
            r->pixelScale_ = root.scale;
            r->parentPixelScale_ = root.scale;
            r->rectSize_ = root.local.Size();
        }
        const Parts parts = Gather(node);
        const float alpha = parts.group ? parts.group->settings.alpha : 1.0f;
        const bool raycast = !parts.group || parts.group->settings.blocksRaycasts;
        for (int g = 0; g < parts.graphicCount; ++g) {
            entries_.push_back({&node,
                                parts.graphics[g],
                                {screenRect, root.scale},
                                screenRect,
                                Color(1, 1, 1, alpha),
                                raycast});
        }
        for (int i = 0; i < node.ChildCount(); ++i) {
            Walk(*node.Child(i), root, screenRect, alpha, raycast);
        }
    }
    // Scroll views are told their view rectangle only after all canvases are walked, when the
    // rects of their content are up to date too.
    for (auto& [scroll, view] : laidOutScrolls_) {
        scroll->NoteLayout(view);
    }
}

// Adds the node's graphics before it descends, which puts parents below children and earlier
// siblings below later ones. Frame, clip, alpha and raycast are passed down as separate values, so
// a change in one branch does not reach its siblings.
void EventSystem::Walk(Node& node, const Frame& parent, const UiRectF& parentClip, float alpha,
                       bool raycast) {
    if (!node.ActiveSelf()) {
        return;
    }
    const Parts parts = Gather(node);
    // A node without an enabled rect keeps its parent's frame: its children are placed as if they
    // hung directly below the parent, and its localScale has no effect.
    Frame frame = parent;
    if (parts.rect != nullptr) {
        UIRect& rect = *parts.rect;
        const UiRectF placed = rect.PlaceIn(parent.local);
        const Vec2 size = placed.Size();
        const Vec2 pivotPoint = placed.Min() + size * rect.settings.pivot;
        // The origin moves to the pivot point and the local rectangle is laid around it, so
        // localScale grows the node about its pivot. A 200 x 100 node with pivot (0.5, 0.5) gets
        // the local range -100..100 by -50..50; with localScale 2 and a parent scale of 1 it
        // covers 400 x 200 pixels around the same point.
        frame.origin = parent.origin + pivotPoint * parent.scale;
        frame.scale = parent.scale * Vec2(node.localScale.x, node.localScale.y);
        const Vec2 lo = -size * rect.settings.pivot;
        frame.local = {lo.x, lo.y, lo.x + size.x, lo.y + size.y};
        const Vec2 a = frame.origin + frame.local.Min() * frame.scale;
        const Vec2 b = frame.origin + frame.local.Max() * frame.scale;
        // A negative localScale swaps the corners; min and max keep the rectangle ordered for the
        // Contains and Intersect tests.
        rect.screenRect_ = {glm::min(a.x, b.x), glm::min(a.y, b.y), glm::max(a.x, b.x), glm::max(a.y, b.y)};
        rect.pixelScale_ = frame.scale;
        rect.parentPixelScale_ = parent.scale;
        rect.rectSize_ = size;
    }
    // Worked out again from the frame because a node without a rect has no stored rectangle; it
    // then gets its parent's.
    const Vec2 a = frame.origin + frame.local.Min() * frame.scale;
    const Vec2 b = frame.origin + frame.local.Max() * frame.scale;
    const UiRectF screenRect{glm::min(a.x, b.x), glm::min(a.y, b.y), glm::max(a.x, b.x), glm::max(a.y, b.y)};
    if (parts.group != nullptr) {
        // Nested groups multiply: 0.5 inside 0.5 gives 0.25. Once a group lets the pointer
        // through, no group below can block it again.
        alpha *= parts.group->settings.alpha;
        raycast = raycast && parts.group->settings.blocksRaycasts;
    }
    Color tint(1.0f, 1.0f, 1.0f, alpha);
    if (parts.button != nullptr) {
        // The button's tint colours the graphics on this node only; the alpha handed to the
        // children does not include it.
        tint *= parts.button->Tint();
    }
    for (int g = 0; g < parts.graphicCount; ++g) {
        // These graphics use the parent's clip, so the background of a scroll view is not cut by
        // its own view; only its children are.
        entries_.push_back({&node, parts.graphics[g], {screenRect, frame.scale}, parentClip, tint, raycast});
    }
    UiRectF clip = parentClip;
    if (parts.scroll != nullptr) {
        laidOutScrolls_.emplace_back(parts.scroll, screenRect);
        if (parts.scroll->settings.clipContent) {
            // Intersecting keeps an inner scroll view within the outer one.
            clip = clip.Intersect(screenRect);
        }
    }
    for (int i = 0; i < node.ChildCount(); ++i) {
        Walk(*node.Child(i), frame, clip, alpha, raycast);
    }
}

// The clip test keeps content scrolled out of view from being hit. Alpha is not tested, so a fully
// transparent raycast target still takes the pointer.
Node* EventSystem::Raycast(Vec2 p) const {
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
        if (it->raycast && it->graphic->CommonSettings().raycastTarget && it->clip.Contains(p) &&
            it->frame.rect.Contains(p)) {
            return it->node;
        }
    }
    return nullptr;
}

const UiDrawList& EventSystem::BuildDrawList() {
    Layout();
    drawList_.Clear();
    drawList_.screenSize = ScreenSize();
    for (const Entry& e : entries_) {
        // Skipped for drawing only: the entry stays in the list for Raycast and GraphicCount.
        if (e.tint.w <= 0.0f || e.clip.Empty()) {
            continue;
        }
        e.graphic->Populate(drawList_, e.frame, e.tint, e.clip);
    }
    return drawList_;
}

Button* EventSystem::ButtonAt(Node* hit) const {
    // The hit is often a child of the button, such as its label, so the search climbs to the
    // nearest enabled button.
    for (Node* n = hit; n != nullptr; n = n->Parent()) {
        if (auto* group = n->GetComponent<CanvasGroup>();
            group && group->Enabled() && !group->settings.interactable) {
            return nullptr;
        }
        if (auto* button = n->GetComponent<Button>(); button && button->Enabled()) {
            // A button that is not interactable ends the search, so the press does not fall
            // through to a button further up.
            return button->settings.interactable ? button : nullptr;
        }
        // Checked last, so that a button on the canvas node itself is still found.
        if (n->GetComponent<Canvas>() != nullptr) {
            break;
        }
    }
    return nullptr;
}

// Unlike a button that is not interactable, an inactive scroll view does not end the climb; one
// further out can take the drag.
ScrollRect* EventSystem::ScrollAt(Node* hit) const {
    for (Node* n = hit; n != nullptr; n = n->Parent()) {
        if (auto* scroll = n->GetComponent<ScrollRect>(); scroll && scroll->IsActiveAndEnabled()) {
            return scroll;
        }
        if (n->GetComponent<Canvas>() != nullptr) {
            break;
        }
    }
    return nullptr;
}

// Follows one pointer from press to release. The press remembers the button and the scroll view
// under it; enough movement gives the gesture to the scroll view and drops the button; a release
// clicks only if the button is still pressed and still under the pointer.
void EventSystem::ProcessPointer(PointerState& s, bool pressed, bool held, bool released, Vec2 position,
                                 float dt) {
    // A new press may arrive without a release of the last one, so the old button is let go before
    // the state is replaced.
    if (pressed) {
        if (Button* old = s.press.Get()) {
            old->pressed_ = false;
        }
        Node* hit = Raycast(position);
        s = PointerState{};
        s.held = true;
        s.pressPosition = position;
        s.press = ButtonAt(hit);
        s.scroll = ScrollAt(hit);
        if (Button* b = s.press.Get()) {
            b->pressed_ = true;
        }
    }
    // Without a press of its own, a movement or release has nothing to act on.
    if (!s.held) {
        return;
    }
    ScrollRect* scroll = s.scroll.Get();
    if (scroll != nullptr && !scroll->IsActiveAndEnabled()) {
        scroll = nullptr;
    }
    // With the default threshold of 10 pixels a move by (6, 8), length 10, is enough. Testing on
    // release too lets a quick flick count as a drag. Without a scroll view the pointer may wander
    // any distance and still click.
    if ((held || released) && !s.dragging && scroll != nullptr &&
        glm::length(position - s.pressPosition) >= dragThresholdPixels) {
        // The press becomes a drag of the scroll view: the button under it will not click.
        s.dragging = true;
        if (Button* b = s.press.Get()) {
            b->pressed_ = false;
        }
        s.press = nullptr;
        // The drag begins at the press position, so the distance covered before the threshold
        // belongs to it.
        scroll->BeginDrag(s.pressPosition);
    }
    if (s.dragging && scroll != nullptr) {
        scroll->Drag(position, dt);
    }
    if (released) {
        if (s.dragging && scroll != nullptr) {
            scroll->EndDrag();
        }
        Button* pressedButton = s.press.Get();
        // The state and the pressed flag are cleared before the listeners run, so they find no
        // press in progress on this pointer.
        s = PointerState{};
        // A button that was switched off meanwhile has dropped its press (OnDisable).
        if (pressedButton != nullptr && pressedButton->pressed_) {
            pressedButton->pressed_ = false;
            // The release is resolved through ButtonAt as well, so pressing the label and
            // releasing on the background of the same button clicks.
            if (ButtonAt(Raycast(position)) == pressedButton && pressedButton->IsActiveAndEnabled()) {
                pressedButton->onClick.Invoke();
                Layout();  // the listeners may have shown, hidden or moved widgets
            }
        }
    }
}

void EventSystem::Poll() {
    Layout();
    const InputState& input = input_;
    const float dt = time_.unscaledDeltaTime;
    const bool touching = input.TouchCount() > 0;
    // While any finger touches, the mouse and the wheel are not processed.
    if (touching) {
        for (const Touch& touch : input.Touches()) {
            PointerState& state = pointers_[touch.fingerId];
            const bool pressed = touch.phase == TouchPhase::Began;
            const bool released = touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled;
            ProcessPointer(state, pressed, !pressed && !released, released, touch.position, dt);
        }
        // A finished touch leaves its state with held false, and dropping it makes a reused finger
        // id start afresh. The mouse entry, -1, stays.
        std::erase_if(pointers_, [](const auto& p) { return p.first >= 0 && !p.second.held; });
    } else {
        std::erase_if(pointers_, [](const auto& p) { return p.first >= 0; });
        PointerState& mouse = pointers_[-1];
        const bool pressed = input.GetMouseButtonDown(0);
        const bool released = input.GetMouseButtonUp(0);
        const bool held = input.GetMouseButton(0) && !pressed;
        // A press and a release reported in the same frame are both handled by this one call,
        // press first.
        ProcessPointer(mouse, pressed, held, released, input.MousePosition(), dt);
        // The wheel scrolls the view under the mouse: a notch down (or right) moves on along the list.
        const Vec2 wheel = input.MouseScrollDelta();
        if (wheel != Vec2(0.0f)) {
            if (ScrollRect* scroll = ScrollAt(Raycast(input.MousePosition()))) {
                // On a horizontal view a wheel of (0, -1) and one of (1, 0) both give along = -1,
                // so ScrollBy gets (-1, 1) times the step. Other views ignore wheel.x.
                const float along = scroll->settings.horizontal ? wheel.y - wheel.x : wheel.y;
                scroll->ScrollBy(Vec2(along, -along) * scroll->wheelStepUnits);
            }
        }
    }
    // Step may register or unregister scroll views, so the loop runs over a copy and skips those
    // that have left the live list. Views added meanwhile wait for the next frame.
    const std::vector<ScrollRect*> scrolls = scrolls_;
    for (ScrollRect* scroll : scrolls) {
        if (std::find(scrolls_.begin(), scrolls_.end(), scroll) != scrolls_.end()) {
            scroll->Step(dt);
        }
    }
}

}  // namespace wb
