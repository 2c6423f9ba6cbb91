/*
 * Gives the UI tests a headless engine with a chosen screen, plus helpers that build canvases and
 * widgets and play pointer input. The input helpers queue one event and step once, so a sequence
 * of calls is seen by the engine as successive frames.
 */
#pragma once

#include "EngineFixture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UIRect.h"

namespace wb::test {

/// A headless engine whose screen is 1000 × 2500 pixels, so one canvas unit is one pixel.
class UiFixture : public EngineFixture {
  protected:
    // Static because it runs while the base class is still being constructed. The safe area covers
    // the whole screen unless a test narrows it.
    static HeadlessSettings Screen(Vec2 size) {
        HeadlessSettings s;
        s.screenSize = size;
        s.safeArea = {0.0f, 0.0f, size.x, size.y};
        return s;
    }
    explicit UiFixture(Vec2 screen = {1000.0f, 2500.0f}) : EngineFixture(Screen(screen)) {}

    Node& MakeCanvas(std::string name = "Canvas", int sortOrder = 0) {
        Node& node = world().CreateNode(std::move(name));
        node.AddComponent<Canvas>().settings.sortOrder = sortOrder;
        return node;
    }
    /// A node with a rectangle of fixed size, centred on an anchor point.
    static Node& Widget(Node& parent, std::string name, Vec2 anchor, Vec2 position, Vec2 size,
                        bool image = true) {
        Node& node = parent.CreateChild(std::move(name));
        auto& rect = node.AddComponent<UIRect>();
        // Both anchors are the same point, so nothing stretches with the parent and sizeDelta is
        // the widget's real size.
        rect.settings.anchorMin = rect.settings.anchorMax = anchor;
        rect.SetAnchoredPosition(position);
        rect.settings.sizeDelta = size;
        // The image is what makes the node drawable and a target for the pointer. Pass false for a
        // plain container.
        if (image) {
            node.AddComponent<Image>();
        }
        return node;
    }
    void Press(Vec2 p) {
        platform().Queue([p](InputState& in) { in.PointerDown(0, p); });
        Step();
    }
    void MoveTo(Vec2 p) {
        platform().Queue([p](InputState& in) { in.PointerMove(p); });
        Step();
    }
    void Release(Vec2 p) {
        platform().Queue([p](InputState& in) { in.PointerUp(0, p); });
        Step();
    }
};

}  // namespace wb::test
