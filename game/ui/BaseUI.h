#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Node.h"

namespace wb {

class UIRect;

/// The base of every screen and popup: finds its widgets by node name, wires its events, pushes its
/// header below the screen's top inset and lifts its footer over the banner advertisement.
///
/// Screens come from a pool, so the set-up in Awake runs once per node; every later show only enables
/// the node again.
class BaseUI : public Cloneable<BaseUI, Behaviour> {
  public:
    ComponentRef<UIRect> rectContent;
    float heightPopup = 0.0f;
    float roofAnchorPosY = 0.0f;
    float canvasHeight = 2500.0f;
    ComponentRef<UIRect> rectHeader;
    ComponentRef<UIRect> rectFooter;
    Vec2 def_AnchorPos_Footer{0.0f};

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override {}
    void OnDestroy() override;

    virtual void LoadPrefab() {}
    virtual void GetAllComponents();
    virtual void SetUIEvents() {}
    virtual void ButtonOnclickDefaultEvent() {}
    virtual void AddDelegateEvent() {}
    virtual void RemoveDelegateEvent() {}
    virtual void MoveUpContent() {}
    virtual void AlignHeaderWithSafeArea();
    virtual void AlignFooterWithBanner();

    /// The footer's place above a banner of `bannerPixels` on a screen `screenPixels` high whose safe area
    /// starts `safeBottomPixels` above the bottom edge.
    static Vec2 FooterAboveBanner(Vec2 authored, float bannerPixels, float safeBottomPixels,
                                  float screenPixels);
};

}  // namespace wb
