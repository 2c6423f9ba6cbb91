/*
 * Holds the building blocks the screens are made from: helpers that add rects, panels, labels and
 * buttons to a node tree, and functions that compute shared sprites. The node helpers stack, with
 * PillButton using Rect, Panel, Stretch and BoldLabel in turn. Each sprite function fills a zeroed
 * RGBA image row by row from a formula and wraps it with SpriteOf. The sprites are not cached, so
 * every call computes and allocates a new one.
 */
#include "content/ui/UiKit.h"

#include <cmath>
#include <filesystem>

#include "engine/scene/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/Font.h"
#include "engine/ui/UIRect.h"

namespace wb::ui {

// With equal anchors `size` is the node's full size; with anchors apart it is added to the span
// between them, so zero fills that span exactly.
Node& Rect(Node& parent, std::string name, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 position,
           Vec2 size) {
    Node& node = parent.CreateChild(std::move(name));
    auto& rect = node.AddComponent<UIRect>();
    rect.SetAnchors(anchorMin, anchorMax);
    rect.settings.pivot = pivot;
    rect.SetAnchoredPosition(position);
    rect.settings.sizeDelta = size;
    return node;
}

Node& Stretch(Node& parent, std::string name) {
    return Rect(parent, std::move(name), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
}

Image& Panel(Node& node, Color color, float radius) {
    auto& image = node.AddComponent<Image>();
    image.settings.color = color;
    // A radius of zero or less gives a plain rectangle.
    image.settings.type = radius > 0.0f ? ImageType::Rounded : ImageType::Simple;
    image.settings.cornerRadius = radius;
    return image;
}

Text& Label(Node& node, std::string text, float size, TextAnchor alignment, Color color) {
    auto& label = node.AddComponent<Text>();
    label.settings.text = std::move(text);
    label.settings.fontSize = size;
    label.settings.alignment = alignment;
    label.settings.color = color;
    return label;
}

Text& BoldLabel(Node& node, std::string text, float size, TextAnchor alignment, Color color) {
    // Being static, the bold font is looked up once, on the first call, and shared by every later
    // label.
    static const std::shared_ptr<Font> bold = [] {
        const std::string& regular = Font::DefaultPath();
        const size_t dot = regular.rfind(".ttf");
        // The bold file's name is derived only for DejaVuSans: "DejaVuSans.ttf" becomes
        // "DejaVuSans-Bold.ttf". With another default font, or if that file does not exist, the
        // font pointer stays null.
        if (dot == std::string::npos || regular.find("DejaVuSans") == std::string::npos) {
            return std::shared_ptr<Font>();
        }
        std::string path = regular.substr(0, dot) + "-Bold.ttf";
        return std::filesystem::exists(path) ? Font::Load(path) : std::shared_ptr<Font>();
    }();
    Text& label = Label(node, std::move(text), size, alignment, color);
    label.settings.font = bold;
    return label;
}

// `anchor` serves as the pivot too, so `position` is the offset between matching points: with {1,
// 1} it runs from the parent's top right corner to the button's own.
Node& PillButton(Node& parent, std::string name, Vec2 anchor, Vec2 position, Vec2 size, Color color,
                 std::string caption, float fontSize, Color textColor) {
    Node& node = Rect(parent, std::move(name), anchor, anchor, anchor, position, size);
    // Half the shorter side makes the ends full half circles: 40 for a button of 300 by 80.
    Panel(node, color, glm::min(size.x, size.y) * 0.5f);
    node.AddComponent<Button>();
    if (!caption.empty()) {
        BoldLabel(Stretch(node, "txt_label"), std::move(caption), fontSize, TextAnchor::MiddleCenter,
                  textColor);
    }
    return node;
}

namespace {

std::shared_ptr<UiImage> NewImage(int width, int height) {
    auto image = std::make_shared<UiImage>();
    image->width = width;
    image->height = height;
    // Zeroed pixels are transparent black, so whatever a painter leaves out does not show.
    image->pixels.assign(static_cast<size_t>(width * height * 4), 0);
    return image;
}

std::shared_ptr<Sprite> SpriteOf(std::string name, std::shared_ptr<UiImage> image) {
    auto sprite = std::make_shared<Sprite>();
    sprite->name = std::move(name);
    sprite->image = std::move(image);
    return sprite;
}

uint8_t Byte(float v) {
    return static_cast<uint8_t>(std::lround(glm::clamp(v, 0.0f, 1.0f) * 255.0f));
}

uint32_t Hash(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

float Unit(uint32_t x) {
    return static_cast<float>(Hash(x) & 0xffffffU) / static_cast<float>(0xffffff);
}

/// Smooth value noise on a lattice, for the nebula's clouds.
float ValueNoise(Vec2 p, uint32_t seed) {
    const Vec2 i = glm::floor(p);
    const Vec2 f = p - i;
    const Vec2 u = f * f * (Vec2(3.0f) - 2.0f * f);
    // Lattice corners are hashed from whole coordinates, so neighbouring cells agree on the
    // corners they share and the noise has no jumps.
    const auto at = [&](float dx, float dy) {
        const auto xi = static_cast<uint32_t>(static_cast<int32_t>(i.x + dx));
        const auto yi = static_cast<uint32_t>(static_cast<int32_t>(i.y + dy));
        return Unit(xi * 73856093U ^ yi * 19349663U ^ seed * 83492791U);
    };
    return glm::mix(glm::mix(at(0, 0), at(1, 0), u.x), glm::mix(at(0, 1), at(1, 1), u.x), u.y);
}

}  // namespace

std::shared_ptr<Sprite> GlowSprite() {
    constexpr int kSize = 128;
    auto image = NewImage(kSize, kSize);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const Vec2 d =
                (Vec2(static_cast<float>(x), static_cast<float>(y)) + 0.5f) / (kSize * 0.5f) - 1.0f;
            const float r = glm::length(d);
            // Falls from 1 at the centre to 0 at the image's edge, faster than a straight line:
            // halfway out it is about 0.22. The clamp keeps the corners, where r exceeds 1, at
            // zero.
            const float a = std::pow(glm::clamp(1.0f - r, 0.0f, 1.0f), 2.2f);
            uint8_t* p = &image->pixels[static_cast<size_t>((y * kSize + x) * 4)];
            // White even where alpha is 0, so the image's tint alone sets the colour and filtering
            // brings in no dark fringe.
            p[0] = p[1] = p[2] = 255;
            p[3] = Byte(a);
        }
    }
    return SpriteOf("glow", image);
}

std::shared_ptr<Sprite> StarfieldSprite(uint32_t seed) {
    constexpr int kWidth = 256;
    constexpr int kHeight = 512;
    auto image = NewImage(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const Vec2 p(static_cast<float>(x), static_cast<float>(y));
            float cloud = 0.0f;
            float amplitude = 0.55f;
            Vec2 q = p / 90.0f;
            for (int octave = 0; octave < 3; ++octave) {
                // Each octave has its own seed, and the three weights add up to about 0.96.
                cloud += amplitude * ValueNoise(q, seed + static_cast<uint32_t>(octave));
                q *= 2.03f;
                amplitude *= 0.5f;
            }
            // Noise under 0.45 becomes empty sky, and 0.7 gives a density of 0.4.
            cloud = glm::clamp((cloud - 0.45f) * 1.6f, 0.0f, 1.0f);
            // The clouds are densest 45% of the way down. At the bottom edge this drops to about
            // 0.12, where the floor of 0.2 below takes over.
            const float band = 1.0f - std::abs(static_cast<float>(y) / kHeight - 0.45f) * 1.6f;
            Vec3 c =
                Vec3(0.035f, 0.04f, 0.085f) + cloud * glm::max(band, 0.2f) *
                                                  glm::mix(Vec3(0.25f, 0.08f, 0.35f), Vec3(0.05f, 0.2f, 0.4f),
                                                           ValueNoise(p / 150.0f, seed + 9));
            // The hash takes the pixel's index mixed with the seed, so another seed moves all the
            // stars. About 0.6% of the pixels pass the test.
            const uint32_t cell = static_cast<uint32_t>(y * kWidth + x) ^ (seed * 2654435761U);
            if (Unit(cell) > 0.994f) {
                const float b = 0.4f + 0.6f * Unit(cell + 1);
                c += Vec3(b, b, b * 1.05f);
            }
            uint8_t* px = &image->pixels[static_cast<size_t>((y * kWidth + x) * 4)];
            px[0] = Byte(c.x);
            px[1] = Byte(c.y);
            px[2] = Byte(c.z);
            px[3] = 255;
        }
    }
    return SpriteOf("starfield", image);
}

