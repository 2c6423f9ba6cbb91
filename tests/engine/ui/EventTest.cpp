/*
 * Checks how pointer input finds a widget and how a press and release become a click. The first
 * test stacks overlapping widgets on two canvases and asks EventSystem which node lies at a point,
 * running Layout again after each change so that Raycast sees the new state. The click tests share
 * one centred button whose listener counts clicks. They queue input and step a frame after each
 * event, so a press and its release arrive in different frames.
 */
#include "UiTestSupport.h"

namespace wb::test {
namespace {

class UiEvents : public UiFixture {};

TEST_F(UiEvents, TheTopmostActiveWidgetTakesThePointer) {
    Node& back = MakeCanvas("back", 0);
    Node& front = MakeCanvas("front", 5);
    // The rectangles share the centre (500, 1250) and shrink towards the top: low spans x 300 to
    // 700, earlier 350 to 650 and later 400 to 600. A probe at x 620 therefore misses later but
    // hits earlier, and one at x 680 misses both and reaches low.
    Node& low = Widget(back, "low", {0.5f, 0.5f}, {0, 0}, {400, 400});
    Node& earlier = Widget(front, "earlier", {0.5f, 0.5f}, {0, 0}, {300, 300});
    Node& later = Widget(front, "later", {0.5f, 0.5f}, {0, 0}, {200, 200});
    Node& label = Widget(later, "label", {0.5f, 0.5f}, {0, 0}, {100, 100});
    label.GetComponent<Image>()->settings.raycastTarget = false;
    Node& hidden = Widget(front, "hidden", {0.5f, 0.5f}, {0, 0}, {100, 100});
    hidden.SetActive(false);
    EventSystem& events = EventSystem::Get();

    const Vec2 centre{500, 1250};
    events.Layout();
    EXPECT_EQ(events.Raycast(centre), &later)
        << "a later sibling is above, inactive and non-target nodes are not";
    EXPECT_EQ(events.Raycast({500 + 120, 1250}), &earlier);
    EXPECT_EQ(events.Raycast({500 + 180, 1250}), &low) << "the canvas with the lower sort order is below";
    EXPECT_EQ(events.Raycast({10, 10}), nullptr);

    front.GetComponent<Canvas>()->settings.sortOrder = -1;
    events.Layout();
    EXPECT_EQ(events.Raycast(centre), &low) << "sort order, not creation order, decides between canvases";

    front.GetComponent<Canvas>()->settings.sortOrder = 5;
    later.SetActive(false);
    events.Layout();
    EXPECT_EQ(events.Raycast(centre), &earlier);

    // later is still inactive, so once the group lets the pointer through earlier, nothing on the
    // front canvas can take it and low on the back canvas does.
    auto& group = earlier.AddComponent<CanvasGroup>();
    group.settings.blocksRaycasts = false;
    events.Layout();
    EXPECT_EQ(events.Raycast(centre), &low);

    front.SetActive(false);
    events.Layout();
    EXPECT_EQ(events.Raycast(centre), &low);
}

TEST_F(UiEvents, IsPointerOverWidgetForTheMouseAndForEachFinger) {
    Node& canvas = MakeCanvas();
    // The button covers 50 to 150 on both axes. The mouse and finger 7 are on it, finger 3 is not.
    Widget(canvas, "button", {0, 0}, {100, 100}, {100, 100});
    platform().Queue([](InputState& in) {
        in.PointerMove({100, 100});
        in.TouchEvent(3, TouchPhase::Began, {900, 900});
        in.TouchEvent(7, TouchPhase::Began, {110, 90});
    });
    Step();
    EXPECT_TRUE(EventSystem::IsPointerOverWidget());
    EXPECT_FALSE(EventSystem::IsPointerOverWidget(3));
    EXPECT_TRUE(EventSystem::IsPointerOverWidget(7));
    EXPECT_FALSE(EventSystem::IsPointerOverWidget(9)) << "no such finger";
    platform().Queue([](InputState& in) { in.PointerMove({500, 500}); });
    Step();
    EXPECT_FALSE(EventSystem::IsPointerOverWidget());
}

class Clicks : public UiEvents {
  protected:
    void SetUp() override {
        Node& canvas = MakeCanvas();
        Node& node = Widget(canvas, "bt_play", {0.5f, 0.5f}, {0, 0}, {300, 100});
        button = &node.AddComponent<Button>();
        button->onClick.AddListener([this] { ++clicks; });
        image = node.GetComponent<Image>();
    }
    // The button's image is the one graphic in this scene, so the front quad carries the button's
    // tint. An empty list gives Color(0) instead of reading a quad that does not exist.
    Color DrawnColour() {
        const UiDrawList& list = EventSystem::Get().BuildDrawList();
        return list.quads.empty() ? Color(0.0f) : list.quads.front().color;
    }
    Button* button = nullptr;
    Image* image = nullptr;
    int clicks = 0;
};

TEST_F(Clicks, PressAndReleaseOnTheButtonClicksOnce) {
    Press({500, 1250});
    EXPECT_TRUE(button->IsPressed());
    EXPECT_EQ(DrawnColour(), button->settings.pressedColor) << "pressed look";
    EXPECT_EQ(clicks, 0) << "a click needs the release";
    // The button spans x 350 to 650 and y 1200 to 1300, so this move stays on it and must not
    // cancel the click.
    MoveTo({540, 1260});
    Release({540, 1260});
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(button->IsPressed());
    EXPECT_EQ(DrawnColour(), button->settings.normalColor);
}

TEST_F(Clicks, ReleaseOutsideOrPressOutsideClicksNothing) {
    Press({500, 1250});
    MoveTo({900, 2000});
    Release({900, 2000});
    EXPECT_EQ(clicks, 0) << "pressed on it, released outside";
    Press({900, 2000});
    MoveTo({500, 1250});
    Release({500, 1250});
    EXPECT_EQ(clicks, 0) << "pressed outside, released on it";
    button->settings.interactable = false;
    Press({500, 1250});
    Release({500, 1250});
    EXPECT_EQ(clicks, 0) << "not interactable";
    button->settings.interactable = true;
    // The button is active and under the pointer again at the release, so the click is avoided
    // only if deactivation makes it forget the press.
    Press({500, 1250});
    button->GetNode().SetActive(false);
    button->GetNode().SetActive(true);
    Release({500, 1250});
    EXPECT_EQ(clicks, 0) << "deactivated while held";
}

TEST_F(Clicks, AListenerThatHidesTheButtonStopsFurtherClicks) {
    // Added after the counting listener from SetUp, this one deactivates the button while its own
    // click is being handled. The second press then finds no widget.
    button->onClick.AddListener([this] { button->GetNode().SetActive(false); });
    Press({500, 1250});
    Release({500, 1250});
    EXPECT_EQ(clicks, 1);
    Press({500, 1250});
    Release({500, 1250});
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(EventSystem::IsPointerOverWidget());
}

TEST_F(Clicks, TouchesClickToo) {
    platform().Queue([](InputState& in) { in.TouchEvent(0, TouchPhase::Began, {500, 1250}); });
    // This frame lets the touch register as a press before its end is queued.
    Step();
    platform().Queue([](InputState& in) { in.TouchEvent(0, TouchPhase::Ended, {505, 1250}); });
    Step();
    EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace wb::test
