/*
 * Keeps the home screen in step with the planet carousel and leads from it into gameplay. Enabling
 * the screen copies the carousel's current planet into current_index_planet; the two slide
 * handlers then move that index, and each change redraws the name and badge from the planet's data
 * row. Play starts the "Hide" animation, at once or from the callback of a rewarded video, and
 * that animation's event calls EnterGame, which makes the actual switch.
 */
#include "game/ui/UIHome.h"

#include "engine/anim/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/core/GameDataMgr.h"
#include "game/core/GameMgr.h"
#include "game/core/UIMgr.h"
#include "game/planet/PlanetMgr.h"
#include "game/services/AdsMgr.h"
#include "game/ui/PopupMgr.h"
#include "game/util/SimplePool.h"
#include "game/util/TransformUltil.h"

namespace wb {

namespace {

// Gives the stored row itself, not a copy, so OnClickPlay can clear the lock in it. A negative
// index becomes a huge size_t, which at() rejects.
GameDataMgr::DataPlanet& PlanetRow(int index) {
    return GameMgr::instance->gameDataMgr->dataPlanets.at(static_cast<size_t>(index));
}

}  // namespace

UIHome::UIHome() {
    // The static's initialiser runs once, so the event is registered a single time however many
    // screens are constructed.
    static const bool registered = [] {
        Animator::RegisterEvent("EnterGame", &UIHome::EnterGame);
        return true;
    }();
    (void)registered;
}

void UIHome::Awake() {
    BaseUI::Awake();
    GameMgr::instance->uiMgr->uiHome = this;
}

void UIHome::GetAllComponents() {
    BaseUI::GetAllComponents();
    Node& node = GetNode();
    m_animator = node.GetComponent<Animator>();
    if (Node* label = TransformUltil::FindTransformRecursive(&node, "txt_name_planet")) {
        txt_name_planet = label->GetComponent<Text>();
    }
    go_icon_ads = TransformUltil::FindTransformRecursive(&node, "go_ads");
    // A missing node, or one without a Button, is skipped silently. Capturing node by reference is
    // enough because bind runs only inside this call.
    const auto bind = [&node](std::string_view name, std::function<void()> action) {
        if (Node* found = TransformUltil::FindTransformRecursive(&node, name)) {
            if (auto* button = found->GetComponent<Button>()) {
                button->onClick.AddListener(std::move(action));
            }
        }
    };
    // The arrows only ask the carousel to slide; current_index_planet changes in the two slide
    // handlers.
    bind("bt_next", [] { PlanetMgr::instance->SlidePlanet(true, false); });
    bind("bt_prev", [] { PlanetMgr::instance->SlidePlanet(false, false); });
    bind("bt_play", [this] { OnClickPlay(); });
}

void UIHome::OnEnable() {
    BaseUI::OnEnable();
    if (Animator* animator = m_animator.Get()) {
        animator->Play("Show", 0, 0.0f);
    }
    // Read again at each enable, before the refresh that depends on it, since the planet may have
    // changed while the screen was off.
    current_index_planet = static_cast<int>(PlanetMgr::instance->currentPlanet);
    RefreshPlanet();
}

void UIHome::OnNextPlanetEvent() {
    const int count = GameMgr::instance->gameDataMgr->maxPlanet;
    // Wraps below zero: with 5 planets, 3 goes to 2 and 0 goes to 4.
    current_index_planet = current_index_planet <= 0 ? count - 1 : current_index_planet - 1;
    RefreshPlanet();
}

void UIHome::OnPrevPlanetEvent() {
    const int count = GameMgr::instance->gameDataMgr->maxPlanet;
    // Wraps at the top: with 5 planets, 2 goes to 3 and 4 goes to 0.
    current_index_planet = current_index_planet >= count - 1 ? 0 : current_index_planet + 1;
    RefreshPlanet();
}

void UIHome::RefreshPlanet() {
    const GameDataMgr::DataPlanet& row = PlanetRow(current_index_planet);
    if (Text* label = txt_name_planet.Get()) {
        label->settings.text = row.name;
    }
    if (Node* badge = go_icon_ads.Get()) {
        badge->SetActive(row.isUnlockByAds);
    }
}

void UIHome::OnClickPlay() {
    Animator* animator = m_animator.Get();
    const auto hide = [animator] {
        if (animator != nullptr) {
            animator->Play("Hide", 0, 0.0f);
        }
    };
    if (!PlanetRow(current_index_planet).isUnlockByAds) {
        hide();
        return;
    }
    GameMgr& game = *GameMgr::instance;
    if (game.adsMgr->CheckAdsLoaded(AdsNetwork::Applovin, AdsType::RewardVideo, AdditionAdsType::General)) {
        // Copied at the click, so the unlock lands on the planet that was chosen even if
        // current_index_planet moves before the callback runs.
        const int index = current_index_planet;
        game.adsMgr->ShowAds(AdsNetwork::Applovin, AdsType::RewardVideo, AdditionAdsType::General,
                             [this, index, hide] {
                                 hide();
                                 PlanetRow(index).isUnlockByAds = false;
                                 if (Node* badge = go_icon_ads.Get()) {
                                     badge->SetActive(false);
                                 }
                             });
        return;
    }
    // With no video loaded the planet stays locked and the screen stays open behind the popup.
    game.popupMgr->ShowPopup(PopupName::PopupVideoNotAvailable, CanvasType::CanvasPopupHome);
}

void UIHome::EnterGame() {
    PlanetMgr::instance->EnterGameplay();
    GameMgr::instance->popupMgr->ShowPopup(PopupName::UIGameplay, CanvasType::CanvasMainHome);
    // The screen's own node goes last, after the planet and the gameplay screen have been set
    // going.
    SimplePool::Despawn(GetNode());
}

}  // namespace wb
