#pragma once

#include <climits>
#include <functional>

#include "engine/scene/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "packages/ads/AdTypes.h"

namespace wb {

/// A full-screen advertisement on screen: a dark panel over everything with an "Advertisement" title, the
/// advertisement itself, a big countdown and a close control "×" that works once the countdown ends.
/// While shown it takes every press: nothing below it is reached. The nodes are built on first use and
/// survive scene loads; without a window they exist as plain data.
class AdOverlayView {
  public:
    /// Above every canvas of the game.
    static constexpr int kSortOrder = INT_MAX;

    struct Actions {
        /// The close control was tapped (only possible once the countdown ended).
        std::function<void()> close;
        /// The advertisement itself was tapped.
        std::function<void()> click;
    };

    AdOverlayView() = default;
    AdOverlayView(const AdOverlayView&) = delete;
    AdOverlayView& operator=(const AdOverlayView&) = delete;
    ~AdOverlayView();

    void Show(AdFormat format, double countdownSeconds, Actions actions);
    /// Shows the seconds left; at 0 the countdown ends and the close control turns on.
    void SetRemaining(double seconds);
    void Hide();
    bool IsShown() const;

    /// The root node ("AdOverlay"), or nullptr before the first show.
    Node* Root() const { return root_.Get(); }
    Button* CloseButton() const { return close_.Get(); }
    const Text* CountdownText() const { return countdown_.Get(); }

  private:
    void Build();

    AdFormat format_ = AdFormat::Interstitial;
    Actions actions_;
    NodeRef root_;
    ComponentRef<Button> close_;
    ComponentRef<Button> creative_;
    ComponentRef<Text> countdown_;
    ComponentRef<Text> formatLabel_;
    ComponentRef<Text> hint_;
    ComponentRef<Text> closeLabel_;
    ComponentRef<Image> creativeFill_;
};

}  // namespace wb
