/*
 * Builds and controls a banner strip on its own canvas, anchored to the top or bottom screen edge.
 * Build creates the node tree once, hidden, and keeps references to its parts; the setters work
 * through these and do nothing while a part is absent. Visibility switches the whole tree, while
 * the loaded state switches only the label.
 */
#include "packages/ads/AdBannerView.h"

#include "engine/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIRect.h"
#include "packages/ads/AdUi.h"

namespace wb {

// The root survives scene changes, so it has to be removed here; its button listener also holds
// `this`. At shutdown the engine may already be gone.
AdBannerView::~AdBannerView() {
    Engine* engine = Engine::Find();
    if (Node* root = root_.Get(); root != nullptr && engine != nullptr) {
        engine->world.Destroy(*root);
    }
}

void AdBannerView::Build(BannerPosition position, std::function<void()> click) {
    // Replaced on every call, while a repeated Build ignores `position` and keeps the existing
    // strip.
    click_ = std::move(click);
    if (root_) {
        return;
    }
    Node& root = Engine::Get().world.CreateNode("AdBanner");
    root.DontDestroyOnLoad();
    root.SetActive(false);
    root.AddComponent<Canvas>().settings.sortOrder = kSortOrder;
    root_ = root;

    // Anchors and pivot share the edge, so a change of height grows the strip toward the middle of
    // the screen.
    const bool top = position == BannerPosition::TopCenter;
    const float edge = top ? 1.0f : 0.0f;
    Node& strip = AdRect(root, "img_banner", {.anchorMin{0, edge}, .anchorMax{1, edge}, .pivot{0.5f, edge}});
    strip_ = strip;
    fill_ = &AdFill(strip, {0, 0, 0, 1});
    strip.AddComponent<Button>().onClick.AddListener([this] {
        // The copy keeps the callback alive while it runs, even if it calls Build and replaces
        // `click_`.
        if (const auto click = click_) {
            click();
        }
    });
    // A hairline on the edge toward the game keeps a dark banner apart from a dark scene.
    const float inner = 1.0f - edge;
    AdFill(AdRect(strip, "img_edge",
                  {.anchorMin{0, inner}, .anchorMax{1, inner}, .pivot{0.5f, inner}, .size{0, 4}}),
           {1, 1, 1, 0.16f})
        .settings.raycastTarget = false;
    Node& label = AdRect(strip, "txt_ad", {.anchorMin{0, 0}, .anchorMax{1, 1}});
    AdLabel(label, "Ad", 60, {0.78f, 0.8f, 0.86f, 1});
    label.SetActive(false);
    label_ = label;
}

void AdBannerView::SetBackgroundColor(Color color) {
    if (Image* fill = fill_.Get()) {
        fill->settings.color = color;
    }
}

void AdBannerView::SetVisible(bool visible) {
    if (Node* root = root_.Get()) {
        root->SetActive(visible);
    }
}

void AdBannerView::SetLoaded(bool loaded) {
    if (Node* label = label_.Get()) {
        label->SetActive(loaded);
    }
}

// Converts screen pixels to canvas units: 150 pixels at a scale of 1.5 give a height of 100 and a
// font size of 42. A scale of zero gives height 0 instead of a division by zero. It needs Build
// first, and the result holds for the scale at the time of the call.
void AdBannerView::SetHeightPixels(float heightPixels) {
    Node* root = root_.Get();
    Node* strip = strip_.Get();
    if (root == nullptr || strip == nullptr) {
        return;
    }
    const float scale = root->GetComponent<Canvas>()->ScaleFactor();
    const float heightUnits = scale > 0.0f ? heightPixels / scale : 0.0f;
    strip->GetComponent<UIRect>()->SetHeight(heightUnits);
    if (Node* label = label_.Get()) {
        label->GetComponent<Text>()->settings.fontSize = heightUnits * 0.42f;
    }
}

bool AdBannerView::IsVisible() const {
    const Node* root = root_.Get();
    return root != nullptr && root->ActiveSelf();
}

}  // namespace wb
