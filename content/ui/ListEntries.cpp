/*
 * Builds the button entries of the planet, weapon and sky lists out of the UiKit helpers.
 * EntryRoot comes first in each builder, since it gives the node its rect and button; the
 * background, picture, name and marks follow as that entry needs them. The sky entry shows its
 * picture on the root itself and has neither name nor badge. RegisterListEntries only stores
 * builders under their resource names, and the weapon template goes through the same
 * BuildWeaponEntry that layouts can call directly.
 */
#include "content/ui/ListEntries.h"

#include "content/ui/UiKit.h"
#include "engine/scene/Resources.h"
#include "engine/scene/Template.h"
#include "engine/ui/Button.h"
#include "engine/ui/UIRect.h"

namespace wb::ui {

namespace {

constexpr Vec2 kCentre{0.5f, 0.5f};

Node& EntryRoot(Node& root, Vec2 size) {
    auto& rect = root.AddComponent<UIRect>();
    rect.SetAnchors(kCentre, kCentre);
    rect.settings.sizeDelta = size;
    root.AddComponent<Button>();
    return root;
}

// Anchor and pivot are both the top centre, so a negative y in `position` moves the picture down
// from the entry's top edge. It ignores raycasts to leave presses to the button on the root.
Image& Picture(Node& parent, std::string name, Vec2 position, float size) {
    auto& image =
        Rect(parent, std::move(name), {0.5f, 1.0f}, {0.5f, 1.0f}, {0.5f, 1.0f}, position, {size, size})
            .AddComponent<Image>();
    image.settings.raycastTarget = false;
    return image;
}

// The anchors span the entry's width, so -12 trims 6 units from each side: 156 are left of a
// planet entry's 168.
void NameLabel(Node& entry, float height, float size) {
    Text& label = Label(Rect(entry, "txt_name", {0, 0}, {1, 0}, {0.5f, 0}, {0, 8}, {-12, height}), "", size,
                        TextAnchor::MiddleCenter, kText);
    label.settings.lineSpacing = 0.9f;
}

}  // namespace

Node& AddVideoBadge(Node& parent, float scale) {
    Node& badge = Rect(parent, "go_ads", {1, 1}, {1, 1}, {1, 1}, Vec2(-6, -6) * scale, Vec2(96, 52) * scale);
    // The radius is half the badge's height at any scale (26 of 52), which keeps the ends round.
    Panel(badge, kVideo, 26 * scale).settings.raycastTarget = false;
    BoldLabel(Stretch(badge, "txt_ads"), "\u25B6 AD", 28 * scale, TextAnchor::MiddleCenter, kText);
    return badge;
}

Node& AddSelectionMark(Node& entry) {
    // Stretched anchors plus a size of 10 put the frame 5 units outside the entry on every side.
    Node& mark = Rect(entry, "active", {0, 0}, {1, 1}, kCentre, {0, 0}, {10, 10});
    auto& frame = mark.AddComponent<Image>();
    frame.settings.sprite = FrameSprite();
    frame.settings.type = ImageType::Sliced;
    frame.settings.color = kOrange;
    frame.settings.raycastTarget = false;
    Node& check = Rect(mark, "img_check", {0, 1}, {0, 1}, {0, 1}, {10, -10}, {60, 60});
    Panel(check, kOrange, 32).settings.raycastTarget = false;
    BoldLabel(Stretch(check, "txt_check"), "\u2713", 44, TextAnchor::MiddleCenter, kInk);
    mark.SetActive(false);
    return mark;
}

void BuildWeaponEntry(Node& node) {
    Node& root = EntryRoot(node, {kWeaponEntryWidth, kWeaponEntryHeight});
    Panel(root, kPanelLight, 34);
    Picture(root, "img_weapon", {0, -10}, 128);
    NameLabel(root, 68, 30);
    AddSelectionMark(root);
    AddVideoBadge(root, 0.9f);
}

void RegisterListEntries(ResourceRegistry& resources) {
    resources.RegisterTemplate("UI/bt_planetPrefab", [](Template& t) {
        Node& root = EntryRoot(t.Root(), {kPlanetEntryWidth, kPlanetEntryHeight});
        Panel(root, kPanelLight, 30);
        Picture(root, "img_planet", {0, -14}, 140);
        NameLabel(root, 64, 34);
        AddSelectionMark(root);
        AddVideoBadge(root, 0.85f);
    });
    resources.RegisterTemplate("UI/bt_weaponPrefab", [](Template& t) { BuildWeaponEntry(t.Root()); });
    resources.RegisterTemplate("UI/bt_backgroundPrefab", [](Template& t) {
        Node& root = EntryRoot(t.Root(), {kSkyEntryWidth, kSkyEntryHeight});
        auto& image = root.AddComponent<Image>();
        image.settings.type = ImageType::Rounded;
        image.settings.cornerRadius = 26;
        AddSelectionMark(root);
    });
}

}  // namespace wb::ui
