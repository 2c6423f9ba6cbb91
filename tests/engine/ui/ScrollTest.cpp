/*
 * Checks dragging, gliding, end stops, tapping and clipping of a ScrollRect. The pointer is driven
 * one frame per event, and the tests read the content's anchored x, which falls as the content
 * moves left and may run from 600 - 2000 = -1400 to 0. Ten buttons in the strip share one click
 * counter, which tells a tap from a drag. The last test builds the same kind of list as a template
 * and checks that a copy scrolls its own content.
 */
#include "UiTestSupport.h"
#include "engine/scene/Template.h"

namespace wb::test {
namespace {

/// A 600-unit view at the bottom-left with a 2000-unit content strip of buttons in it.
class Scroll : public UiFixture {
  protected:
    void SetUp() override {
        Node& canvas = MakeCanvas();
        Node& viewNode = Widget(canvas, "containPlanet", {0, 0}, {0, 0}, {600, 200});
        viewNode.GetComponent<UIRect>()->settings.pivot = {0, 0};
        // The content gets no image, so it adds no quad to the draw list and takes no pointer
        // itself. Between the buttons the pointer reaches the view's image behind them.
        Node& contentNode = Widget(viewNode, "Content", {0, 0}, {0, 0}, {2000, 200}, false);
        content = contentNode.GetComponent<UIRect>();
        content->settings.pivot = {0, 0};
        for (int i = 0; i < 10; ++i) {
            // Entry i is centred at 200 * i + 100 and is 180 wide, which leaves gaps of 20. Entry
            // 2, for example, spans x 410 to 590.
            Node& entry = Widget(contentNode, "entry", {0, 0}, {i * 200.0f + 100.0f, 100.0f}, {180, 180});
            entry.AddComponent<Button>().onClick.AddListener([this] { ++clicks; });
        }
        view = &viewNode.AddComponent<ScrollRect>();
        view->settings.content = content;
        // One frame here lays out the rectangles before a test presses on them.
        Step();
    }
    float X() const { return content->anchoredPosition().x; }

    UIRect* content = nullptr;
    ScrollRect* view = nullptr;
    int clicks = 0;
};

TEST_F(Scroll, ADragMovesTheContentWithThePointerAndClicksNothing) {
    // The press lands on entry 2, centred at x 500. After the drag of -300 that entry is centred
    // at x 200, right under the release point, so the missing click is due to the drag and not to
    // the pointer having left the button.
    Press({500, 100});
    for (int i = 1; i <= 10; ++i) {
        MoveTo({500.0f - 30.0f * static_cast<float>(i), 100});
    }
    EXPECT_FLOAT_EQ(X(), -300.0f) << "the content follows the pointer";
    EXPECT_TRUE(view->IsDragging());
    Release({200, 100});
    EXPECT_EQ(clicks, 0) << "a drag is not a click of the entry under it";
}

TEST_F(Scroll, AfterReleaseTheContentGlidesOnAndSlowsDown) {
    Press({500, 100});
    for (int i = 1; i <= 10; ++i) {
        MoveTo({500.0f - 20.0f * static_cast<float>(i), 100});
    }
    platform().Queue([](InputState& in) { in.PointerUp(0, {300, 100}); });
    Step();
    const float released = X();
    // The content moves left, so its velocity is negative. The sign is flipped to compare speeds
    // as positive numbers.
    float speed = -view->Velocity().x;
    ASSERT_GT(speed, 100.0f) << "the drag leaves momentum";
    float previous = released;
    for (int frame = 0; frame < 30; ++frame) {
        Step();
        const float moved = previous - X();
        EXPECT_GT(moved, 0.0f) << "still gliding on frame " << frame;
        EXPECT_LT(-view->Velocity().x, speed) << "slower every frame";
        speed = -view->Velocity().x;
        previous = X();
    }
    StepSeconds(10.0);
    // The comparison is exact: the speed has to reach zero, not just become small. Five more
    // frames then confirm that the content stays put.
    EXPECT_EQ(view->Velocity(), Vec2(0.0f)) << "the glide stops";
    const float rest = X();
    Step(5);
    EXPECT_FLOAT_EQ(X(), rest);
}

TEST_F(Scroll, TheContentCannotBePulledPastItsEnds) {
    Press({100, 100});
    for (int i = 1; i <= 10; ++i) {
        MoveTo({100.0f + 50.0f * static_cast<float>(i), 100});
    }
    EXPECT_FLOAT_EQ(X(), 0.0f) << "the first entry stays at the view's left edge";
    Release({600, 100});
    // The first drag was held at 0, so the second starts from the left end. Its pointer travels
    // 4000 units, far beyond the 1400 the content can move, and goes on dragging at negative x.
    Press({550, 100});
    for (int i = 1; i <= 40; ++i) {
        MoveTo({550.0f - 100.0f * static_cast<float>(i), 100});
    }
    EXPECT_FLOAT_EQ(X(), -1400.0f) << "the last entry stops at the view's right edge";
    Release({-3450, 100});
}

TEST_F(Scroll, ATapOnAnEntryStillClicksIt) {
    Press({300, 100});
    // Three units are too little to start a drag, so the press on entry 1 (x 210 to 390) stays a
    // click and the content does not move at all.
    MoveTo({303, 100});  // a finger wobbles a little
    Release({303, 100});
    EXPECT_EQ(clicks, 1);
    EXPECT_FLOAT_EQ(X(), 0.0f);
}

TEST_F(Scroll, TheViewClipsItsContent) {
    const UiDrawList& list = EventSystem::Get().BuildDrawList();
    ASSERT_EQ(list.quads.size(), 11u);  // the view, then its ten entries
    EXPECT_EQ(list.quads[0].rect, (UiRectF{0, 0, 600, 200}));
    // Entries 3 to 9 lie wholly to the right of the view, yet they stay in the list. The clip
    // rectangle is what hides them.
    for (size_t i = 1; i < list.quads.size(); ++i) {
        EXPECT_EQ(list.quads[i].clip, (UiRectF{0, 0, 600, 200}));
    }
    // The point is the centre of entry 4, outside the view's 600 units.
    EXPECT_EQ(EventSystem::Get().Raycast({900, 100}), nullptr) << "clipped entries take no pointer";
}

}  // namespace
}  // namespace wb::test

