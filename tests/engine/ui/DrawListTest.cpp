/*
 * Checks the list of quads that the UI hands over for drawing: their order, pixel rectangles,
 * texture coordinates, colours and glyphs. A test builds canvases and widgets in reference units,
 * asks the event system for the draw list and compares the quads with positions worked out by
 * hand. Screen y grows upwards, while texture v grows downwards from the top of the image.
 */
#include "UiTestSupport.h"
#include "engine/core/Log.h"
#include "engine/ui/Font.h"
#include "engine/ui/Text.h"

namespace wb::test {
namespace {

class UiDraw : public UiFixture {
  protected:
    UiDraw() : UiFixture({500.0f, 1250.0f}) {}  // half the reference size: one unit is half a pixel
};

// Builds an image of w by h pixels at four bytes each, all set to 255, so it is plain opaque
// white. The border gives the widths in texels that slicing keeps unstretched.
std::shared_ptr<Sprite> Checker(int w, int h, Vec4 border) {
    auto img = std::make_shared<UiImage>();
    img->width = w;
    img->height = h;
    img->pixels.assign(static_cast<size_t>(w * h * 4), 255);
    auto sprite = std::make_shared<Sprite>();
    sprite->image = img;
    sprite->border = border;
    return sprite;
}

TEST_F(UiDraw, ListsQuadsBackToFrontInPixels) {
    Node& back = MakeCanvas("back", 0);
    Node& front = MakeCanvas("front", 1);
    // Created before the widgets of the back canvas, yet expected last in the list, so the canvas
    // order and not the creation order must decide.
    Node& top = Widget(front, "top", {0.5f, 0.5f}, {0, 0}, {200, 200});
    Node& panel = Widget(back, "panel", {0.5f, 0.5f}, {0, 0}, {400, 300});
    Node& inner = Widget(panel, "inner", {0.5f, 0.5f}, {0, 0}, {100, 100});
    top.GetComponent<Image>()->settings.color = {1, 0, 0, 1};
    panel.GetComponent<Image>()->settings.type = ImageType::Rounded;
    panel.GetComponent<Image>()->settings.cornerRadius = 40.0f;
    inner.AddComponent<CanvasGroup>().settings.alpha = 0.5f;

    const UiDrawList& list = EventSystem::Get().BuildDrawList();
    ASSERT_EQ(list.quads.size(), 3u);
    EXPECT_EQ(list.screenSize, Vec2(500, 1250));
    // The panel is centred on (250, 625) in pixels, and 400 by 300 units become 200 by 150, giving
    // x from 150 to 350 and y from 550 to 700.
    EXPECT_EQ(list.quads[0].rect, (UiRectF{150, 550, 350, 700}));  // the panel, scaled to half
    EXPECT_FLOAT_EQ(list.quads[0].cornerRadius, 20.0f);            // 40 units is 20 pixels
    EXPECT_EQ(list.quads[0].kind, UiQuadKind::Solid);
    EXPECT_FLOAT_EQ(list.quads[1].color.w, 0.5f) << "group alpha";
    EXPECT_EQ(list.quads[2].color, Color(1, 0, 0, 1)) << "the higher canvas last";
}

TEST_F(UiDraw, NineSliceKeepsTheCornersAndStretchesTheMiddle) {
    Node& canvas = MakeCanvas();
    // Centred 200 units from the bottom left corner, it spans (0, 100) to (400, 300) in units,
    // which halves to the pixel rectangle noted below.
    Node& node = Widget(canvas, "panel", {0, 0}, {200, 200}, {400, 200});
    auto& image = *node.GetComponent<Image>();
    image.settings.sprite = Checker(64, 64, {16, 16, 16, 16});
    image.settings.type = ImageType::Sliced;
    const UiDrawList& list = EventSystem::Get().BuildDrawList();
    ASSERT_EQ(list.quads.size(), 9u);
    // Pixel rect (0, 50)-(200, 150); borders of 16 texels are 16 units, 8 pixels.
    const UiQuad& topLeft = list.quads[0];
    // The nine quads run row by row from the top left: 0 is that corner, 4 the middle and 8 the
    // bottom right. Its 16 of 64 texels give the 0.25 in the texture coordinates.
    EXPECT_EQ(topLeft.rect, (UiRectF{0, 142, 8, 150}));
    EXPECT_EQ(topLeft.uv, Vec4(0, 0, 0.25f, 0.25f));
    const UiQuad& middle = list.quads[4];
    EXPECT_EQ(middle.rect, (UiRectF{8, 58, 192, 142}));
    EXPECT_EQ(middle.uv, Vec4(0.25f, 0.25f, 0.75f, 0.75f));
    EXPECT_EQ(list.quads[8].rect, (UiRectF{192, 50, 200, 58}));
    for (const UiQuad& q : list.quads) {
        EXPECT_EQ(q.image, image.settings.sprite->image.get());
    }
}

// Uses the fixture's default screen, on which one unit is one pixel.
class UiText : public UiFixture {};

TEST_F(UiText, GlyphsComeFromTheFontAtlasInsideTheRectangle) {
    Node& canvas = MakeCanvas();
    Node& node = canvas.CreateChild("txt_name_planet");
    auto& rect = node.AddComponent<UIRect>();
    // Centred on (500, 1250), the rectangle has its left edge at 100 and its top at 1450, the
    // figures used in the bounds below.
    rect.settings.sizeDelta = {800, 400};
    auto& text = node.AddComponent<Text>();
    text.settings.text = "Earth";
    text.settings.fontSize = 100;
    text.settings.alignment = TextAnchor::UpperLeft;
    const UiDrawList& list = EventSystem::Get().BuildDrawList();
    ASSERT_EQ(list.quads.size(), 5u);
    const auto font = Font::Default();
    ASSERT_NE(font, nullptr);
    float previousX = -1.0f;
    for (const UiQuad& q : list.quads) {
        EXPECT_EQ(q.kind, UiQuadKind::Glyph);
        EXPECT_EQ(q.image, font->Atlas().get());
        EXPECT_EQ(q.image->format, UiPixelFormat::A8);
        EXPECT_GT(q.rect.xMin, previousX) << "left to right";
        previousX = q.rect.xMin;
        // Inside the rectangle, give or take the distance-field padding.
        const float pad = Font::kPadding * 100.0f / Font::kBakePixels;
        EXPECT_GE(q.rect.xMin, 100 - pad);
        EXPECT_LE(q.rect.yMax, 1450 + pad);
        // No glyph may reach lower than one font size below the top, which also shows that the
        // word stayed on one line.
        EXPECT_GT(q.rect.yMin, 1450 - 100 - pad);
        EXPECT_GT(q.uv.z, q.uv.x);
    }
    // The atlas holds the baked glyph: some texels inside ("E" is solid on its left stem).
    const UiImage& atlas = *font->Atlas();
    const UiQuad& e = list.quads[0];
    // Skips the padding around the glyph and goes two texels further, to land inside the stem.
    const int x = static_cast<int>(e.uv.x * atlas.width) + Font::kPadding + 2;
    // Averages the two v coordinates to sample at mid-height; the A8 atlas has one byte per texel,
    // so y * width + x is the index.
    const int y = static_cast<int>((e.uv.y + e.uv.w) * 0.5f * atlas.height);
    EXPECT_GT(atlas.pixels[static_cast<size_t>(y * atlas.width + x)], 128);
}

TEST_F(UiText, WrapsAtSpacesAndAligns) {
    Node& canvas = MakeCanvas();
    Node& node = canvas.CreateChild("txt");
    auto& rect = node.AddComponent<UIRect>();
    rect.settings.sizeDelta = {600, 1000};
    auto& text = node.AddComponent<Text>();
    text.settings.text = "the quick brown fox jumps over the lazy dog";
    text.settings.fontSize = 80;
    const auto wrapped = text.MeasureText(600);
    EXPECT_GT(wrapped.lines, 1);
    EXPECT_LE(wrapped.widthUnits, 600.0f);
    // Without wrapping, the given width no longer limits the line, so the same text measures wider
    // than 600.
    text.settings.wrap = false;
    EXPECT_EQ(text.MeasureText(600).lines, 1);
    EXPECT_GT(text.MeasureText(600).widthUnits, 600.0f);

    // An explicit line break still splits the text with wrapping off, and it draws no quad itself:
    // four letters, four quads.
    text.settings.text = "ab\ncd";
    text.settings.alignment = TextAnchor::LowerRight;
    const UiDrawList& list = EventSystem::Get().BuildDrawList();
    ASSERT_EQ(list.quads.size(), 4u);
    EXPECT_GT(list.quads[2].rect.yMax, 0.0f);
    EXPECT_LT(list.quads[2].rect.yMax, list.quads[0].rect.yMin + 1.0f)
        << "the second line sits below the first";
    // A width of 600 centred on 500 puts the right edge at 800; the tolerance leaves room for the
    // glyph's own margins.
    EXPECT_NEAR(list.quads[3].rect.xMax, 800.0f, 10.0f) << "right-aligned at the rectangle's right edge";
}

TEST_F(UiText, AMissingFontDrawsNoTextAndSaysHowToFixIt) {
    // The default path is shared by all text, so it is put back before the test ends. The EXPECT
    // checks in between carry on after a failure, so the restore is still reached.
    const std::string saved = Font::DefaultPath();
    Font::SetDefaultPath("/nonexistent/font.ttf");
    LogCapture log;
    Node& canvas = MakeCanvas();
    Node& node = canvas.CreateChild("txt");
    node.AddComponent<UIRect>();
    node.AddComponent<Text>().settings.text = "hello";
    EXPECT_TRUE(EventSystem::Get().BuildDrawList().quads.empty());
    EXPECT_TRUE(log.Contains("SetDefaultPath"));
    Font::SetDefaultPath(saved);
    // The same text component draws once the path is valid again, so a failed font load must not
    // be remembered for good.
    EXPECT_FALSE(EventSystem::Get().BuildDrawList().quads.empty());
}

}  // namespace
}  // namespace wb::test
