/*
 * Builds the full-screen advertisement as a tree of interface nodes and keeps it in step with a
 * countdown that its caller runs. The nodes are made once, on the first Show; later shows only
 * rewrite what depends on the format and turn the root back on. From there SetRemaining drives
 * both the number and whether × can be tapped, and taps go out through the actions given to Show
 * until Hide drops them.
 */
#include "packages/ads/AdOverlayView.h"

#include <cmath>

#include "engine/Engine.h"
#include "engine/ui/Canvas.h"
#include "packages/ads/AdUi.h"

namespace wb {
namespace {

constexpr Color kPanel{0.035f, 0.04f, 0.065f, 1.0f};
constexpr Color kTitle{0.88f, 0.9f, 0.96f, 1.0f};
constexpr Color kDim{0.58f, 0.63f, 0.74f, 1.0f};
constexpr Color kInterstitialCard{0.16f, 0.36f, 0.78f, 1.0f};
constexpr Color kRewardedCard{0.62f, 0.3f, 0.78f, 1.0f};

const char* Headline(AdFormat format) {
    return format == AdFormat::Rewarded ? "Rewarded video" : "Interstitial";
}

}  // namespace

AdOverlayView::~AdOverlayView() {
    Engine* engine = Engine::Find();
    // Before the first Show there is no node to remove, and without an engine there is no world to
    // remove it from.
    if (Node* root = root_.Get(); root != nullptr && engine != nullptr) {
        engine->world.Destroy(*root);
    }
}

void AdOverlayView::Build() {
    Node& root = Engine::Get().world.CreateNode("AdOverlay");
    // The root outlives scene loads, so the references stored below stay usable from one show to
    // the next.
    root.DontDestroyOnLoad();
    root.SetActive(false);
    root.AddComponent<Canvas>().settings.sortOrder = kSortOrder;
    root_ = root;

    // The panel covers the screen and is a pointer target, so every press lands on the advertisement.
    AdFill(AdRect(root, "panel", {.anchorMin{0, 0}, .anchorMax{1, 1}}), kPanel);
    AdLabel(
        AdRect(root, "txt_title",
               {.anchorMin{0, 1}, .anchorMax{1, 1}, .pivot{0.5f, 1}, .position{0, -150}, .size{-440, 170}}),
        "Advertisement", 115, kTitle);
    formatLabel_ = &AdLabel(
        AdRect(root, "txt_format",
               {.anchorMin{0, 1}, .anchorMax{1, 1}, .pivot{0.5f, 1}, .position{0, -320}, .size{-440, 100}}),
        "", 62, kDim);

    Node& card = AdRect(root, "img_creative", {.position{0, 260}, .size{1180, 780}});
    // Only a starting colour: Show sets it again for the format at hand.
    creativeFill_ = &AdFill(card, kInterstitialCard, 64);
    creative_ = &card.AddComponent<Button>();
    // A copy runs: the action may hide the overlay, which drops the actions.
    creative_->onClick.AddListener([this] {
        if (const auto click = actions_.click) {
            click();
        }
    });
    AdLabel(AdRect(card, "txt_brand",
                   {.anchorMin{0, 0.5f}, .anchorMax{1, 0.5f}, .position{0, 90}, .size{-80, 200}}),
            "Sample ad", 150, {1, 1, 1, 1});
    AdLabel(AdRect(card, "txt_tagline",
                   {.anchorMin{0, 0.5f}, .anchorMax{1, 0.5f}, .position{0, -110}, .size{-120, 150}}),
            "Served by the simulated ad network", 58, {0.92f, 0.94f, 1.0f, 0.85f});

    Node& ring = AdRect(root, "img_countdown", {.position{0, -430}, .size{420, 420}});
    // The ring merely frames the number, so its fill is kept out of hit testing.
    AdFill(ring, {1, 1, 1, 0.1f}, 210).settings.raycastTarget = false;
    countdown_ =
        &AdLabel(AdRect(ring, "txt_countdown", {.anchorMin{0, 0}, .anchorMax{1, 1}}), "", 250, {1, 1, 1, 1});

    hint_ = &AdLabel(
        AdRect(root, "txt_hint",
               {.anchorMin{0, 0}, .anchorMax{1, 0}, .pivot{0.5f, 0}, .position{0, 230}, .size{-240, 120}}),
        "", 62, kDim);

    Node& close =
        AdRect(root, "bt_close",
               {.anchorMin{1, 1}, .anchorMax{1, 1}, .pivot{1, 1}, .position{-70, -110}, .size{190, 190}});
    AdFill(close, {1, 1, 1, 0.18f}, 95);
    close_ = &close.AddComponent<Button>();
    // Copied for the same reason as the click: the SDK's close action calls Hide, which empties
    // actions_ while the function is still running.
    close_->onClick.AddListener([this] {
        if (const auto close = actions_.close) {
            close();
        }
    });
    closeLabel_ = &AdLabel(AdRect(close, "txt_close", {.anchorMin{0, 0}, .anchorMax{1, 1}, .position{0, 8}}),
                           "×", 150, {1, 1, 1, 1});
}

void AdOverlayView::Show(AdFormat format, double countdownSeconds, Actions actions) {
    if (!root_) {
        Build();
    }
    format_ = format;
    actions_ = std::move(actions);
    formatLabel_->settings.text = Headline(format);
    creativeFill_->settings.color = format == AdFormat::Rewarded ? kRewardedCard : kInterstitialCard;
    root_->SetActive(true);
    // Must come last: SetRemaining does nothing while the root is inactive, and it reads format_
    // to choose the hint.
    SetRemaining(countdownSeconds);
}

void AdOverlayView::SetRemaining(double seconds) {
    // Before the first Show the button and text references are still empty, so this check also
    // guards the lines below.
    if (!IsShown()) {
        return;
    }
    const bool done = seconds <= 0.0;
    close_->settings.interactable = done;
    // The button's tint reaches only its own node: the × says itself that it cannot be tapped yet.
    closeLabel_->settings.color = done ? Color(1, 1, 1, 1) : Color(1, 1, 1, 0.3f);
    if (done) {
        countdown_->settings.text = "✓";
        hint_->settings.text =
            format_ == AdFormat::Rewarded ? "Reward earned! Tap × to close" : "Tap × to close";
    } else {
        // Rounds up, so 4.2 reads 5 and 0.3 reads 1. Zero is never printed, because the branch
        // above puts the tick there instead.
        countdown_->settings.text = std::to_string(static_cast<int>(std::ceil(seconds)));
        hint_->settings.text = format_ == AdFormat::Rewarded ? "Watch to the end to earn your reward"
                                                             : "Close when the countdown ends";
    }
}

void AdOverlayView::Hide() {
    if (Node* root = root_.Get()) {
        root->SetActive(false);
    }
    // Releases whatever the callbacks captured; from here a tap finds no action to run.
    actions_ = {};
}

bool AdOverlayView::IsShown() const {
    const Node* root = root_.Get();
    return root != nullptr && root->ActiveSelf();
}

}  // namespace wb
