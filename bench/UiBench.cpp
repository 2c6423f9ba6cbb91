/*
 * Builds a canvas by hand under a headless engine and times the UI's layout together with one
 * pointer hit test. The tree is set up once through a small helper that gives each node its
 * rectangle, and the timed loop then works on it through the EventSystem without changing it.
 */
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/HeadlessPlatform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIRect.h"

namespace wb {
namespace {

// Where the two anchors differ on an axis, the callers here pass a size of 0 for it, so the node
// takes its extent from the parent; where they coincide, the size is the node's own.
Node& Child(Node& parent, const char* name, Vec2 anchorMin, Vec2 anchorMax, Vec2 position, Vec2 size) {
    Node& node = parent.CreateChild(name);
    auto& rect = node.AddComponent<UIRect>();
    rect.SetAnchors(anchorMin, anchorMax);
    rect.SetAnchoredPosition(position);
    rect.settings.sizeDelta = size;
    return node;
}

// A gameplay-like canvas: a scroll list of 100 entries, each a button with an image, a label, a selection
// mark and a badge: 500 widgets. One layout of the whole canvas and one hit test per iteration.
void BM_UiLayoutHitTest500(benchmark::State& state) {
    Log::SetQuiet(true);
    Engine engine(std::make_unique<HeadlessPlatform>());
    Node& canvas = engine.world.CreateNode("CanvasHome");
    canvas.AddComponent<Canvas>();
    Node& view = Child(canvas, "containPlanet", {0, 0}, {1, 0}, {0, 300}, {0, 200});
    view.AddComponent<Image>();
    Node& content = Child(view, "Content", {0, 0}, {0, 1}, {0, 0}, {180 * 100, 0});
    // With the pivot on the left edge and the position at 0, the content starts at the view's left
    // edge and runs 18,000 units to the right.
    content.GetComponent<UIRect>()->settings.pivot = {0, 0.5f};
    view.AddComponent<ScrollRect>().settings.content = content.GetComponent<UIRect>();
    for (int i = 0; i < 100; ++i) {
        // Entries step by 180 and are 170 wide, which leaves a gap of 10 between neighbours.
        Node& entry = Child(content, "bt_planetPrefab", {0, 0.5f}, {0, 0.5f},
                            {90.0f + 180.0f * static_cast<float>(i), 0}, {170, 190});
        entry.AddComponent<Image>().settings.type = ImageType::Rounded;
        entry.AddComponent<Button>();
        Child(entry, "img_planet", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 20}, {120, 120}).AddComponent<Image>();
        Child(entry, "txt_name", {0, 0}, {1, 0}, {0, 20}, {0, 40}).AddComponent<Text>().settings.text =
            "Planet";
        Child(entry, "active", {0, 0}, {1, 1}, {0, 0}, {0, 0}).AddComponent<Image>().settings.raycastTarget =
            false;
        Child(entry, "go_ads", {1, 1}, {1, 1}, {-20, -20}, {40, 40}).AddComponent<Image>();
    }
    EventSystem& events = EventSystem::Get();
    const Vec2 point{300.0f, 300.0f * 1920.0f / 2500.0f};
    for (auto _ : state) {
        events.Layout();
        benchmark::DoNotOptimize(events.Raycast(point));
    }
}
BENCHMARK(BM_UiLayoutHitTest500)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace wb
