/*
 * Checks how anchors, pivot, position and size become screen rectangles, and how a canvas scales
 * to its screen. Tests set values on a UIRect, run EventSystem::Layout and then read ScreenRect,
 * so a changed setting needs another Layout before its rectangle is read. On the default 1000 ×
 * 2500 screen units equal pixels and expected values can be read straight off. The phone fixture
 * uses another screen size to bring the scale factor into play.
 */
#include "UiTestSupport.h"

namespace wb::test {
namespace {

class UiLayout : public UiFixture {};

// The expected rectangle is xMin, yMin, xMax, yMax, with y growing upwards. size goes into
// sizeDelta, which is added to the span between the anchors: with equal anchors it is the size
// itself, with stretched anchors a negative value shrinks the rectangle.
struct LayoutCase {
    const char* what;
    Vec2 anchorMin, anchorMax, pivot, position, size;
    UiRectF expected;
};

// Parent: the whole canvas, 1000 × 2500 units = pixels.
TEST_F(UiLayout, AnchorsPivotAndSizeGiveTheRectangles) {
    // In the inset case the width is 1000 - 40 = 960 and the height 2500 - 60 = 2440. The pivot
    // lies at (500 - 10, 1250 - 10) = (490, 1240), halfway along both sides, so x runs from 490 -
    // 480 = 10 to 970 and y from 1240 - 1220 = 20 to 2460.
    const LayoutCase cases[] = {
        {"stretched, zero offsets fills the parent",
         {0, 0},
         {1, 1},
         {0.5f, 0.5f},
         {0, 0},
         {0, 0},
         {0, 0, 1000, 2500}},
        {"stretched, inset 10/20 and 30/40",
         {0, 0},
         {1, 1},
         {0.5f, 0.5f},
         {-10, -10},
         {-40, -60},
         {10, 20, 970, 2460}},
        {"bottom-left corner, pivot at its corner",
         {0, 0},
         {0, 0},
         {0, 0},
         {50, 60},
         {200, 100},
         {50, 60, 250, 160}},
        {"top-right corner, pivot at its corner",
         {1, 1},
         {1, 1},
         {1, 1},
         {-10, -10},
         {100, 50},
         {890, 2440, 990, 2490}},
        {"centre, centred pivot",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0, 0},
         {200, 100},
         {400, 1200, 600, 1300}},
        {"centre, pivot top-left",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0, 1},
         {0, 0},
         {200, 100},
         {500, 1150, 700, 1250}},
        {"bottom strip stretched across", {0, 0}, {1, 0}, {0.5f, 0}, {0, 40}, {0, 150}, {0, 40, 1000, 190}},
        {"right column stretched up, pivot right",
         {1, 0},
         {1, 1},
         {1, 0.5f},
         {-20, 0},
         {300, -100},
         {680, 50, 980, 2450}},
    };
    Node& canvas = MakeCanvas();
    // Nodes of earlier cases stay under the canvas, so a case also relies on siblings not
    // influencing its rectangle.
    for (const LayoutCase& c : cases) {
        Node& node = canvas.CreateChild(c.what);
        auto& rect = node.AddComponent<UIRect>();
        rect.settings.anchorMin = c.anchorMin;
        rect.settings.anchorMax = c.anchorMax;
        rect.settings.pivot = c.pivot;
        rect.SetAnchoredPosition(c.position);
        rect.settings.sizeDelta = c.size;
        EventSystem::Get().Layout();
        const UiRectF r = rect.ScreenRect();
        EXPECT_NEAR(r.xMin, c.expected.xMin, 1e-3f) << c.what;
        EXPECT_NEAR(r.yMin, c.expected.yMin, 1e-3f) << c.what;
        EXPECT_NEAR(r.xMax, c.expected.xMax, 1e-3f) << c.what;
        EXPECT_NEAR(r.yMax, c.expected.yMax, 1e-3f) << c.what;
    }
}

