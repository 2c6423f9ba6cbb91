#pragma once

#include <map>
#include <memory>
#include <vector>

#include "engine/core/EngineSystem.h"
#include "engine/core/Singleton.h"
#include "engine/platform/Platform.h"
#include "engine/scene/Node.h"
#include "engine/ui/UiTypes.h"

namespace wb {

class Button;
class Canvas;
class InputState;
class RenderWorld;
struct TimeState;
class Graphic;
class ScrollRect;
class UIRect;
class UiGlRenderer;

/// The UI's frame work: lays out every canvas, finds the topmost widget under a pointer, turns presses,
/// drags and releases into clicks and scrolls, glides scroll views, and lists what to draw.
///
/// Order, bottom to top: canvases by sort order; within a canvas a parent below its children and an
/// earlier sibling below a later one. The pointer goes to the topmost graphic that is a raycast target
/// (inactive nodes and disabled components take no part). Runs in the frame's poll phase, after the
/// behaviours' Update, on real time so that menus work while the game is paused. The engine makes one;
/// it draws over the 3D scene of `render`. EventSystem::Get() is the running engine's; Find() is nullptr
/// without an engine.
class EventSystem final : public EngineSystem, public Singleton<EventSystem> {
  public:
    EventSystem(RenderWorld& render, const Platform& platform, const InputState& input,
                const TimeState& time);
    ~EventSystem() override;

    /// The screen the canvases fill, in pixels, and the part of it that no notch or rounded corner hides.
    Vec2 ScreenSize() const { return platform_.ScreenSize(); }
    PixelRect SafeArea() const { return platform_.SafeArea(); }

    /// Whether the mouse (the primary pointer) is over a widget.
    static bool IsPointerOverWidget();
    /// Whether the touch with this finger id is over a widget (false when no such finger touches).
    static bool IsPointerOverWidget(int fingerId);

    /// A press that moves this far (pixels) turns into a drag of the scroll view under it.
    float dragThresholdPixels = 10.0f;

    void Register(Canvas& canvas);
    void Unregister(Canvas& canvas);
    void Register(ScrollRect& scroll);
    void Unregister(ScrollRect& scroll);

    /// Lays out every active canvas for the current screen size.
    void Layout();
    /// The node of the topmost raycast target under `screenPixel` after the latest Layout, or nullptr.
    Node* Raycast(Vec2 screenPixel) const;
    /// Lays out and lists the quads of every visible graphic, back to front.
    const UiDrawList& BuildDrawList();
    /// Number of graphics in the latest layout.
    int GraphicCount() const { return static_cast<int>(entries_.size()); }

    void Poll() override;

    /// Draws the UI with OpenGL over the frame in the bound framebuffer (the renderer calls it after the
    /// 3D scene, with its context current). Returns the number of draw calls.
    int DrawOverlay(int width, int height);

  private:
    struct Entry {
        Node* node = nullptr;
        Graphic* graphic = nullptr;
        UiFrame frame;
        UiRectF clip;
        Color tint{1.0f};
        bool raycast = true;
    };
    struct Frame {
        UiRectF local;      // the node's rectangle in its own units
        Vec2 origin{0.0f};  // pixel position of the node's local (0, 0)
        Vec2 scale{1.0f};   // pixels per local unit
    };
    struct PointerState {
        bool held = false;
        bool dragging = false;
        Vec2 pressPosition{0.0f};
        ComponentRef<Button> press;
        ComponentRef<ScrollRect> scroll;
    };

    void Walk(Node& node, const Frame& parent, const UiRectF& clip, float alpha, bool raycast);
    void ProcessPointer(PointerState& state, bool pressed, bool held, bool released, Vec2 position, float dt);
    Button* ButtonAt(Node* hit) const;
    ScrollRect* ScrollAt(Node* hit) const;

    std::vector<Canvas*> canvases_;
    std::vector<ScrollRect*> scrolls_;
    std::vector<Entry> entries_;
    std::vector<std::pair<ScrollRect*, UiRectF>> laidOutScrolls_;
    UiDrawList drawList_;
    std::map<int, PointerState> pointers_;  // -1 is the mouse, others are finger ids
    uint64_t nextCanvasOrder_ = 0;
    std::unique_ptr<UiGlRenderer> gl_;
    RenderWorld& render_;
    const Platform& platform_;
    const InputState& input_;
    const TimeState& time_;
    int overlay_ = 0;
};

}  // namespace wb
