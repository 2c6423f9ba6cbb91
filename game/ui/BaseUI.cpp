/*
 * Gives screens and popups one shared lifecycle that subclasses fill in through virtual hooks.
 * Awake loads, then looks up widgets, then wires events, so a later hook can rely on what the
 * earlier ones found. The header is placed once there, while the footer is placed again on each
 * enable, from the position recorded during lookup.
 */
#include "game/ui/BaseUI.h"

#include "engine/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/UIRect.h"
#include "game/core/GameMgr.h"
#include "game/core/GeneralVariables.h"
#include "game/services/AdsMgr.h"
#include "game/services/Applovin.h"
#include "game/util/TransformUltil.h"

namespace wb {

namespace {

UIRect* RectOf(Node* node) {
    return node == nullptr ? nullptr : node->GetComponent<UIRect>();
}

Node* DirectChild(Node& node, std::string_view name) {
    for (int i = 0; i < node.ChildCount(); ++i) {
        if (node.Child(i)->name == name) {
            return node.Child(i);
        }
    }
    return nullptr;
}

}  // namespace

void BaseUI::Awake() {
    GetNode().DontDestroyOnLoad();
    LoadPrefab();
    GetAllComponents();
    SetUIEvents();
    AddDelegateEvent();
    AlignHeaderWithSafeArea();
}

void BaseUI::Start() {
    for (Button* button : GetNode().GetComponentsInChildren<Button>(true)) {
        button->onClick.AddListener([this] { ButtonOnclickDefaultEvent(); });
    }
}

void BaseUI::OnEnable() {
    AlignFooterWithBanner();
}

void BaseUI::OnDestroy() {
    RemoveDelegateEvent();
}

void BaseUI::GetAllComponents() {
    Node& node = GetNode();
    rectContent = RectOf(TransformUltil::FindTransformRecursive(&node, "content"));
    // Only a direct child counts as the floor, so one nested deeper starts no measurement. With
    // the roof at y 900 and the floor at y -700, heightPopup becomes 1600 and roofAnchorPosY 900.
    if (Node* floor = DirectChild(node, "floor")) {
        Node* roof = DirectChild(node, "roof");
        Expect(roof != nullptr, "a screen with a \"floor\" must also have a \"roof\"");
        const float roofY = RectOf(roof)->anchoredPosition().y;
        heightPopup = roofY - RectOf(floor)->anchoredPosition().y;
        roofAnchorPosY = roofY;
    }
    rectHeader = RectOf(TransformUltil::FindTransformRecursive(&node, "header"));
    rectFooter = RectOf(TransformUltil::FindTransformRecursive(&node, "footer"));
    if (UIRect* footer = rectFooter.Get()) {
        // Each alignment starts from this authored place; starting from the current one would lift
        // the footer further at every show.
        def_AnchorPos_Footer = footer->anchoredPosition();
    }
}

void BaseUI::AlignHeaderWithSafeArea() {
    if (UIRect* header = rectHeader.Get()) {
        header->SetAnchoredPosition(Vec2(0.0f, -GameMgr::instance->generalVariables->topSafeAreaUI));
    }
}

void BaseUI::AlignFooterWithBanner() {
    UIRect* footer = rectFooter.Get();
    if (footer == nullptr) {
        return;
    }
    GameMgr& game = *GameMgr::instance;
    if (game.adsMgr->CheckAdsLoaded(AdsNetwork::Applovin, AdsType::Banner, AdditionAdsType::General)) {
        const Platform& platform = Engine::Get().GetPlatform();
        footer->SetAnchoredPosition(FooterAboveBanner(def_AnchorPos_Footer, Applovin::GetBannerHeight(),
                                                      platform.SafeArea().y, platform.ScreenSize().y));
    } else {
        footer->SetAnchoredPosition(def_AnchorPos_Footer);
    }
}

Vec2 BaseUI::FooterAboveBanner(Vec2 authored, float bannerPixels, float safeBottomPixels,
                               float screenPixels) {
    // Pixels are scaled to a layout 2500 units high, plus a gap of 5. A 100 pixel banner over a 50
    // pixel inset on a 1250 pixel screen lifts the footer by 150 * 2500 / 1250 + 5 = 305.
    return {authored.x, authored.y + (bannerPixels + safeBottomPixels) * 2500.0f / screenPixels + 5.0f};
}

}  // namespace wb
