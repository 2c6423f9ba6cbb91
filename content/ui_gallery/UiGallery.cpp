/*
 * Builds a demo scene of UI widgets entirely in code, including its sprites and its click sound.
 * BuildUiGallery registers BuildScene under a name and loads it; BuildScene creates the node tree
 * with the small helpers above it. GalleryController later finds the button, the info panel and
 * the sound by node name, so those names tie the two together. A click plays the tick and starts
 * the panel's Show or Hide clip, and an event at the end of Hide reaches GalleryPanel, which
 * deactivates the panel.
 */
#include "content/ui_gallery/UiGallery.h"

#include <cmath>
#include <memory>
#include <string>

#include "engine/Engine.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/Synth.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIRect.h"

namespace wb {
namespace {

/// A white shaded ball (lit from the upper left) that an Image tints into a planet.
std::shared_ptr<Sprite> BallSprite() {
    constexpr int kSize = 128;
    auto image = std::make_shared<UiImage>();
    image->width = image->height = kSize;
    image->pixels.resize(kSize * kSize * 4);
    // The light has a positive y for up, which is why v is flipped below: the image's first row is
    // its top.
    const Vec3 light = glm::normalize(Vec3(-0.5f, 0.6f, 0.8f));
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const float u = (static_cast<float>(x) + 0.5f) / kSize * 2.0f - 1.0f;
            const float v = 1.0f - (static_cast<float>(y) + 0.5f) / kSize * 2.0f;  // rows run top-down
            const float r2 = u * u + v * v;
            uint8_t* p = &image->pixels[static_cast<size_t>((y * kSize + x) * 4)];
            // Distance to the rim in texels, since the ball's radius is 64 of them. Clamping it to
            // 0..1 softens only the last texel: half a texel inside the rim gives an alpha of 0.5.
            const float edge = glm::clamp((1.0f - std::sqrt(r2)) * kSize * 0.5f, 0.0f, 1.0f);
            // In the corners r2 exceeds 1, and the max keeps the square root from giving NaN. The
            // normal is meaningless there, but the alpha is already zero.
            const Vec3 n(u, v, std::sqrt(glm::max(0.0f, 1.0f - r2)));
            // The constant part keeps the side turned away from the light at a quarter brightness,
            // so a tinted planet never goes black.
            const float shade = 0.25f + 0.75f * glm::max(0.0f, glm::dot(n, light));
            const auto c = static_cast<uint8_t>(glm::clamp(shade, 0.0f, 1.0f) * 255.0f);
            p[0] = p[1] = p[2] = c;
            p[3] = static_cast<uint8_t>(edge * 255.0f);
        }
    }
    auto sprite = std::make_shared<Sprite>();
    sprite->name = "ball";
    sprite->image = image;
    return sprite;
}

/// A frame for nine-slicing: a light 6-texel rim with round corners around a translucent middle.
std::shared_ptr<Sprite> FrameSprite() {
    constexpr int kSize = 48;
    constexpr float kRadius = 14.0f;
    auto image = std::make_shared<UiImage>();
    image->width = image->height = kSize;
    image->pixels.resize(kSize * kSize * 4);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const Vec2 p(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
            // Signed distance to a rounded square, negative inside. Half the size less the radius
            // is 10, so at the middle of the left edge, p = (0.5, 24.5), q is (13.5, -9.5) and d
            // is 13.5 - 14 = -0.5; in the corner, p = (0.5, 0.5), d is about 5.1, outside the
            // curve.
            const Vec2 q = glm::abs(p - Vec2(kSize * 0.5f)) - Vec2(kSize * 0.5f - kRadius);
            const float d =
                glm::length(glm::max(q, Vec2(0.0f))) + glm::min(glm::max(q.x, q.y), 0.0f) - kRadius;
            // Coverage falls from 1 to 0 as d goes from -0.5 to 0.5, which smooths the outer edge
            // over one texel.
            const float inside = glm::clamp(0.5f - d, 0.0f, 1.0f);
            // Full from d = -5.5 outward and zero from -6.5 inward, so the rim is about 6 texels
            // thick with a soft inner edge. Where it is zero, the middle keeps a bluish tint at
            // 0.35 alpha.
            const float rim = glm::clamp(d + 6.5f, 0.0f, 1.0f);
            uint8_t* px = &image->pixels[static_cast<size_t>((y * kSize + x) * 4)];
            const float a = inside * (0.35f + 0.65f * rim);
            px[0] = static_cast<uint8_t>(120 + 135 * rim);
            px[1] = static_cast<uint8_t>(170 + 85 * rim);
            px[2] = 255;
            px[3] = static_cast<uint8_t>(a * 255.0f);
        }
    }
    auto sprite = std::make_shared<Sprite>();
    sprite->name = "frame";
    sprite->image = image;
    // Wider than the corner radius of 14, so the curves lie wholly in the corner slices and do not
    // stretch. Of the 48 texels, 16 remain as the stretchable middle.
    sprite->border = Vec4(16.0f);
    return sprite;
}