TEST_F(UiLayout, EdgeOffsetsMoveOneEdgeAndKeepTheOther) {
    Node& canvas = MakeCanvas();
    auto& rect = canvas.CreateChild("panel").AddComponent<UIRect>();
    rect.SetAnchors({0, 0}, {1, 1});
    // The off-centre pivot makes the test strict: moving one edge changes the size, and the
    // position must then be corrected by the pivot's share to hold the opposite edge. The pivot is
    // set first because the offsets depend on it.
    rect.settings.pivot = {0.25f, 0.75f};
    rect.SetOffsetMin({10, 20});
    rect.SetOffsetMax({-30, -40});
    // Both offsets are read back before Layout runs, so they must follow from the settings rather
    // than from the last computed rectangle.
    EXPECT_EQ(rect.offsetMin(), Vec2(10, 20));
    EXPECT_EQ(rect.offsetMax(), Vec2(-30, -40));
    EventSystem::Get().Layout();
    EXPECT_EQ(rect.ScreenRect(), (UiRectF{10, 20, 970, 2460}));

    // What a screen does when it is shown: zero anchored position and offsets fill the canvas.
    rect.settings.anchoredPosition3D = Vec3(0.0f);
    // Clearing the position alone does not fill the canvas, because the size still carries the
    // earlier inset of (-40, -60). Setting both offsets to zero removes it.
    rect.SetOffsetMin({0, 0});
    rect.SetOffsetMax({0, 0});
    EventSystem::Get().Layout();
    EXPECT_EQ(rect.ScreenRect(), (UiRectF{0, 0, 1000, 2500}));
}

TEST_F(UiLayout, ChildrenFollowTheParentAndItsScaleAboutThePivot) {
    Node& canvas = MakeCanvas();
    Node& panel = Widget(canvas, "panel", {0.5f, 0.5f}, {0, 0}, {400, 200});
    panel.localScale = Vec3(0.5f);
    Node& child = Widget(panel, "child", {0, 0}, {0, 0}, {100, 100});
    // With the pivot in its corner the child starts exactly at the panel's corner. A centred pivot
    // would leave it straddling that corner.
    child.GetComponent<UIRect>()->settings.pivot = {0, 0};
    EventSystem::Get().Layout();
    // The panel shrinks about its centre (500, 1250) to 200 × 100; its corner child shrinks with it.
    EXPECT_EQ(panel.GetComponent<UIRect>()->ScreenRect(), (UiRectF{400, 1200, 600, 1300}));
    EXPECT_EQ(child.GetComponent<UIRect>()->ScreenRect(), (UiRectF{400, 1200, 450, 1250}));
}

class UiLayoutPhone : public UiFixture {
  protected:
    UiLayoutPhone() : UiFixture({1080.0f, 1920.0f}) {}
};

TEST_F(UiLayoutPhone, TheCanvasIs2500UnitsHighOnAnyScreen) {
    // The scale comes from the full height, not the safe one: 1920 / 2500 = 0.768 pixels per unit.
    // The canvas is thus 1406.25 units wide and the safe area ends at 1860 / 0.768, about 2421.9
    // units.
    platform().Settings().safeArea = {0, 0, 1080, 1860};  // a 60-pixel notch at the top
    Node& canvas = MakeCanvas();
    const Canvas& c = *canvas.GetComponent<Canvas>();
    EXPECT_FLOAT_EQ(c.ScaleFactor(), 1920.0f / 2500.0f);
    EXPECT_NEAR(c.SizeUnits().x, 1080.0f * 2500.0f / 1920.0f, 1e-2f);
    EXPECT_NEAR(c.SafeAreaUnits().yMax, 1860.0f * 2500.0f / 1920.0f, 1e-2f);

    Node& top = Widget(canvas, "top bar", {0.5f, 1}, {0, 0}, {500, 250});
    // The pivot on the top edge hangs the bar down from the anchor, so its yMax is the screen's
    // top.
    top.GetComponent<UIRect>()->settings.pivot = {0.5f, 1};
    auto& fill = canvas.CreateChild("fill").AddComponent<UIRect>();
    fill.SetAnchors({0, 0}, {1, 1});
    fill.settings.sizeDelta = {0, 0};
    EventSystem::Get().Layout();
    // The stretched child covers the notch too, so layout does not shrink the canvas to the safe
    // area.
    EXPECT_EQ(fill.ScreenRect(), (UiRectF{0, 0, 1080, 1920}));
    const UiRectF bar = top.GetComponent<UIRect>()->ScreenRect();
    EXPECT_NEAR(bar.Height(), 250.0f * 1920.0f / 2500.0f, 1e-3f);  // a tenth of the screen height
    EXPECT_NEAR(bar.yMax, 1920.0f, 1e-3f);
}

}  // namespace
}  // namespace wb::test