namespace wb::test {
namespace {

class ScrollTemplate : public UiFixture {};

TEST_F(ScrollTemplate, AnInstantiatedListScrollsItsOwnContent) {
    Template tmpl("UI/UIGameplay");
    Node& root = tmpl.Root();
    auto& rootRect = root.AddComponent<UIRect>();
    rootRect.SetAnchors({0, 0}, {1, 1});
    rootRect.settings.sizeDelta = {0, 0};
    Node& viewNode = root.CreateChild("containPlanet");
    auto& viewRect = viewNode.AddComponent<UIRect>();
    viewRect.settings.anchorMin = viewRect.settings.anchorMax = viewRect.settings.pivot = {0, 0};
    viewRect.settings.sizeDelta = {600, 200};
    viewNode.AddComponent<Image>();
    Node& contentNode = viewNode.CreateChild("Content");
    auto& contentRect = contentNode.AddComponent<UIRect>();
    contentRect.settings.anchorMin = contentRect.settings.anchorMax = contentRect.settings.pivot = {0, 0};
    contentRect.settings.sizeDelta = {2000, 200};
    // The pointer names the template's own content. Instantiate has to redirect it to the matching
    // node in the copy, or dragging a copy would move the template's strip.
    viewNode.AddComponent<ScrollRect>().settings.content = &contentRect;

    Node& canvas = MakeCanvas();
    Node& a = world().Instantiate(tmpl.Root(), &canvas);
    Node& b = world().Instantiate(tmpl.Root(), &canvas);
    // Both copies fill the same place and b is the later sibling, so it would take the pointer if
    // it stayed active.
    b.SetActive(false);
    Step();
    Press({500, 100});
    for (int i = 1; i <= 5; ++i) {
        MoveTo({500.0f - 40.0f * static_cast<float>(i), 100});
    }
    Release({300, 100});
    const auto x = [](Node& n) { return n.Child(0)->Child(0)->GetComponent<UIRect>()->anchoredPosition().x; };
    // The drag covers 200 units. A bound is used instead of an exact value because the content may
    // glide on after the release.
    EXPECT_LT(x(a), -150.0f);
    EXPECT_EQ(x(b), 0.0f);
    EXPECT_EQ(contentRect.anchoredPosition().x, 0.0f) << "the template is untouched";
}

}  // namespace
}  // namespace wb::test
