#pragma once

#include <climits>
#include <functional>

#include "engine/scene/Node.h"
#include "engine/ui/Graphic.h"
#include "packages/ads/AdTypes.h"

namespace wb {

/// A banner on screen: a full-width strip at the bottom (or top) of the screen in the banner's background
/// colour, marked "Ad" once an advertisement has loaded. It draws over the game and under a full-screen
/// advertisement, and takes the presses that land on it.
class AdBannerView {
  public:
    static constexpr int kSortOrder = INT_MAX - 1;

    AdBannerView() = default;
    AdBannerView(const AdBannerView&) = delete;
    AdBannerView& operator=(const AdBannerView&) = delete;
    ~AdBannerView();

    /// Builds the hidden strip; `click` runs when it is tapped.
    void Build(BannerPosition position, std::function<void()> click);
    void SetBackgroundColor(Color color);
    void SetVisible(bool visible);
    void SetLoaded(bool loaded);
    /// Lays the strip out `heightPixels` high for the current screen.
    void SetHeightPixels(float heightPixels);
    bool IsVisible() const;

    /// The root node ("AdBanner"), or nullptr before it is built.
    Node* Root() const { return root_.Get(); }
    /// The strip ("img_banner").
    Node* Strip() const { return strip_.Get(); }

  private:
    NodeRef root_;
    NodeRef strip_;
    ComponentRef<Image> fill_;
    NodeRef label_;
    std::function<void()> click_;
};

}  // namespace wb