// Draws a white rounded outline for nine-slice use, from the signed distance to a rounded square
// that fills the image.
std::shared_ptr<Sprite> FrameSprite() {
    constexpr int kSize = 96;
    constexpr float kRadius = 30.0f;
    constexpr float kRim = 9.0f;
    auto image = NewImage(kSize, kSize);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const Vec2 p(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
            // Folds the picture into one quadrant and measures from the corner arc's centre, 18
            // pixels from the middle on each axis. d then comes out negative inside the shape and
            // 0 on its outline.
            const Vec2 q = glm::abs(p - Vec2(kSize * 0.5f)) - Vec2(kSize * 0.5f - kRadius);
            const float d =
                glm::length(glm::max(q, Vec2(0.0f))) + glm::min(glm::max(q.x, q.y), 0.0f) - kRadius;
            // `outer` cuts at d = 0 and `inner` at d = -9, each blending over one pixel; their
            // product leaves just the 9-pixel rim.
            const float outer = glm::clamp(0.5f - d, 0.0f, 1.0f);
            const float inner = glm::clamp(d + kRim + 0.5f, 0.0f, 1.0f);
            uint8_t* px = &image->pixels[static_cast<size_t>((y * kSize + x) * 4)];
            px[0] = px[1] = px[2] = 255;
            px[3] = Byte(outer * inner);
        }
    }
    auto sprite = SpriteOf("frame", image);
    // The border goes 4 pixels past the radius, so the curved corners lie wholly in the slices
    // that are not stretched. Two borders take 68 of the 96 pixels, which leaves a middle to
    // stretch.
    sprite->border = Vec4(kRadius + 4.0f);
    return sprite;
}