// The size is relative to the anchors: where they coincide it is the size itself, where they span
// the parent it is added to the parent's extent. The main panel's {-120, -240} thus makes it 120
// narrower and 240 lower than the canvas.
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

Image& Panel(Node& node, Color color, float radius) {
    auto& image = node.AddComponent<Image>();
    image.settings.color = color;
    image.settings.type = ImageType::Rounded;
    image.settings.cornerRadius = radius;
    return image;
}

Text& Label(Node& node, std::string text, float size, TextAnchor alignment = TextAnchor::MiddleCenter) {
    auto& label = node.AddComponent<Text>();
    label.settings.text = std::move(text);
    label.settings.fontSize = size;
    label.settings.alignment = alignment;
    return label;
}

// Each channel is a triangle wave over the hue circle, shifted by a third; h = 0 gives (1, 0, 0).
// The result is then lifted to 0.35..1, so red becomes (1, 0.35, 0.35), a pastel. Only the
// fraction of h counts, so 0 and 1 are the same colour.
Color Hue(float h) {
    const Vec3 k = glm::abs(glm::fract(Vec3(h) + Vec3(0.0f, 2.0f / 3.0f, 1.0f / 3.0f)) * 6.0f - Vec3(3.0f));
    const Vec3 rgb = glm::clamp(k - Vec3(1.0f), 0.0f, 1.0f);
    return {0.35f + 0.65f * rgb.x, 0.35f + 0.65f * rgb.y, 0.35f + 0.65f * rgb.z, 1.0f};
}

// One pair of values drives both scale and alpha, so the panel grows as it fades in and shrinks as
// it fades out.
std::shared_ptr<AnimationClip> PanelClip(const char* name, float from, float to, bool hidesAtEnd) {
    auto clip = std::make_shared<AnimationClip>();
    clip->name = name;
    clip->length = 0.25f;
    clip->AddTrack("", AnimProperty::LocalScale, Interpolation::Smooth)
        .Key(0.0f, Vec3(from))
        .Key(0.25f, Vec3(to));
    clip->AddTrack("", AnimProperty::Alpha).Key(0.0f, from).Key(0.25f, to);
    if (hidesAtEnd) {
        // The event sits on the last key, so the panel is put away only after it has fully faded.
        // The string has to match the one BuildScene registers.
        clip->AddEvent(0.25f, "OnHidden");
    }
    return clip;
}

/// The info panel's own behaviour: its closing animation puts it away.
class GalleryPanel final : public Cloneable<GalleryPanel, Behaviour> {
  public:
    void OnHidden() { GetNode().SetActive(false); }
};

/// Wires the gallery's button by node name: a click toggles the info panel and ticks.
class GalleryController final : public Cloneable<GalleryController, Behaviour> {
  public:
    void Start() override {
        Node* button = Find(GetNode(), "bt_toggle");
        panel_ = Find(GetNode(), "panel_info");
        Node* sound = Find(GetNode(), "sound_tick");
        // If a node is missing the button stays unconnected, so a click does nothing.
        if (button == nullptr || !panel_ || sound == nullptr) {
            return;
        }
        tick_ = sound->GetComponent<AudioSource>();
        button->GetComponent<Button>()->onClick.AddListener([this] { Toggle(); });
    }

  private:
    // Depth-first search below the root, which is not tested itself. A child is checked before its
    // own subtree, and that subtree before the next sibling, so of several equal names the first
    // in this order wins. Gives null when there is none.
    static Node* Find(Node& root, std::string_view name) {
        for (int i = 0; i < root.ChildCount(); ++i) {
            Node* child = root.Child(i);
            if (child->name == name) {
                return child;
            }
            if (Node* found = Find(*child, name)) {
                return found;
            }
        }
        return nullptr;
    }
    void Toggle() {
        if (AudioSource* tick = tick_.Get()) {
            tick->Play();
        }
        Node& panel = *panel_;
        // Hiding leaves the panel active until OnHidden runs, so a click during those 0.25 seconds
        // starts Hide again, not Show.
        if (panel.ActiveSelf()) {
            panel.GetComponent<Animator>()->Play("Hide");
        } else {
            // Activated before playing, so that the animator is on an active node when Show
            // starts.
            panel.SetActive(true);
            panel.GetComponent<Animator>()->Play("Show");
        }
    }
    NodeRef panel_;
    ComponentRef<AudioSource> tick_;
};