std::shared_ptr<Sprite> BallSprite() {
    constexpr int kSize = 256;
    auto image = NewImage(kSize, kSize);
    const Vec3 light = glm::normalize(Vec3(-0.5f, 0.6f, 0.8f));
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const float u = (static_cast<float>(x) + 0.5f) / kSize * 2.0f - 1.0f;
            const float v = 1.0f - (static_cast<float>(y) + 0.5f) / kSize * 2.0f;  // rows run top-down
            const float r2 = u * u + v * v;
            // Distance inside the rim in pixels, as the radius is 128: alpha fades over the last
            // pixel and is zero outside.
            const float edge = glm::clamp((1.0f - std::sqrt(r2)) * kSize * 0.5f, 0.0f, 1.0f);
            // Outside the ball 1 - r2 is negative, and the max keeps the square root from giving
            // NaN there.
            const Vec3 n(u, v, std::sqrt(glm::max(0.0f, 1.0f - r2)));
            const float shade = 0.2f + 0.8f * glm::max(0.0f, glm::dot(n, light));
            uint8_t* p = &image->pixels[static_cast<size_t>((y * kSize + x) * 4)];
            p[0] = p[1] = p[2] = Byte(shade);
            p[3] = Byte(edge);
        }
    }
    return SpriteOf("ball", image);
}

}  // namespace wb::ui