void BuildScene(World& world) {
    // Ties the event name in the Hide clip to the method that handles it.
    Animator::RegisterEvent("OnHidden", &GalleryPanel::OnHidden);
    Node& canvasNode = world.CreateNode("CanvasGallery");
    canvasNode.AddComponent<Canvas>();
    // Added before the nodes it needs exist; this works because it looks them up in Start and not
    // on creation.
    canvasNode.AddComponent<GalleryController>();

    // Backdrop and the main rounded panel.
    Panel(Rect(canvasNode, "backdrop", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}),
          {0.06f, 0.07f, 0.12f, 1}, 0);
    Node& panel = Rect(canvasNode, "panel", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, -20}, {-120, -240});
    Panel(panel, {0.16f, 0.2f, 0.32f, 1}, 80);
    Label(Rect(panel, "txt_title", {0, 1}, {1, 1}, {0.5f, 1}, {0, -60}, {-80, 200}), "UI gallery", 150);
    Label(
        Rect(panel, "txt_body", {0, 1}, {1, 1}, {0.5f, 1}, {0, -280}, {-160, 360}),
        "Rounded panels, nine-slice frames, crisp labels that wrap, a scroll list that glides, and a button "
        "with a sound.",
        64, TextAnchor::UpperLeft)
        .settings.color = {0.85f, 0.9f, 1.0f, 1};

    // Nine-slice frame with a caption.
    Node& frame = Rect(panel, "img_frame", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 330}, {900, 260});
    auto& frameImage = frame.AddComponent<Image>();
    frameImage.settings.sprite = FrameSprite();
    frameImage.settings.type = ImageType::Sliced;
    Label(Rect(frame, "txt_frame", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -40}), "Nine-slice frame", 70);

    // The scroll list: 20 entries, each a rounded button with a planet image and a label.
    Node& list = Rect(panel, "containList", {0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {0, -40}, {-80, 420});
    Panel(list, {0.09f, 0.11f, 0.2f, 1}, 40);
    auto& scroll = list.AddComponent<ScrollRect>();
    Node& content = Rect(list, "Content", {0, 0}, {0, 1}, {0, 0.5f}, {0, 0}, {20 * 300.0f + 20, 0});
    scroll.settings.content = content.GetComponent<UIRect>();
    // A single sprite serves all 20 entries, since the tint is set on each Image and not in the
    // pixels.
    const auto ball = BallSprite();
    for (int i = 0; i < 20; ++i) {
        Node& entry = Rect(content, "bt_entry_" + std::to_string(i), {0, 0.5f}, {0, 0.5f}, {0, 0.5f},
                           {20 + 300.0f * static_cast<float>(i), 0}, {280, 380});
        // Entries are 280 wide at a pitch of 300, which leaves gaps of 20. The last one spans 5720
        // to 6000, and the content width of 20 * 300 + 20 = 6020 leaves the same 20 after it.
        Panel(entry, {0.22f, 0.27f, 0.42f, 1}, 36);
        entry.AddComponent<Button>();
        auto& img = Rect(entry, "img_planet", {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -30}, {200, 200})
                        .AddComponent<Image>();
        img.settings.sprite = ball;
        // The hue stops at 19 / 20 = 0.95; reaching 1 would repeat the red of the first entry.
        img.settings.color = Hue(static_cast<float>(i) / 20.0f);
        // The planet lies over the entry's button and would otherwise catch the pointer in its
        // place.
        img.settings.raycastTarget = false;
        Label(Rect(entry, "txt_name", {0, 0}, {1, 0}, {0.5f, 0}, {0, 30}, {-20, 100}),
              "Entry " + std::to_string(i + 1), 56);
    }

    // The button and the panel it shows and hides.
    Node& button = Rect(panel, "bt_toggle", {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 380}, {700, 180});
    // The radius is half the height of 180, so the ends are half circles.
    Panel(button, {0.95f, 0.55f, 0.2f, 1}, 90);
    button.AddComponent<Button>();
    Label(Rect(button, "txt_toggle", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}), "Show / Hide", 80)
        .settings.color = {0.1f, 0.08f, 0.05f, 1};
    Node& info = Rect(panel, "panel_info", {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 600}, {800, 200});
    Panel(info, {0.2f, 0.65f, 0.45f, 1}, 50);
    Label(Rect(info, "txt_info", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, 0}), "Hello from the animator",
          64);
    auto& animator = info.AddComponent<Animator>();
    // The clip names double as state names, the ones Toggle passes to Play.
    animator.AddState(PanelClip("Show", 0.0f, 1.0f, false)).AddState(PanelClip("Hide", 1.0f, 0.0f, true));
    // Lets the panel open and close at normal speed even when game time is slowed or stopped.
    animator.settings.updateMode = Animator::UpdateMode::UnscaledTime;
    // Has to be on the panel's own node, because OnHidden deactivates the node it belongs to.
    info.AddComponent<GalleryPanel>();

    // The tick: a short falling chirp with a fast decay.
    Node& sound = canvasNode.CreateChild("sound_tick");
    auto& tick = sound.AddComponent<AudioSource>();
    auto samples = synth::ToneSweep(2400.0f, 900.0f, 0.06f, synth::Waveform::Triangle);
    synth::ApplyDecay(samples, 0.05f);
    // Comes after the decay, so that 0.6 is the peak of the finished sound and not of the raw
    // sweep.
    synth::Normalize(samples, 0.6f);
    tick.settings.clip = synth::MakeClip("button_tick", std::move(samples));
}

}  // namespace

void BuildUiGallery(Engine& engine) {
    // Loading goes by name, so the scene has to be registered first.
    engine.world.RegisterScene("UiGallery", BuildScene);
    engine.world.LoadScene("UiGallery");
}

}  // namespace wb
